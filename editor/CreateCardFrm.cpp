/*
 * A tool window where the learner writes a new card: a NewEditor holds the front and back, a
 * button opens the card-set picker, and the footer offers Create Card and Cancel. Open either
 * reuses a kept window from takeKept or builds a new one, whose Form_Load waits for the editor's
 * pages and then calls showFilled. Until that ends, m_opening stays set, so close questions see no
 * input. Every close goes through closeEvent and Form_QueryUnload, which can refuse;
 * keepForNextCard then decides whether the window is hidden or deleted. Key releases arrive
 * through a KeyDownRecord that remembers the last key pressed.
 */
#include "editor/CreateCardFrm.h"

#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/DialogButtons.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/PropertyBag.h"
#include "controls/cmd.h"
#include "editor/EditorLog.h"
#include "editor/NewEditor.h"
#include "media/MediaMod.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "platform/gui/TwipsGeometry.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>
#include <QWindow>

using OleColor::RGB;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace VK = platform::Keys;

namespace {

const char* const HelpIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22">
<circle cx="11" cy="11" r="9" fill="none" stroke="#0084ff" stroke-width="2"/>
<path d="M8.2 8.6a2.9 2.9 0 1 1 4 2.7c-.8.4-1.2.9-1.2 1.8v.6" fill="none" stroke="#0084ff" stroke-width="2"
 stroke-linecap="round"/><circle cx="11" cy="16.2" r="1.3" fill="#0084ff"/></svg>)";

const char* const SearchIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22">
<circle cx="9" cy="9" r="6" fill="none" stroke="#505050" stroke-width="2"/>
<path d="M13.5 13.5l5.5 5.5" stroke="#505050" stroke-width="2.4" stroke-linecap="round"/></svg>)";

const char* const LangToolsIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22">
<rect x="1.5" y="3" width="12" height="10" rx="1.5" fill="#0084ff"/>
<text x="7.5" y="11.3" font-family="sans-serif" font-size="8.5" font-weight="bold" fill="#fff" text-anchor="middle">A</text>
<rect x="8.5" y="9" width="12" height="10" rx="1.5" fill="#fff" stroke="#505050" stroke-width="1.2"/>
<path d="M11.5 12.5h6M14.5 11v1.5M12.5 17c2-1 3.5-2.6 4-4.5M13.5 14.5c.8 1.2 2 2.2 3.5 2.6" fill="none"
 stroke="#505050" stroke-width="1.1" stroke-linecap="round"/></svg>)";

using platform::Twips::PlaceTwips;

