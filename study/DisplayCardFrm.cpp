// The card preview window's controls, layout, keys, picker, buttons and tips.
#include "study/DisplayCardFrm.h"

#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/PropertyBag.h"
#include "controls/WindowIcons.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "platform/Caught.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "shell/ShadowStrip.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/IntervalSchedule.h"
#include "store/StringMod.h"
#include "store/card.h"
#include "study/StarsCtl.h"
#include "study/StudyButtons.h"
#include "study/StudyLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWindow>
#include <cmath>

using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
using namespace platform::Keys;

namespace {

QString translated(const char* text) {
    return StringMod::Translate(QString::fromUtf8(text));
}

} // namespace

DisplayCardFrm::DisplayCardFrm(QWidget* owner) : QWidget(owner, Qt::Tool) {
    // Before the editor's pages: the program's end closes the window while they still stand.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Only a shown window is closed here; a hidden one, such as a window made ahead, is left
        // alone.
        if (isVisible())
            close();
    });
    setObjectName(QStringLiteral("DisplayCardFrm"));
    // With this flag a close also deletes the window, so its destroyed signal fires after every
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Card Preview"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(12);
    setFont(font);
    // Sizes and offsets in this file are kept in twips and turned into pixels only when applied.
    resize(ToPixelsX(9930), ToPixelsY(5925));
    buildControls();
    // The window starts disabled: until it is enabled, Form_KeyUp ignores every key-up and the
    // editor's Esc does not close it.
    setEnabled(false);

    // Load.
    Picture1->resize(SuspendCardCMD->geometry().right() + 1, SuspendCardCMD->height());
    FileHandlingMod::SetWindowIcons(this);
    // The picture adjustEditorReadOnlyCmdPic chooses for a read-only editor.
    EditorReadOnlyCmd->setPictureNormal(Picture::CachedResource(EditPicture));
    // The card-set picker stays off while read-only; EditorReadOnlyCmd_Click turns it on when
    // editing starts.
    SelectListCMD->setEnabled(false);
    PassBottomsContainer->resize(PassBottomsContainer->width(), SuspendCardCMD->height());
    FormsModule::TranslateForm(this);
    // Taken after translation, so pickerHidden compares against the caption as it is shown.
    m_confirmedCaption = SelectListCMD->Caption();

    m_keys = new KeyDownRecord(this);
    // Key-ups go to Form_KeyUp, which returns true for a key it handled.
    m_keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };
}

DisplayCardFrm::~DisplayCardFrm() = default;

