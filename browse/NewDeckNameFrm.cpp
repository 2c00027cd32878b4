/*
 * A small fixed-size dialog that asks for a card set name and gives it back through Ask.
 * NewDeckName holds the result. It is cleared on every activation and on every way out except Ok,
 * and OkCmd_Click sets m_closedFromCode so that closeEvent and done keep the name. Controls are
 * placed in twips inside InnerWidth and mirrored for right-to-left displays. A drag on the footer
 * area moves the window through an event filter, and paintEvent draws the footer and the shading
 * bands.
 */
#include "browse/NewDeckNameFrm.h"

#include "controls/DialogButtons.h"
#include "controls/DrawnControl.h"
#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"
#include "store/StringMod.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QWindow>

using OleColor::RGB;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace VK = platform::Keys;

namespace {

// Twips, like the other constants. InnerWidth is also the width that Place mirrors against.
constexpr int InnerWidth = 6495; // twips
constexpr int InnerHeight = 1800;
constexpr int FooterTop = 1150;
constexpr int FooterBandHeight = 255;
constexpr int StripHeight = 135;

// Places a control in twips; a right-to-left display mirrors it.
void Place(QWidget* w, int left, int top, int width, int height) {
    // Mirrors within InnerWidth: the text box at left 202 with width 6090 moves to 6495 - 6292 =
    // 203.
    if (BaseMod::RightToLeft)
        left = InnerWidth - (left + width);
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

void StyleButton(NewCMD* button, const QString& name, const QString& caption, int skin) {
    DialogButtons::Style(button, name, caption, skin);
}

} // namespace

NewDeckNameFrm::NewDeckNameFrm(QWidget* parent) : QDialog(parent), Parent(parent) {
    setObjectName(QStringLiteral("NewDeckNameFrm"));
    setWindowTitle(QStringLiteral(" "));
    FixedDialog::Frame(this, InnerWidth, InnerHeight);
    setWindowIcon(QIcon());
    setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 9.75));

    Label1 = new QLabel(QStringLiteral("Card Set Name:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 11.25);
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    Place(Label1, 202, 120, 3255, 270);

    Text1 = new HtmlTextBox(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setBackColor(RGB(255, 255, 255));
    Text1->setMaxLength(255);
    Place(Text1, 202, 495, 6090, 495);

    OkCmd = new NewCMD(this);
    StyleButton(OkCmd, QStringLiteral("OkCmd"), QStringLiteral("Ok"), 7);
    // Starts disabled; Text1_Change enables it only while the trimmed text is not blank.
    OkCmd->setEnabled(false);
    Place(OkCmd, 487, 1250, 1680, 525);

    CancelCmd = new NewCMD(this);
    StyleButton(CancelCmd, QStringLiteral("CancelCmd"), QStringLiteral("Cancel"), 4);
    Place(CancelCmd, 4327, 1250, 1680, 525);

    FooterLBL = new QWidget(this);
    FooterLBL->setObjectName(QStringLiteral("FooterLBL"));
    FooterLBL->setGeometry(0, ToPixelsY(FooterTop), width(), height() - ToPixelsY(FooterTop));
    // Lowered so the buttons stay above it and get their own clicks. Only presses that reach it
    // start a window drag.
    FooterLBL->lower();
    FooterLBL->installEventFilter(this);

    connect(Text1, &HtmlTextBox::Change, this, &NewDeckNameFrm::Text1_Change);
    connect(Text1, &HtmlTextBox::KeyPress, this, [this](qint16 key) {
        if (key == VK::VK_ESCAPE)
            CancelCmd_Click();
    });
    connect(OkCmd, &cmd::Click, this, &NewDeckNameFrm::OkCmd_Click);
    connect(CancelCmd, &cmd::Click, this, &NewDeckNameFrm::CancelCmd_Click);

    Keys = new KeyDownRecord(this);
    Keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };

    // Form_Load
    Text1->loadControls();
    // Called once here so OkCmd's state matches the text box as loaded, before any Change signal
    // has come.
    Text1_Change();
    FormsModule::TranslateForm(this);

    if (parent)
        move(parent->window()->frameGeometry().center() - rect().center());
}

NewDeckNameFrm::~NewDeckNameFrm() = default;

QString NewDeckNameFrm::Ask(QWidget* owner, const QString& caption, const QString& presetName) {
    QPointer<NewDeckNameFrm> dialog = new NewDeckNameFrm(owner);
    dialog->Text1->setText(presetName);
    dialog->setCaptionW(caption);
    dialog->exec();
    // The owner may have gone meanwhile (the program ending), taking the dialog with it.
    if (!dialog)
        return QString();
    const QString name = dialog->NewDeckName;
    dialog->deleteLater();
    return name;
}

bool NewDeckNameFrm::event(QEvent* event) {
    // Runs on every activation, not just the first, so NewDeckName is cleared and the focus put
    // back in the text box each time.
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(event);
}

void NewDeckNameFrm::Form_Activate() {
    NewDeckName.clear();
    Text1->SetFocus2();
}

void NewDeckNameFrm::Text1_Change() {
    OkCmd->setEnabled(!StringMod::TrimBlanks(Text1->Text()).isEmpty());
}

void NewDeckNameFrm::OkCmd_Click() {
    if (!OkCmd->Enabled())
        return;
    const QString name = StringMod::TrimBlanks(Text1->Text());
    // Checked again even though the button is disabled for blank text. A non-blank text that trims
    // to empty gets the warning and focus.
    if (name.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Mnemora"),
                             StringMod::Translate(QStringLiteral("Enter the card set name")));
        Text1->SetFocus2();
        return;
    }
    NewDeckName = name;
    // Set before accept() so done(Accepted) keeps the name instead of clearing it.
    m_closedFromCode = true;
    Parent.clear();
    accept();
}