// A square tool button of the top bar.
cmd* ToolButton(QWidget* parent, const char* name, const char* svg, double left) {
    auto* button = new cmd(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setHandCursor(true);
    button->setAndroidButton(false);
    button->setWithShadow(false);
    button->setBorder(true);
    button->setFontColor(RGB(0, 0, 0));
    button->setFontHoverColor(RGB(0, 0, 255));
    button->setBackColor(RGB(255, 255, 255));
    button->setBackBorderColor(RGB(255, 255, 255));
    button->setBorderNormalColor(RGB(179, 179, 179));
    button->setBorderHoverColor(RGB(255, 121, 0));
    button->setPictureNormal(Picture::FromSvg(QByteArray(svg)));
    // Every tool button is a 525-twip square placed 60 twips below the top; only its left edge
    // differs.
    PlaceTwips(button, left, 60, 525, 525);
    return button;
}

NewCMD* FooterButton(QWidget* parent, const char* name, const char* caption, qint32 type, double left, double width) {
    auto* button = new NewCMD(parent);
    DialogButtons::Style(button, QString::fromLatin1(name), QString::fromLatin1(caption), type);
    // Footer buttons share a top of 6090 twips and a height of 600, inside the footer band that
    // starts at 6000.
    PlaceTwips(button, left, 6090, width, 600);
    return button;
}

// A vertical gradient, stretched by its label over the width it is given.
QPixmap Gradient(const QColor& top, const QColor& bottom, int height) {
    // One pixel wide, because the label stretches it sideways. qMax keeps a zero or negative
    // height from making an empty image; a height of 9 gives nine rows blending from the top
    // colour to the bottom one.
    QImage image(1, qMax(1, height), QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    p.end();
    return QPixmap::fromImage(image);
}

QLabel* StretchedImage(QWidget* parent, const char* name, const QPixmap& picture) {
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setScaledContents(true);
    image->setPixmap(picture);
    return image;
}

} // namespace

CreateCardFrm::CreateCardFrm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("CreateCardFrm"));
    // Deletion on close is only the default; closeEvent switches it off when the window is kept
    // for the next card.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Create New Card"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    // Tahoma comes first, with DejaVu Sans used where Tahoma is not installed.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(12);
    setFont(font);
    // The design size is given in twips and converted to pixels, like every PlaceTwips position
    // below.
    resize(ToPixelsX(DesignWidth), ToPixelsY(DesignHeight));
    buildControls();

    CheckFrontChangesTimer.setSingleShot(true);
    CheckFrontChangesTimer.setInterval(1500);
    connect(&CheckFrontChangesTimer, &QTimer::timeout, this, &CreateCardFrm::CheckFrontChangesTimer_Timer);
    // Running from creation: the first check comes 1500 ms after the window was made.
    CheckFrontChangesTimer.start();

    Keys = new KeyDownRecord(this);
    // Key releases recorded by KeyDownRecord reach Form_KeyUp with the released key's code and
    // shift state.
    Keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };
}

CreateCardFrm::~CreateCardFrm() = default;