void DisplayCardFrm::buildControls() {
    HelpCMD = StudyButtons::Tool(this, "HelpCMD");
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setPalette(palette());
    // The delete and suspend buttons live inside Picture1, so arrange and ShowRatingStars move
    // them as one group.
    DeleteCardCMD = StudyButtons::Tool(Picture1, "DeleteCardCMD");
    SuspendCardCMD = StudyButtons::Tool(Picture1, "SuspendCardCMD");
    // 585 twips to the right of the delete button, on the top edge of Picture1.
    SuspendCardCMD->move(DeleteCardCMD->x() + ToPixelsX(585), 0);
    SuspendCardCMD->setPictureNormal(Picture::CachedResource(SuspendPicture));

    PassBottomsContainer = new StarsCtl(this);
    PassBottomsContainer->setObjectName(QStringLiteral("PassBottomsContainer"));
    PassBottomsContainer->setForCardPreviewForm(true);
    // Hidden until ShowRatingStars decides the card can be rated.
    PassBottomsContainer->hide();

    LangToolsCMD = StudyButtons::Tool(this, "LangToolsCMD");
    LangToolsCMD->setLangToolsButton(true);
    LangToolsCMD->setHandCursor(true);
    SearchCardCMD = StudyButtons::Tool(this, "SearchCardCMD");
    SearchCardCMD->setHandCursor(true);
    EditorReadOnlyCmd = StudyButtons::Tool(this, "EditorReadOnlyCmd");
    const std::pair<cmd*, const char*> icons[] = {
        {HelpCMD, "info"}, {DeleteCardCMD, "delete"}, {SearchCardCMD, "search"}, {LangToolsCMD, "Translation"}};
    for (const auto& [button, key] : icons)
        button->setPictureNormal(Picture::Load(QStringLiteral(":/MENU/%1@2x.png").arg(QLatin1String(key))));

    SelectListCMD = new cmd(this);
    SelectListCMD->setObjectName(QStringLiteral("SelectListCMD"));
    SelectListCMD->setCaption(QStringLiteral("Select Card Set"));
    SelectListCMD->setRoundCorner(5);
    SelectListCMD->setBorder(true);
    SelectListCMD->setHandCursor(true);
    SelectListCMD->setFontColor(OleColor::RGB(0, 0, 192));
    SelectListCMD->setFontHoverColor(OleColor::RGB(0, 0, 255));
    SelectListCMD->setBackColor(OleColor::RGB(240, 240, 240));
    SelectListCMD->setBackBorderColor(OleColor::RGB(240, 240, 240));
    SelectListCMD->setBorderNormalColor(OleColor::RGB(224, 224, 224));
    SelectListCMD->setBorderHoverColor(OleColor::RGB(0, 149, 204));
    SelectListCMD->setToolTip(translated("Select card set"));
    SelectListCMD->setPictureNormal(Picture::CachedResource(PickerClosedPicture));
    SelectListCMD->resize(width(), ToPixelsY(405));

    ShadowBarImg = new ShadowStrip(ShadowStrip::Edge::Top, this);
    ShadowBarImg->setObjectName(QStringLiteral("ShadowBarImg"));
    ShadowBarImg->resize(width(), ToPixelsY(135));

    NewEditor1 = new NewEditor(this);
    NewEditor1->setObjectName(QStringLiteral("NewEditor1"));
    NewEditor1->setEditorType(2);
    NewEditor1->hide();

    SelectListCtl1 = new SelectListCtl(this);
    SelectListCtl1->setObjectName(QStringLiteral("SelectListCtl1"));
    PropertyBag pickerKind;
    pickerKind.WriteProperty(QStringLiteral("ListType"), 0);
    // Configured through a PropertyBag, the same way the control reads its saved properties.
    SelectListCtl1->ReadProperties(pickerKind);
    SelectListCtl1->resize(ToPixelsX(4000), ToPixelsY(3300));
    SelectListCtl1->hide();
    // eventFilter watches this control's Hide event, so pickerHidden runs however the picker goes
    // away.
    SelectListCtl1->installEventFilter(this);

    m_notificationLBL = new cmd(this);
    m_notificationLBL->setObjectName(QStringLiteral("notificationLBL"));
    m_notificationLBL->setAndroidButton(false);
    m_notificationLBL->setBackColor(OleColor::RGB(192, 192, 192));
    m_notificationLBL->setBackBorderColor(OleColor::RGB(192, 192, 192));
    m_notificationLBL->resize(ToPixelsX(240), ToPixelsY(330));

    connect(PassBottomsContainer, &StarsCtl::StarClick, this, &DisplayCardFrm::StarClick);
    connect(HelpCMD, &cmd::Click, this, &DisplayCardFrm::HelpCMD_Click);
    connect(SuspendCardCMD, &cmd::Click, this, &DisplayCardFrm::SuspendCardCMD_click);
    connect(DeleteCardCMD, &cmd::Click, this, &DisplayCardFrm::DeleteCardCMD_click);
    connect(EditorReadOnlyCmd, &cmd::Click, this, &DisplayCardFrm::EditorReadOnlyCmd_Click);
    connect(SearchCardCMD, &cmd::Click, this, &DisplayCardFrm::SearchCardCMD_Click);
    connect(LangToolsCMD, &cmd::Click, this, &DisplayCardFrm::LangToolsCMD_Click);
    connect(SelectListCMD, &cmd::Click, this, &DisplayCardFrm::SelectListCMD_Click);
    connect(SelectListCtl1, &SelectListCtl::DblClick, this, [this] {
        // A double click confirms only when an item is chosen; -1 means none.
        if (SelectListCtl1->ChoosenListID != -1)
            closePicker(true);
    });
    // Losing focus closes without confirming, so pickerHidden restores the confirmed set.
    connect(SelectListCtl1, &SelectListCtl::LoseFocus, this, [this] { closePicker(false); });
    for (cmd* button : {EditorReadOnlyCmd, SuspendCardCMD, DeleteCardCMD, HelpCMD, SearchCardCMD, LangToolsCMD})
        connect(button, &cmd::MouseEnter, this, [this, button] { showButtonTip(button); });
    connect(NewEditor1, &NewEditor::cardShown, this, [this](const QString& front, const QString& back) {
        // Only the first report after a card is set is kept, while m_loadedTextsKnown is false;
        // later reports leave LoadedTexts alone, and nothing is recorded without a card.
        if (!Card2Edit || m_loadedTextsKnown)
            return;
        // Front and back joined by CRLF: front "cat" and back "gato" give "cat", CR, LF, "gato".
        LoadedTexts = front + QStringLiteral("\r\n") + back;
        m_loadedTextsKnown = true;
    });
    connect(NewEditor1, &NewEditor::escapekey, this, [this] {
        // Same gate as Form_KeyUp: Esc from the editor closes the window only while it is enabled.
        if (isEnabled())
            closeBySelf();
    });
    connect(NewEditor1, &NewEditor::ToolbarMouseDown, this, [this](qint16 button, qint16, float, float) {
        // Only button 1 drags; the other arguments are ignored.
        if (button == 1)
            NewEditor1->MoveWindowByToolbar(this);
    });
}

