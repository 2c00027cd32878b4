/*
 * A modal dialog that moves the cards selected in a CardSetBrowserCtl into the card set chosen in
 * its SelectListCtl. The controls are placed in twips, mirrored for right-to-left displays, and
 * placed again on every resize. OkCmd_Click runs one transaction of UPDATEs, keeping the progress
 * bar and events going between cards, and then has the browser drop the moved cards. While
 * m_moving is set, closeEvent and done refuse to close. A scope guard re-enables the dialog
 * whenever a move ends without success.
 */
#include "browse/MoveToCopyToFrm.h"

#include "browse/CardSetBrowserCtl.h"
#include "browse/SelectListCtl.h"
#include "controls/DrawnControl.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/MyProgressBar.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "platform/Database.h"
#include "platform/DoEvents.h"
#include "platform/Twips.h"
#include "platform/gui/TwipsGeometry.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/FormsModuleState.h"
#include "store/StringMod.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>

using OleColor::RGB;
using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Height in twips of the shaded strip at the top, shared by the ShadowBarImg placeholder and
// paintEvent.
constexpr int StripHeight = 135;

using platform::Twips::Height;
using platform::Twips::Left;
using platform::Twips::PlaceTwips;
using platform::Twips::Top;
using platform::Twips::Width;

// Builds a button with the dialog's shared colours and font. The skin number goes to setButtonType
// as it stands.
NewCMD* Button(QWidget* parent, const QString& name, const QString& caption, int skin) {
    auto* button = new NewCMD(parent);
    button->setObjectName(name);
    button->setButtonType(skin);
    button->setCaption(caption);
    button->setFontBold(true);
    button->setFontSize(11);
    button->setFontColor(RGB(255, 255, 255));
    button->setFontHoverColor(RGB(255, 255, 255));
    button->setBackColor(RGB(240, 240, 240));
    button->setBackBorderColor(RGB(240, 240, 240));
    button->setBorderNormalColor(RGB(179, 179, 179));
    button->setBorderHoverColor(RGB(255, 121, 0));
    return button;
}

} // namespace

// Parent and m_browser are QPointers, so they read as null once the owner or browser is destroyed.
MoveToCopyToFrm::MoveToCopyToFrm(QWidget* parent, CardSetBrowserCtl* browser)
    : QDialog(parent), Parent(parent), m_browser(browser) {
    setObjectName(QStringLiteral("MoveToCopyToFrm"));
    setWindowTitle(QStringLiteral("Mnemora"));
    // Customized, so that window managers draw no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(ToPixelsX(5835), ToPixelsY(5070));

    TipLBL = new QLabel(QStringLiteral("Tip:"), this);
    TipLBL->setObjectName(QStringLiteral("TipLBL"));
    TipLBL->setWordWrap(true);
    TipLBL->setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 12));
    PlaceTwips(TipLBL, 90, 90, 5640, 495);

    SelectListCtl1 = new SelectListCtl(this);
    SelectListCtl1->setObjectName(QStringLiteral("SelectListCtl1"));
    SelectListCtl1->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 1}}));
    PlaceTwips(SelectListCtl1, 90, 720, 5640, 3255);

    OkCmd = Button(this, QStringLiteral("OkCmd"), QStringLiteral("Ok"), 7);
    PlaceTwips(OkCmd, 461, 4080, 1440, 525);
    CancelCmd = Button(this, QStringLiteral("CancelCmd"), QStringLiteral("Cancel"), 4);
    PlaceTwips(CancelCmd, 3934, 4080, 1440, 525);

    ProgressBar1 = new MyProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setBarColor(RGB(25, 150, 255));
    ProgressBar1->setBackColor(RGB(240, 240, 240));
    ProgressBar1->setBorderColor(RGB(217, 216, 210));
    PlaceTwips(ProgressBar1, 60, 4740, 5715, 255);
    ProgressBar1->hide();

    // The shadow band is painted along the top edge (paintEvent); this marks its place.
    ShadowBarImg = new QWidget(this);
    ShadowBarImg->setObjectName(QStringLiteral("ShadowBarImg"));
    ShadowBarImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    PlaceTwips(ShadowBarImg, 0, 0, 5895, StripHeight);

    connect(OkCmd, &cmd::Click, this, &MoveToCopyToFrm::OkCmd_Click);
    connect(CancelCmd, &cmd::Click, this, &MoveToCopyToFrm::CancelCmd_Click);
    // A double click acts as Ok only when an item is chosen; otherwise it is ignored, so no
    // warning box appears.
    connect(SelectListCtl1, &SelectListCtl::DblClick, this, [this] {
        if (SelectListCtl1->ChoosenListID != -1)
            OkCmd_Click();
    });

    Keys = new KeyDownRecord(this);
    Keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };
    // Form_Load runs last because it hides the progress bar and mirrors the controls, which all
    // have to exist by then.
    Form_Load();
}

