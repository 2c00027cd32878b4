/*
 * Builds the date dialog in twips: a step-back button, a read-only text showing the date in the
 * system's long format, and an Ok button. showDate keeps m_chosen, m_date (short format) and the
 * text in step. Leaving any way but accept clears the date through unloadState, called from done
 * and closeEvent, so the caller tells a cancel from a choice by m_date. Key presses go to QDialog
 * unless KeyDownRecord::HoldEnterEscapePress takes them, and the actions run in onKeyUp.
 */
#include "media/SelectTapeDateFrm.h"

#include "controls/DrawnControl.h"
#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"
#include "store/StringMod.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>

using OleColor::RGB;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace VK = platform::Keys;

namespace {

constexpr int InnerWidth = 5685; // twips
constexpr int InnerHeight = 945;
constexpr int StripHeight = 135;

// A page of a calendar with an arrow back: one day earlier.
const char* const StepBackIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
<rect x="2.5" y="4.5" width="15" height="13" rx="1.5" fill="#ffffff" stroke="#505050"/>
<rect x="2.5" y="4.5" width="15" height="3.5" fill="#d04a3a" stroke="#505050"/>
<path d="M6 2.5v3M14 2.5v3" stroke="#505050" stroke-linecap="round"/>
<path d="M12 10.5l-3.5 2.75L12 16" fill="none" stroke="#0078d7" stroke-width="1.8" stroke-linecap="round"
 stroke-linejoin="round"/></svg>)";

// Places a control in twips; a right-to-left display mirrors it.
void Place(QWidget* w, int left, int top, int width, int height) {
    // Mirroring keeps the width: with InnerWidth 5685, the Ok button at left 4440 and width 1200
    // moves to left 45.
    if (BaseMod::RightToLeft)
        left = InnerWidth - left - width;
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

} // namespace

SelectTapeDateFrm::SelectTapeDateFrm(QWidget* parent) : QDialog(parent), Parent(parent) {
    setObjectName(QStringLiteral("SelectTapeDateFrm"));
    setWindowTitle(QStringLiteral("Select date to generate Mp3 Recordings File"));
    FixedDialog::Frame(this, InnerWidth, InnerHeight);
    setWindowIcon(QIcon());
    if (BaseMod::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);

    SubtractCMD = new cmd(this);
    SubtractCMD->setObjectName(QStringLiteral("SubtractCMD"));
    SubtractCMD->setAndroidButton(false);
    SubtractCMD->setBorder(true);
    SubtractCMD->setWithShadow(false);
    SubtractCMD->setHandCursor(true);
    SubtractCMD->setRoundCorner(5);
    SubtractCMD->setBackColor(RGB(250, 250, 250));
    SubtractCMD->setBackBorderColor(RGB(240, 240, 240));
    SubtractCMD->setBorderNormalColor(RGB(179, 179, 179));
    SubtractCMD->setBorderHoverColor(RGB(255, 121, 0));
    SubtractCMD->setReversePicForR2L(true);
    SubtractCMD->setClickEventByMouseUpOnly(true);
    SubtractCMD->setPictureNormal(Picture::FromSvg(QByteArray(StepBackIcon)));
    Place(SubtractCMD, 90, 270, 525, 495);

    txt = new QLineEdit(this);
    txt->setObjectName(QStringLiteral("txt"));
    // Only showDate changes the text, and read-only keeps typing from making it differ from
    // m_chosen.
    txt->setReadOnly(true);
    txt->setFrame(false);
    txt->setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 12));
    Place(txt, 675, 270, 3660, 465);

    SubmitCMD = new NewCMD(this);
    SubmitCMD->setObjectName(QStringLiteral("SubmitCMD"));
    SubmitCMD->setButtonType(7);
    SubmitCMD->setCaption(QStringLiteral("Ok"));
    SubmitCMD->setFontBold(true);
    SubmitCMD->setFontSize(11);
    SubmitCMD->setFontColor(RGB(255, 255, 255));
    SubmitCMD->setBackColor(RGB(240, 240, 240));
    SubmitCMD->setBackBorderColor(RGB(240, 240, 240));
    SubmitCMD->setBorderNormalColor(RGB(179, 179, 179));
    SubmitCMD->setBorderHoverColor(RGB(255, 121, 0));
    Place(SubmitCMD, 4440, 240, 1200, 525);

    connect(SubtractCMD, &cmd::Click, this, &SelectTapeDateFrm::SubtractCMD_Click);
    connect(SubmitCMD, &cmd::Click, this, &SelectTapeDateFrm::SubmitCMD_Click);

    Keys = new KeyDownRecord(this);
    // onKeyUp gets only the key code; the second argument is not used.
    Keys->KeyUp = [this](int keyCode, int) { return onKeyUp(keyCode); };

    // Form_Load
    FormsModule::TranslateForm(this);
    // Sets m_chosen and m_date together, so a dialog confirmed at once returns today.
    showDate(platform::Clock::Today());

    // Centres the dialog on the parent's top-level window; the difference of the two centres is
    // the top left that lines them up.
    if (parent)
        move(parent->window()->frameGeometry().center() - rect().center());
}