void DisplayCardFrm::setCaptionW(const QString& text) {
    // m_CaptionW keeps this caption even after ShowCardStatus replaces the window title.
    m_CaptionW = text;
    setWindowTitle(text);
}

QWidget* DisplayCardFrm::notificationLBL() {
    return m_notificationLBL;
}

// ---- layout -----------------------------------------------------------------------------------------

void DisplayCardFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void DisplayCardFrm::arrange() {
    // Painting is paused during the moves, and the scope guard resumes it on every exit, including
    // an exception.
    setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });
    // W and H are the window size in twips; each position below is worked out in twips and
    // converted back to pixels.
    const double W = FromPixelsX(width()), H = FromPixelsY(height());
    const auto twipsWidth = [](const QWidget* w) { return FromPixelsX(w->width()); };
    // Stars centred: with W 9930 and stars 3000 twips wide, starsLeft is floor(4965 - 1500) =
    // 3465, and Picture1 ends 150 twips left of them.
    const double starsLeft = std::floor(W / 2 - twipsWidth(PassBottomsContainer) / 2);
    PassBottomsContainer->move(ToPixelsX(starsLeft), 0);
    Picture1->move(ToPixelsX(starsLeft - twipsWidth(Picture1) - 150), 0);
    const double buttonWidth = twipsWidth(EditorReadOnlyCmd);
    // Right-hand buttons go from the right edge leftwards, 25 twips apart: with W 9930 and buttons
    // 400 wide, edit at 9530, search at 9105, language tools at 8680.
    EditorReadOnlyCmd->move(ToPixelsX(W - buttonWidth), 0);
    SearchCardCMD->move(ToPixelsX(FromPixelsX(EditorReadOnlyCmd->x()) - buttonWidth - 25), 0);
    LangToolsCMD->move(ToPixelsX(FromPixelsX(SearchCardCMD->x()) - buttonWidth - 25), 0);
    HelpCMD->move(0, 0);
    // 55 twips in on each side (W - 110) and 540 twips down; widths clamp at 0 for a very narrow
    // window.
    SelectListCMD->setGeometry(ToPixelsX(55), ToPixelsY(540), std::max(0, ToPixelsX(W - 110)), SelectListCMD->height());
    ShadowBarImg->setGeometry(0, SelectListCMD->geometry().bottom() + 1, width(), ShadowBarImg->height());
    // The editor begins 75 twips below the picker button and fills the rest of the window, 50
    // twips in from the left.
    const double editorTop = FromPixelsY(SelectListCMD->geometry().bottom() + 1) + 75;
    NewEditor1->setGeometry(ToPixelsX(50), ToPixelsY(editorTop), std::max(0, ToPixelsX(W - 50)),
                            std::max(0, ToPixelsY(H - editorTop)));
    // The card-set list's resting place under the button; SelectListCMD_Click places it again when
    // it opens.
    SelectListCtl1->setGeometry(ToPixelsX(55), ToPixelsY(editorTop),
                                std::max(0, ToPixelsX(twipsWidth(SelectListCMD) - 110)), SelectListCtl1->height());
    // Just below the visible area, on the reading side.
    m_notificationLBL->move(BaseMod::RightToLeft ? width() - m_notificationLBL->width() : 0, height());
    // Only a loaded editor has pages whose divs can be arranged.
    if (NewEditor1->loaded)
        NewEditor1->ArrangeDivs();
}