MoveToCopyToFrm::~MoveToCopyToFrm() = default;

void MoveToCopyToFrm::Show(QWidget* owner, CardSetBrowserCtl* browser) {
    // Held in a QPointer because the dialog can be destroyed during exec(), for example with its
    // owner; the checks after exec then see null.
    QPointer<MoveToCopyToFrm> dialog = new MoveToCopyToFrm(owner, browser);
    dialog->setCaptionW(StringMod::Translate(QStringLiteral("Move to another card set")));
    dialog->TipLBL->setText(StringMod::Translate(QStringLiteral("Move the selected cards to:")));
    // AvoidID is set before loadit(), so the list is loaded with the current set's ID already in
    // place.
    dialog->SelectListCtl1->AvoidID = FormsModule::CurrentCardSet.ID;
    dialog->SelectListCtl1->loadit();
    dialog->SelectListCtl1->GotoFirstItem();
    if (owner)
        dialog->move(owner->window()->frameGeometry().center() - dialog->rect().center());
    dialog->exec();
    // Each opening starts from the design state.
    if (dialog)
        dialog->deleteLater();
}

void MoveToCopyToFrm::Form_Load() {
    setWindowIcon(QIcon());
    FormsModule::TranslateForm(this);
    ProgressBar1->hide();
    if (BaseMod::RightToLeft)
        MirrorControls();
}

void MoveToCopyToFrm::MirrorControls() {
    // Mirrors each direct child about the dialog's width in twips: with a width of 5835, a control
    // at left 90 and width 1440 moves to left 5835 - 1530 = 4305.
    const double width = FromPixelsX(this->width());
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        PlaceTwips(child, width - (Left(child) + Width(child)), Top(child), Width(child), Height(child));
}

// ---- the move ---------------------------------------------------------------------------------

void MoveToCopyToFrm::setIdle(bool idle) {
    SelectListCtl1->setEnabled(idle);
    CancelCmd->setEnabled(idle);
    OkCmd->setEnabled(idle);
}

void MoveToCopyToFrm::OkCmd_Click() {
    // Guards against re-entry: DoEvents inside the loop can deliver another click or Enter while a
    // move runs.
    if (!OkCmd->Enabled() || m_moving)
        return;
    if (SelectListCtl1->ChoosenListID == -1) {
        QMessageBox::warning(this, QStringLiteral("Mnemora"),
                             StringMod::Translate(QStringLiteral("Please, select card set or create one.")));
        return;
    }
    m_moving = true;
    // Used by the guard and after each event pump, because the dialog may be deleted while events
    // run.
    const QPointer<MoveToCopyToFrm> self(this);
    bool moved = false;
    // A move that did not happen leaves the dialog as it was before, with a way out.
    const auto restore = qScopeGuard([self, &moved] {
        if (!self || moved)
            return;
        self->m_moving = false;
        self->setIdle(true);
        self->ProgressBar1->hide();
    });
    setIdle(false);
    const qint32 target = SelectListCtl1->ChoosenListID;
    const QStringList ids =
        m_browser ? m_browser->getMultiSelectedItems().split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    const qsizetype n = ids.size();
    ProgressBar1->show();

    platform::Database& db = NewDBFunctionsMod::CardDb();
    bool written = false;
    {
        platform::Transaction transaction(db);
        // The loop runs only if the transaction started, and it stops at the first failure: a text
        // that is not a number, a failed bind or a failed execute. Any failure leaves the
        // transaction uncommitted when it goes out of scope.
        written = transaction.isActive();
        // Prepared once (preparing a write of the cards also compiles the triggers that keep the set
        // counts), and OR FAIL: the one row's constraint is checked before anything is written, and
        // with the default ABORT the library would keep an encrypted copy of every page it changes.
        platform::Command move = db.createCommand(QStringLiteral("UPDATE OR FAIL [Table1] SET CardSetID=? WHERE ID=?"));
        for (qsizetype k = 0; written && k < n; ++k) {
            bool number = false;
            const qint32 id = ids[k].trimmed().toInt(&number);
            written = number && move.bindInt32(1, target) && move.bindInt32(2, id) && move.execute();
            platform::DoEvents();
            // The dialog went away during DoEvents. Returning leaves the transaction's scope
            // without a commit, and the guard does nothing because self is null.
            if (!self)
                return;
            // Shows the share done before the current card: with n = 4 the bar shows 0, 25, 50 and
            // 75, and it reaches 100 only after the commit.
            ProgressBar1->setValue(double(k) / double(n) * 100.0);
        }
        written = written && transaction.commit();
    }
    // The guard re-enables the dialog and hides the bar after this return, so the learner can try
    // again or cancel.
    if (!written) {
        QMessageBox::warning(
            this, QStringLiteral("Mnemora"),
            StringMod::Translate(QStringLiteral("The cards were not moved: the card database could not be changed.")));
        return;
    }
    ProgressBar1->setValue(100);
    // Hidden before the browser refreshes. The browser calls can run events, so self is checked
    // again afterwards.
    hide();
    if (m_browser) {
        m_browser->RemoveSelectedItems();
        m_browser->setBackData(QStringLiteral("&nbsp;"));
        m_browser->RefreshDisplay();
    }
    if (!self)
        return;
    moved = true;
    // m_moving must be false before done(), because done() refuses to close while a move runs.
    m_moving = false;
    setIdle(true);
    done(Accepted);
}