SelectTapeDateFrm::~SelectTapeDateFrm() = default;

void SelectTapeDateFrm::showDate(const QDate& date) {
    m_chosen = date;
    const QLocale locale = QLocale::system();
    // The caller reads the short format in m_date, while the text shows the long one. Cursor
    // position 0 keeps the start of a long text in view.
    m_date = locale.toString(date, QLocale::ShortFormat);
    txt->setText(locale.toString(date, QLocale::LongFormat));
    txt->setCursorPosition(0);
}

// addDays on the earliest date QDate can hold gives an invalid date, which is ignored.
void SelectTapeDateFrm::SubtractCMD_Click() {
    // No earliest date of its own; the calendar's first day stays where it is.
    const QDate before = m_chosen.addDays(-1);
    if (before.isValid())
        showDate(before);
}

void SelectTapeDateFrm::SubmitCMD_Click() {
    accept();
}

void SelectTapeDateFrm::Unload() {
    unloadState();
    close();
}

// Emptying m_date is the caller's sign of a cancel; m_chosen and Parent are cleared with it.
void SelectTapeDateFrm::unloadState() {
    m_date.clear();
    m_chosen = QDate();
    Parent.clear();
}

// Example: the dialog was opened by Enter in a menu. The release arrives here with LastKeyCode not
// VK_RETURN, so nothing happens.
bool SelectTapeDateFrm::onKeyUp(int keyCode) {
    // An Enter or Esc whose press this dialog did not see does nothing, nor one with Shift, Ctrl or Alt.
    if ((keyCode == VK::VK_RETURN || keyCode == VK::VK_ESCAPE) && keyCode != Keys->LastKeyCode)
        return false;
    // Any nonzero shift record stops every key here, not only Enter and Esc.
    if (Keys->LastShift != 0)
        return false;
    if (keyCode == VK::VK_RETURN) {
        SubmitCMD_Click();
        return true;
    }
    if (keyCode == VK::VK_ESCAPE) {
        // close() counts as a cancel: closeEvent clears the date.
        close();
        return true;
    }
    return false;
}

void SelectTapeDateFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc act at their release (onKeyUp), never through the dialog's own keys.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

// The close box and Esc both arrive here, and the date is cleared before QDialog handles the
// event.
void SelectTapeDateFrm::closeEvent(QCloseEvent* event) {
    unloadState();
    QDialog::closeEvent(event);
}

void SelectTapeDateFrm::done(int result) {
    // Every way out but "Ok" is a cancel: the date goes with the dialog.
    if (result != Accepted)
        unloadState();
    QDialog::done(result);
}

// Painted by hand: the whole area in grey 240, then a gradient StripHeight twips high, from a
// darker grey down to the background.
void SelectTapeDateFrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    // The thin strip along the top edge.
    QLinearGradient strip(0, 0, 0, ToPixelsY(StripHeight));
    strip.setColorAt(0, QColor(190, 190, 190));
    strip.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(QRect(0, 0, width(), ToPixelsY(StripHeight)), strip);
}