void CreateCardFrm::buildControls() {
    HelpCMD = ToolButton(this, "HelpCMD", HelpIcon, 25);
    LangToolsCMD = ToolButton(this, "LangToolsCMD", LangToolsIcon, 8760);
    LangToolsCMD->setLangToolsButton(true);
    SearchCardCMD = ToolButton(this, "SearchCardCMD", SearchIcon, 9360);

    SelectListCMD = new cmd(this);
    SelectListCMD->setObjectName(QStringLiteral("SelectListCMD"));
    SelectListCMD->setCaption(QStringLiteral("Select Card Set"));
    SelectListCMD->setRoundCorner(3);
    SelectListCMD->setFontSize(12);
    SelectListCMD->setHandCursor(true);
    SelectListCMD->setUnderline(true);
    SelectListCMD->setAndroidButton(false);
    SelectListCMD->setWithShadow(false);
    SelectListCMD->setBorder(true);
    SelectListCMD->setFontColor(RGB(0, 0, 192));
    SelectListCMD->setFontHoverColor(RGB(0, 0, 255));
    SelectListCMD->setBackColor(RGB(255, 255, 255));
    SelectListCMD->setBackBorderColor(RGB(255, 255, 255));
    SelectListCMD->setBorderNormalColor(RGB(224, 224, 224));
    SelectListCMD->setBorderHoverColor(RGB(0, 149, 204));
    SelectListCMD->setPictureNormal(Picture::CachedResource(118));
    SelectListCMD->setToolTip(QStringLiteral("Select card set"));
    // The card-set button spans 645 to 8655 twips (645 + 8010). That puts it between the help
    // button, which ends at 550, and the language tools button at 8760.
    PlaceTwips(SelectListCMD, 645, 60, 8010, 525);

    // A 9-pixel gradient stretched over 135 twips just under the top bar, whose buttons end at 585
    // (60 + 525).
    ShadowBarImg = StretchedImage(this, "ShadowBarImg", Gradient(QColor(200, 200, 200), Qt::white, 9));
    PlaceTwips(ShadowBarImg, 0, 600, 9885, 135);

    NewEditor1 = new NewEditor(this);
    NewEditor1->setObjectName(QStringLiteral("NewEditor1"));
    NewEditor1->setEditorType(1);
    PlaceTwips(NewEditor1, 15, 945, 1140, 2100);

    FooterLBL = new QLabel(this);
    FooterLBL->setObjectName(QStringLiteral("FooterLBL"));
    FooterLBL->setAutoFillBackground(true);
    QPalette footer = FooterLBL->palette();
    footer.setColor(QPalette::Window, QColor(240, 240, 240));
    FooterLBL->setPalette(footer);
    PlaceTwips(FooterLBL, 0, 6000, 9975, 735);
    // Covers the top 255 twips of the footer band, so the footer fades in from grey.
    // ShowDuplicatesLBL is raised above it in Form_Load.
    Image1 = StretchedImage(this, "Image1", Gradient(QColor(214, 214, 214), QColor(240, 240, 240), 17));
    PlaceTwips(Image1, 0, 6000, 9975, 255);

    CreateCard = FooterButton(this, "CreateCard", "Create Card", 5, 1080, 2280);
    CreateCard->setEnabled(false);
    CancelCmd = FooterButton(this, "CancelCmd", "Cancel", 4, 7320, 1680);

    ShowDuplicatesLBL = new QLabel(QStringLiteral("Show Duplicates"), this);
    ShowDuplicatesLBL->setObjectName(QStringLiteral("ShowDuplicatesLBL"));
    QFont link(QStringLiteral("Tahoma"));
    link.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    link.setPointSizeF(9.75);
    link.setBold(true);
    link.setUnderline(true);
    ShowDuplicatesLBL->setFont(link);
    QPalette red = ShowDuplicatesLBL->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    ShowDuplicatesLBL->setPalette(red);
    ShowDuplicatesLBL->setCursor(Qt::PointingHandCursor);
    // Placed by its top-left corner and sized to its text. QLabel has no click signal, so
    // eventFilter turns left releases into ShowDuplicatesLBL_Click.
    ShowDuplicatesLBL->move(ToPixelsX(3480), ToPixelsY(6240));
    ShowDuplicatesLBL->adjustSize();
    ShowDuplicatesLBL->hide();
    ShowDuplicatesLBL->installEventFilter(this);

    notificationLBL = new cmd(this);
    notificationLBL->setObjectName(QStringLiteral("notificationLBL"));
    notificationLBL->setAndroidButton(false);
    notificationLBL->setBackColor(RGB(192, 192, 192));
    PlaceTwips(notificationLBL, 2400, 5400, 240, 330);

    SelectListCtl1 = new SelectListCtl(this);
    SelectListCtl1->setObjectName(QStringLiteral("SelectListCtl1"));
    // The list type is set through a property bag, the same way persisted properties would set it.
    SelectListCtl1->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 0}}));
    PlaceTwips(SelectListCtl1, 2970, 810, 2505, 3600);
    SelectListCtl1->hide();
    // The picker's own close button hides it too: the bar's chevron follows.
    SelectListCtl1->installEventFilter(this);

    // An Escape from the editor's pages closes the window as the learner would, but not while the
    // window is disabled.
    connect(NewEditor1, &NewEditor::escapekey, this, [this] {
        if (isEnabled())
            CloseByUser();
    });
    connect(NewEditor1, &NewEditor::CardFrontChanged, this, &CreateCardFrm::NewEditor1_CardFrontChanged);
    connect(NewEditor1, &NewEditor::ToolbarMouseDown, this, [this](qint16 button, qint16, float, float) {
        // Only a toolbar press with button value 1 drags the window.
        if (button == 1)
            NewEditor1->MoveWindowByToolbar(this);
    });
    connect(SelectListCMD, &cmd::Click, this, &CreateCardFrm::SelectListCMD_Click);
    connect(SelectListCtl1, &SelectListCtl::DblClick, this, &CreateCardFrm::SelectListCtl1_DblClick);
    connect(SelectListCtl1, &SelectListCtl::LoseFocus, this, &CreateCardFrm::HidePicker);
    connect(CreateCard, &cmd::Click, this, &CreateCardFrm::CreateCard_Click);
    connect(CancelCmd, &cmd::Click, this, &CreateCardFrm::CloseByUser);
    connect(HelpCMD, &cmd::Click, this, &CreateCardFrm::HelpCMD_Click);
    connect(SearchCardCMD, &cmd::Click, this, &CreateCardFrm::SearchCardCMD_Click);
    connect(LangToolsCMD, &cmd::Click, this, &CreateCardFrm::LangToolsCMD_Click);
    connect(CreateCard, &cmd::MouseEnter, this,
            [this] { hoverTip(CreateCard, QStringLiteral("Create new cards to study and review later."), 2000); });
    connect(HelpCMD, &cmd::MouseEnter, this, [this] { hoverTip(HelpCMD, QStringLiteral("Help"), 1000); });
    connect(SearchCardCMD, &cmd::MouseEnter, this, [this] {
        hoverTip(SearchCardCMD,
                 StringMod::Translate(QStringLiteral("Search for card")) +
                     QStringLiteral("<br> Keyboard Shortcut: CTRL + F"),
                 2000);
    });
    connect(LangToolsCMD, &cmd::MouseEnter, this, [this] {
        hoverTip(LangToolsCMD,
                 StringMod::Translate(
                     QStringLiteral("Language tools: get Translation, Pronunciation and Search dictionary")) +
                     QStringLiteral("<br> Keyboard Shortcut: CTRL + T"),
                 2000);
    });
}