void MoveToCopyToFrm::CancelCmd_Click() {
    done(Rejected);
}

// ---- closing and keys -------------------------------------------------------------------------

void MoveToCopyToFrm::closeEvent(QCloseEvent* event) {
    // Refuses the close box and Escape while a move runs. The move's own failure and success paths
    // end the dialog's busy state.
    if (m_moving) {
        event->ignore();
        return;
    }
    Parent.clear();
    QDialog::closeEvent(event);
}

void MoveToCopyToFrm::done(int result) {
    // Cancel and any other caller of done() are ignored during a move, so the dialog cannot end
    // mid-transaction.
    if (m_moving)
        return;
    Parent.clear();
    QDialog::done(result);
}

bool MoveToCopyToFrm::Form_KeyUp(int keyCode, int shift) {
    // Enter runs the Ok path; Escape closes, which goes through closeEvent and its check for a
    // running move.
    return Keys->enterOrEscape(
        keyCode, shift, [this] { OkCmd_Click(); }, [this] { close(); });
}

void MoveToCopyToFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape act at their release (Form_KeyUp), never through the dialog's own keys.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

// ---- layout -----------------------------------------------------------------------------------

void MoveToCopyToFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void MoveToCopyToFrm::Form_Resize() {
    // Lays out in twips. With SH 5070 and an OkCmd height of 525, pickerHeight is 5070 - 1650 =
    // 3420. If the dialog is too short for a positive height, the picker keeps its previous place.
    const double SW = FromPixelsX(width());
    const double SH = FromPixelsY(height());
    PlaceTwips(TipLBL, 90, 90, SW - 180, Height(TipLBL));
    PlaceTwips(ShadowBarImg, 0, 0, SW, Height(ShadowBarImg));
    const double pickerTop = Top(TipLBL) + Height(TipLBL) + 55;
    const double pickerHeight = SH - (2 * Height(OkCmd) + 600);
    if (pickerHeight > 0)
        PlaceTwips(SelectListCtl1, 90, pickerTop, SW - 180, pickerHeight);
    // The buttons sit 55 twips below the picker, 60 twips in from its edges. On a right-to-left
    // display OK and Cancel swap sides.
    const double buttonTop = Top(SelectListCtl1) + Height(SelectListCtl1) + 55;
    const double nearLeft = Left(SelectListCtl1) + 60;
    const double farLeft = Left(SelectListCtl1) + Width(SelectListCtl1) - Width(OkCmd) - 60;
    const bool rtl = BaseMod::RightToLeft;
    PlaceTwips(OkCmd, rtl ? farLeft : nearLeft, buttonTop, Width(OkCmd), Height(OkCmd));
    PlaceTwips(CancelCmd, rtl ? nearLeft : Left(SelectListCtl1) + Width(SelectListCtl1) - Width(CancelCmd) - 60,
               buttonTop, Width(CancelCmd), Height(CancelCmd));
    // The progress bar is kept 60 twips above the bottom edge and stretches with the width.
    PlaceTwips(ProgressBar1, 90, SH - (Height(ProgressBar1) + 60), SW - 180, Height(ProgressBar1));
    update();
}

void MoveToCopyToFrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Paints the grey background, then a gradient from darker grey at the top edge to the
    // background colour over StripHeight twips.
    p.fillRect(rect(), QColor(240, 240, 240));
    QLinearGradient strip(0, 0, 0, ToPixelsY(StripHeight));
    strip.setColorAt(0, QColor(190, 190, 190));
    strip.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(QRect(0, 0, width(), ToPixelsY(StripHeight)), strip);
}