// ---- pictures and state -----------------------------------------------------------------------------------

void DisplayCardFrm::adjustEditorReadOnlyCmdPic() {
    // The button shows what a click does: EditPicture while the editor is read-only,
    // LockEditPicture while it is editable.
    EditorReadOnlyCmd->setPictureNormal(
        Picture::CachedResource(NewEditor1->EditorReadOnly ? EditPicture : LockEditPicture));
}

void DisplayCardFrm::ShowCardStatus() {
    if (!Card2Edit)
        return;
    try {
        // Checked in this order, so a card with no due date reads "New Card" even when it is
        // suspended.
        if (Card2Edit->Due_Date.toDouble() <= 0) {
            setWindowTitle(translated("New Card"));
        } else if (Card2Edit->SuspendedCard) {
            setWindowTitle(translated("Suspended Card"));
        } else {
            // The current time, as yyyy-MM-dd HH:mm:ss text, and the card's formatted due date go
            // to DueInText for the remaining-time wording.
            const QString now = platform::Clock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            setWindowTitle(translated("Revision:") + QLatin1Char(' ') +
                           MathModule::DueInText(now, StringMod::FormatDateTimeStamp(Card2Edit->Due_Date)));
        }
    } catch (...) {
        // A failure leaves the title as it was.
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void DisplayCardFrm::ShowRatingStars() {
    if (!Card2Edit)
        return;
    // Stars appear for an unsuspended card that is due, or that was neither studied nor added
    // today; a card added today and not yet due gets none.
    const bool shown = !Card2Edit->SuspendedCard &&
                       (Card2Edit->isDueDateReached() || (!Card2Edit->StudiedToday() && !Card2Edit->isAddedToday()));
    PassBottomsContainer->setVisible(shown);
    // Picture1 was placed beside the stars by arrange; without them it is centred, e.g. window
    // width 662 and Picture1 62 give x = 300.
    if (!shown)
        Picture1->move(int(std::floor(width() / 2.0 - Picture1->width() / 2.0)), Picture1->y());
    Picture1->show();
}

// ---- the card-set chooser ------------------------------------------------------------------------------------

void DisplayCardFrm::SelectListCMD_Click() {
    // A click while the list is open confirms the highlighted set.
    if (SelectListCtl1->isVisible()) {
        closePicker(true);
        return;
    }
    SelectListCtl1->loadit();
    // No set chosen yet (negative id): highlight the first; otherwise highlight the chosen set.
    if (SelectListCtl1->ChoosenListID < 0)
        SelectListCtl1->GotoFirstItem();
    else
        SelectListCtl1->SelectListByID(SelectListCtl1->ChoosenListID);
    const QRect button = SelectListCMD->geometry();
    // 75 twips under the button and exactly as wide as it, unlike arrange's inset; the next
    // arrange puts it back.
    SelectListCtl1->setGeometry(button.left(), button.bottom() + 1 + ToPixelsY(75), button.width(),
                                SelectListCtl1->height());
    SelectListCtl1->show();
    SelectListCMD->setPictureNormal(Picture::CachedResource(PickerOpenPicture));
    SelectListCtl1->raise();
    // Raised over the editor and focused, so that clicking elsewhere takes the focus away and
    // LoseFocus closes it.
    SelectListCtl1->setFocus();
}

void DisplayCardFrm::closePicker(bool confirm) {
    // Confirming copies the chosen name onto the button and makes this set the confirmed one, so
    // pickerHidden then finds nothing to undo.
    if (confirm && SelectListCtl1->ChoosenListID != -1) {
        SelectListCMD->setCaption(SelectListCtl1->SelectedListName);
        m_confirmedSetID = SelectListCtl1->ChoosenListID;
        m_confirmedCaption = SelectListCMD->Caption();
    }
    // Hiding runs pickerHidden through eventFilter; a list that is already hidden gets it called
    // directly, so each close resets the button picture.
    if (SelectListCtl1->isVisible())
        SelectListCtl1->hide();
    else
        pickerHidden();
}

void DisplayCardFrm::pickerHidden() {
    SelectListCMD->setPictureNormal(Picture::CachedResource(PickerClosedPicture));
    // The list's choice already matches the confirmed set: nothing to reconcile.
    if (SelectListCtl1->ChoosenListID == m_confirmedSetID)
        return;
    // A set created from the picker names itself in the chooser: that is a choice made.
    if (SelectListCMD->Caption() != m_confirmedCaption && SelectListCtl1->ChoosenListID != -1) {
        m_confirmedSetID = SelectListCtl1->ChoosenListID;
        m_confirmedCaption = SelectListCMD->Caption();
        return;
    }
    // Closed without a confirmed choice: the chooser's caption and the card's target agree again.
    SelectListCtl1->ChoosenListID = m_confirmedSetID;
    SelectListCtl1->SelectedListName = m_confirmedCaption;
}

bool DisplayCardFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SelectListCtl1 && event->type() == QEvent::Hide)
        pickerHidden();
    // Events are only watched here, never consumed.
    return QWidget::eventFilter(watched, event);
}