// ---- opening and loading ------------------------------------------------------------------------

CreateCardFrm* CreateCardFrm::Open(const QString& front, const QString& back, qint32 cardSetId) {
    // The owner is the main window while it exists, and no owner otherwise.
    QWidget* owner = FormsModule::MainWindow ? FormsModule::MainWindow.data() : nullptr;
    if (CreateCardFrm* kept = takeKept(owner)) {
        // A kept window that has finished loading is filled and shown at once. One that is still
        // loading stores the request in m_pendingOpen and stays marked as opening.
        if (kept->m_loadDone) {
            kept->showFilled(front, back, cardSetId, owner);
        } else {
            kept->m_opening = true;
            kept->m_pendingOpen = PendingOpen{front, back, cardSetId};
        }
        return kept;
    }
    QPointer<CreateCardFrm> window = new CreateCardFrm(owner);
    window->m_reusable = true;
    window->m_opening = true;
    const QPointer<QWidget> ownerAlive(owner);
    // The callback holds only guarded pointers. A window destroyed during loading is skipped, and
    // an owner destroyed meanwhile reaches showFilled as null, which then skips centring.
    window->Form_Load([window, ownerAlive, front, back, cardSetId] {
        if (window)
            window->showFilled(front, back, cardSetId, ownerAlive);
    });
    return window;
}

void CreateCardFrm::showFilled(const QString& front, const QString& back, qint32 cardSetId, QWidget* owner) {
    const QPointer<CreateCardFrm> self(this);
    // Clears m_opening on every exit, whether normal, early or by exception, unless the window
    // itself is gone.
    const auto opened = qScopeGuard([self] {
        if (self)
            self->m_opening = false;
    });
    try {
        setParentForm(owner);
        NewEditor1->setFrontData(front);
        // The checks stop here if setting the data destroyed this window. An empty back leaves the
        // back page as it is.
        if (self && !back.isEmpty())
            NewEditor1->setBackData(back);
        if (!self)
            return;
        // -1 means no card set: the caption returns to the prompt and the picker forgets its
        // choice. Any other id loads the lists and shows the chosen set's name.
        if (cardSetId == -1) {
            SelectListCMD->setCaption(StringMod::Translate(QStringLiteral("Select Card Set")));
            SelectListCtl1->ChoosenListID = -1;
            SelectListCtl1->SelectedListName.clear();
        } else {
            SelectListCtl1->loadit();
            SelectListCtl1->SelectListByID(cardSetId);
            SelectListCMD->setCaption(SelectListCtl1->SelectedListName);
        }
        if (owner)
            move(owner->frameGeometry().center() - rect().center());
        show();
        raise();
        activateWindow();
        NewEditor1->FocusFrontElement();
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // A window that could not be filled is not left half made.
        if (self)
            Unload();
    }
}