void NewDeckNameFrm::CancelCmd_Click() {
    // As the close box: the learner's close.
    close();
}

bool NewDeckNameFrm::Form_KeyUp(int keyCode, int shift) {
    return Keys->enterOrEscape(
        keyCode, shift, [this] { OkCmd_Click(); }, [this] { CancelCmd_Click(); });
}

void NewDeckNameFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape act at their release (Form_KeyUp), never through the dialog's own keys.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

void NewDeckNameFrm::closeEvent(QCloseEvent* event) {
    // Any close not started by Ok, such as the close box, Cancel or Escape, discards the name.
    if (!m_closedFromCode)
        NewDeckName.clear();
    Parent.clear();
    QDialog::closeEvent(event);
}

void NewDeckNameFrm::done(int result) {
    // Every way out but Ok is a cancel.
    if (result != Accepted || !m_closedFromCode)
        NewDeckName.clear();
    Parent.clear();
    QDialog::done(result);
}

bool NewDeckNameFrm::eventFilter(QObject* watched, QEvent* event) {
    // A left press on the footer asks the window system to drag the window, and the press is
    // consumed. Other events pass on.
    if (watched == FooterLBL && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (QWindow* handle = windowHandle())
            handle->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void NewDeckNameFrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Paints white, then the grey footer from FooterTop down, a grey gradient band along the
    // footer's top edge, and the strip along the dialog's top edge.
    p.fillRect(rect(), Qt::white);
    // The footer under the buttons, with its band along its top edge.
    const int footer = ToPixelsY(FooterTop);
    p.fillRect(QRect(0, footer, width(), height() - footer), QColor(240, 240, 240));
    QLinearGradient band(0, footer, 0, footer + ToPixelsY(FooterBandHeight));
    band.setColorAt(0, QColor(214, 214, 214));
    band.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(QRect(0, footer, width(), ToPixelsY(FooterBandHeight)), band);
    // The shadow strip along the top edge.
    QLinearGradient strip(0, 0, 0, ToPixelsY(StripHeight));
    strip.setColorAt(0, QColor(200, 200, 200));
    strip.setColorAt(1, QColor(255, 255, 255));
    p.fillRect(QRect(0, 0, width(), ToPixelsY(StripHeight)), strip);
}