// ---- buttons --------------------------------------------------------------------------------------------------

void DisplayCardFrm::EditorReadOnlyCmd_Click() {
    try {
        if (!Card2Edit)
            return;
        // While this window's recording dialog is open, the mode does not change and a notice asks
        // to wait.
        if (FormsModule::RecordingDialogOpen && FormsModule::RecordingDialogParent == this) {
            notice(QStringLiteral("waiting for recording to be completed."));
            return;
        }
        ValidateCardFront();
        // Editing enables the card-set picker; locking closes it without confirming and disables
        // it.
        if (NewEditor1->EditorReadOnly) {
            SelectListCMD->setEnabled(true);
            NewEditor1->toggleReadOnly(false);
        } else {
            closePicker(false);
            SelectListCMD->setEnabled(false);
            NewEditor1->toggleReadOnly(true);
        }
        adjustEditorReadOnlyCmdPic();
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void DisplayCardFrm::SuspendCardCMD_click() {
    try {
        // Card2Edit is tested again once ConfirmPopup returns, and a declined popup changes
        // nothing.
        if (!Card2Edit || !FormsModule::ConfirmPopup(SuspendCardCMD) || !Card2Edit)
            return;
        if (Card2Edit->SuspendedCard) {
            Card2Edit->SuspendedCard = false;
            SuspendCardCMD->setPictureNormal(Picture::CachedResource(SuspendPicture));
            // Unsuspending may bring the stars back, by the same rule used when the card is shown.
            ShowRatingStars();
        } else {
            Card2Edit->SuspendedCard = true;
            SuspendCardCMD->setPictureNormal(Picture::CachedResource(UnsuspendPicture));
            PassBottomsContainer->hide();
        }
        ShowCardStatus();
        // A suspend toggle counts as a change and drops any rating made before it.
        SuspendToggled = true;
        CardRated = false;
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void DisplayCardFrm::DeleteCardCMD_click() {
    if (!Card2Edit || !FormsModule::ConfirmPopup(DeleteCardCMD) || !Card2Edit)
        return;
    // Only the request is recorded before closeBySelf; this method deletes nothing itself.
    DeleteRequested = true;
    closeBySelf();
}

void DisplayCardFrm::StarClick(qint16 SelectedStarIndex) {
    if (!Card2Edit)
        return;
    ChosenStarIndex = SelectedStarIndex;
    // The next due date comes from the star chosen and the card's attempt number; the window then
    // closes at once.
    ChosenDueDate = MathModule::NextDueDate(ChosenStarIndex, Card2Edit->xAttemptNumber);
    CardRated = true;
    closeBySelf();
}

void DisplayCardFrm::HelpCMD_Click() {
    const int page = GraphicsModule::DisplayLanguage == QLatin1String("Arabic") ? 12 : 13;
    FormsModule::ShowTakeTourFrm(this, FileHandlingMod::ReadResourceText(page, QStringLiteral("TEXT")), false);
}

void DisplayCardFrm::SearchCardCMD_Click() {
    // Both tool buttons pass the editor's selected text on, and do nothing without a card.
    if (Card2Edit)
        ControlHooks::HotKeyCtlF(NewEditor1->GetSelectedText());
}

void DisplayCardFrm::LangToolsCMD_Click() {
    if (Card2Edit)
        ControlHooks::OpenLanguageToolsFrm(NewEditor1->GetSelectedText());
}

void DisplayCardFrm::showButtonTip(cmd* button) {
    QString tip;
    const bool withCard = Card2Edit != nullptr;
    // Card-dependent tips appear only with a card; the search and language-tool tips always; any
    // other button shows none.
    if (button == EditorReadOnlyCmd && withCard)
        tip = NewEditor1->EditorReadOnly ? translated("Edit this card") : translated("Lock edit");
    else if (button == SuspendCardCMD && withCard)
        tip = Card2Edit->SuspendedCard ? translated("Unsuspend this card, this will show it again in review cards.")
                                       : translated("Suspend this card, this will stop reviewing the card.");
    else if (button == DeleteCardCMD && withCard)
        tip = translated("Delete this card");
    else if (button == HelpCMD && withCard)
        tip = translated("Help");
    else if (button == SearchCardCMD)
        tip = translated("Search for card") + QStringLiteral("<br> Keyboard Shortcut: CTRL + F");
    else if (button == LangToolsCMD)
        tip = translated("Language tools: get Translation, Pronunciation and Search dictionary") +
              QStringLiteral("<br> Keyboard Shortcut: CTRL + T");
    if (!tip.isEmpty())
        FormsModule::ShowToolTip(this, button, tip, 2000, true, false);
}

void DisplayCardFrm::notice(const QString& text) {
    // The text is translated when shown, so callers pass the English wording.
    FormsModule::ShowToolTip(this, m_notificationLBL, StringMod::Translate(text), 2000, true, true);
}

// ---- keys and dragging ----------------------------------------------------------------------------------------

bool DisplayCardFrm::Form_KeyUp(int keyCode, int shift) {
    Q_UNUSED(shift);
    if (!isEnabled())
        return false;
    // A decision the key record has already reached wins over this window's own keys.
    if (const std::optional<bool> settled = m_keys->settledBeforeOwnKeys(keyCode))
        return *settled;
    if (keyCode == VK_F1) {
        HelpCMD_Click();
        return true;
    }
    if (keyCode == VK_ESCAPE) {
        // Esc first closes an open picker without confirming; only a second Esc closes the window.
        if (SelectListCtl1->isVisible())
            closePicker(false);
        else
            closeBySelf();
        return true;
    }
    return false;
}

void DisplayCardFrm::dragWindow() {
    // Without a native window handle the drag does nothing.
    if (QWindow* handle = windowHandle())
        handle->startSystemMove();
}

void DisplayCardFrm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A left press on the window's own area closes the picker unconfirmed and starts a system
        // move; the event still goes on to QWidget.
        if (SelectListCtl1->isVisible())
            closePicker(false);
        dragWindow();
    }
    QWidget::mousePressEvent(event);
}