void CreateCardFrm::Form_Load(std::function<void()> then) {
    // Keeps the duplicates link above Image1 and the footer label, which both overlap its place.
    ShowDuplicatesLBL->raise();
    setWindowIcon(QIcon());
    const QPointer<CreateCardFrm> self(this);
    // Records the data path and display language this window was built for.
    m_madeForDataPath = BaseMod::DataPath;
    m_madeForLanguage = GraphicsModule::DisplayLanguage;
    // The editor answers loaded once both documents are written, also when one failed.
    NewEditor1->loadControlsThen([self, then] {
        if (!self)
            return;
        FormsModule::TranslateForm(self);
        self->Form_Resize();
        // m_loadDone is set before the callback runs, so Open calls that arrive later fill the
        // window directly.
        self->m_loadDone = true;
        if (then)
            then();
    });
}

bool CreateCardFrm::UserInputsExists() {
    // Still opening: nothing typed yet, and the pages are not there to ask.
    if (m_opening)
        return false;
    // Text made only of blanks on both sides counts as no input.
    return !StringMod::TrimBlanks(NewEditor1->getFrontData()).isEmpty() ||
           !StringMod::TrimBlanks(NewEditor1->getBackData()).isEmpty();
}

// ---- closing --------------------------------------------------------------------------------------

void CreateCardFrm::Unload() {
    m_closedFromCode = true;
    // close() runs closeEvent synchronously, so the flag is seen there and is reset once close
    // returns.
    close();
    // Refused (this window's recording is open): a later close of the learner's asks again.
    m_closedFromCode = false;
}

void CreateCardFrm::CloseByUser() {
    m_closeByUser = true;
    // Marks the close as the learner's, so a card with content triggers the question.
    close();
    m_closeByUser = false;
}

void CreateCardFrm::closeEvent(QCloseEvent* event) {
    // The close box and Alt+F4 come from the window system; the owner's unload and the save come from code.
    const bool byUser = !m_closedFromCode && (m_closeByUser || event->spontaneous());
    if (!Form_QueryUnload(byUser)) {
        event->ignore();
        return;
    }
    // Hidden and emptied for the next opening, or gone.
    setAttribute(Qt::WA_DeleteOnClose, !keepForNextCard());
    event->accept();
}

bool CreateCardFrm::Form_QueryUnload(bool byUser) {
    // A recording dialog that belongs to this window blocks every close, including Unload, and is
    // brought forward instead.
    if (FormsModule::RecordingDialogOpen && FormsModule::RecordingDialogParent == this) {
        if (QWidget* recording = FormsModule::RecordingDialog) {
            recording->raise();
            recording->activateWindow();
        }
        return false;
    }
    try {
        // A failure to close this window's audio is logged and does not stop the close.
        MediaMod::CloseAudioOfForm(this);
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
    if (byUser && UserInputsExists()) {
        // No is the default button; only Yes lets the close go on.
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Mnemora"),
            StringMod::Translate(QStringLiteral("Tip: create new card to review this later.")) +
                QStringLiteral("\r\n") + StringMod::Translate(QStringLiteral("Close and lose your new card inputs?")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    HelpFrm* balloon = HelpFrm::instance();
    // The help balloon is cancelled only when it belongs to this window.
    if (balloon->ParentHWND == this)
        balloon->cancelshow();
    // The front check timer is stopped so no check runs on a closing or hidden window.
    CheckFrontChangesTimer.stop();
    m_parent = nullptr;
    return true;
}

// ---- keys and mouse --------------------------------------------------------------------------------

bool CreateCardFrm::Form_KeyUp(int keyCode, int) {
    if (!isEnabled())
        return false;
    // These refer to the recorded key press and its shift state, not to the released key.
    int& code = Keys->LastKeyCode;
    int& shift = Keys->LastShift;
    // Enter and Escape act only when they also went down here.
    if ((keyCode == VK::VK_RETURN && code != VK::VK_RETURN) || (keyCode == VK::VK_ESCAPE && code != VK::VK_ESCAPE))
        return false;
    // Program hot keys are offered first. F1 and Escape below act only when the recorded shift
    // state is zero.
    FormsModule::ProcessHotKeysAtKeyUp(code, shift);
    if (shift != 0)
        return false;
    if (code == VK::VK_F1) {
        HelpCMD_Click();
        return true;
    }
    if (code == VK::VK_ESCAPE) {
        // An open picker takes the first Escape; only a second Escape closes the window.
        if (PickerOpen()) {
            HidePicker();
            return true;
        }
        // The editor's pages report their Escape themselves (escapekey).
        QWidget* focus = QApplication::focusWidget();
        // When focus is inside the editor, the editor's Escape is left to the editor.
        if (focus && NewEditor1->isAncestorOf(focus))
            return false;
        CloseByUser();
        return true;
    }
    return false;
}

void CreateCardFrm::keyPressEvent(QKeyEvent* event) {
    // Escape acts at its release, never through the window's own keys.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QWidget::keyPressEvent(event);
}

void CreateCardFrm::mousePressEvent(QMouseEvent* event) {
    // A left press on the window's own surface closes the picker and lets the window system drag
    // the window. windowHandle is null until the window has a native handle.
    if (event->button() == Qt::LeftButton) {
        if (PickerOpen())
            HidePicker();
        if (QWindow* handle = windowHandle())
            handle->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool CreateCardFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SelectListCtl1 && event->type() == QEvent::Hide)
        SelectListCMD->setPictureNormal(Picture::CachedResource(118));
    // A left release counts only when it lands inside the link, as a button click would, and the
    // event is then consumed.
    if (watched == ShowDuplicatesLBL && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        ShowDuplicatesLBL->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        ShowDuplicatesLBL_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- commands -------------------------------------------------------------------------------------

void CreateCardFrm::hoverTip(cmd* button, const QString& text, int timeoutMs) {
    // Both tips translate their text first; hoverTip and notice differ only in the last flag they
    // pass to ShowToolTip.
    FormsModule::ShowToolTip(this, button, StringMod::Translate(text), timeoutMs, true, false);
}

void CreateCardFrm::notice(QWidget* target, const QString& text, int timeoutMs) {
    FormsModule::ShowToolTip(this, target, StringMod::Translate(text), timeoutMs, true, true);
}

void CreateCardFrm::HelpCMD_Click() {
    try {
        // The tour page's resource id depends on whether the display language is Arabic.
        const qint32 page = GraphicsModule::DisplayLanguage == QLatin1String("Arabic") ? 14 : 15;
        FormsModule::ShowTakeTourFrm(this, FileHandlingMod::ReadResourceText(page, QStringLiteral("TEXT")), false);
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
}

void CreateCardFrm::SearchCardCMD_Click() {
    try {
        // The search starts from the editor's selected text.
        ControlHooks::HotKeyCtlF(NewEditor1->GetSelectedText());
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
}

void CreateCardFrm::LangToolsCMD_Click() {
    try {
        // The language tools also open with the editor's selected text.
        ControlHooks::OpenLanguageToolsFrm(NewEditor1->GetSelectedText());
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
}

void CreateCardFrm::ShowDuplicatesLBL_Click() {
    // The label is guarded while the search runs. It stays disabled meanwhile and is re-enabled
    // only if it still exists.
    QPointer<QLabel> link(ShowDuplicatesLBL);
    link->setEnabled(false);
    try {
        ControlHooks::HotKeyCtlF(m_preSearchedCardFront);
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
    if (link)
        link->setEnabled(true);
}
