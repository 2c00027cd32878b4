/*
 * A fixed-size progress dialog that runs one import, export or media check and closes itself when
 * that run ends. The constructor places the status lines, progress bar and two buttons in twips.
 * The run starts only after the window is first activated, or after a one-second fallback, through
 * a 100 ms single-shot StartTimer. That timer dispatches by Mode to a run installed in runs() or
 * to the built-in one. When the run returns or throws, unload kills the archive run, stops the
 * timers and ends the dialog. Until then every close request and Escape becomes a cancel.
 */
#include "packages/ImportExportFrm.h"

#include "controls/DrawnControl.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/MainWindowModeSource.h"
#include "controls/MyProgressBar.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/WindowIcons.h"
#include "controls/cmd.h"
#include "packages/PackageHooks.h"
#include "packages/PackagesLog.h"
#include "platform/ArchiveRun.h"
#include "platform/Caught.h"
#include "platform/DoEvents.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Sizes are in twips and are turned into pixels only when Place or setFixedSize applies them.
constexpr int InnerWidth = 6150; // twips
constexpr int InnerHeight = 1455;
// Ground is shared by the window palette, the progress bar's back and the cancel button, so they
// all blend into one surface.
constexpr qint32 Ground = OleColor::RGB(240, 240, 240);

const char* const CancelIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3.5 3.5L12.5 12.5M12.5 3.5L3.5 12.5" stroke="#D83B01" stroke-width="2.2" stroke-linecap="round"/></svg>)";
const char* const CancelIconDisabled =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3.5 3.5L12.5 12.5M12.5 3.5L3.5 12.5" stroke="#A0A0A0" stroke-width="2.2" stroke-linecap="round"/></svg>)";

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// The shadow strip along the top edge: dark at the edge, fading into the window's ground.
QPixmap ShadowStrip(int height) {
    // The strip is one pixel wide and is stretched by the label's scaled contents. qMax keeps the
    // image at least one row tall.
    QImage strip(1, qMax(1, height), QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) {
        // t runs from 0 at the top row to 1 at the bottom. For a height of 3 the greys are 190,
        // 215 and 240, and the last row matches Ground. A single row gets t = 1, which is plain
        // ground.
        const double t = strip.height() > 1 ? double(y) / (strip.height() - 1) : 1.0;
        const int grey = int(190 + (240 - 190) * t);
        strip.setPixelColor(0, y, QColor(grey, grey, grey));
    }
    return QPixmap::fromImage(strip);
}

QLabel* StatusLine(QWidget* parent, bool bold) {
    auto* label = new QLabel(parent);
    QFont font = DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 9.75);
    font.setBold(bold);
    label->setFont(font);
    // Plain text makes a file name containing markup characters show literally.
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(false);
    return label;
}

void StyleButton(cmd* button) {
    button->setAndroidButton(false);
    button->setWithShadow(false);
    button->setBorder(true);
    button->setRoundCorner(0);
    button->setHandCursor(true);
}

} // namespace

ImportExportFrm::ImportExportFrm(QWidget* owner) : QDialog(owner), Parent(owner) {
    setObjectName(QStringLiteral("ImportExportFrm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Mnemora"));
    setFixedSize(ToPixelsX(InnerWidth), ToPixelsY(InnerHeight));
    setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 12));
    QPalette ground = palette();
    ground.setColor(QPalette::Window, OleColor::ToQColor(Ground));
    setPalette(ground);
    setAutoFillBackground(true);
    FileHandlingMod::SetWindowIcons(this);

    ShadowBarImg = new QLabel(this);
    ShadowBarImg->setObjectName(QStringLiteral("ShadowBarImg"));
    ShadowBarImg->setScaledContents(true);
    Place(ShadowBarImg, 0, 0, 6240, 135);
    // The strip is built at the label's own pixel height, so it has one gradient row per pixel.
    ShadowBarImg->setPixmap(ShadowStrip(ShadowBarImg->height()));

    // StatusLBL[2] is the blue line at the top that showRunLine fills. StatusLBL[0] is the bold
    // waiting line and StatusLBL[1] sits under the progress bar.
    StatusLBL[2] = StatusLine(this, false);
    StatusLBL[2]->setObjectName(QStringLiteral("StatusLBL2"));
    QPalette blue = StatusLBL[2]->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    StatusLBL[2]->setPalette(blue);
    Place(StatusLBL[2], 120, 15, 990, 240);
    StatusLBL[0] = StatusLine(this, true);
    StatusLBL[0]->setObjectName(QStringLiteral("StatusLBL0"));
    Place(StatusLBL[0], 120, 375, 5490, 315);
    StatusLBL[1] = StatusLine(this, false);
    StatusLBL[1]->setObjectName(QStringLiteral("StatusLBL1"));
    Place(StatusLBL[1], 120, 1155, 5490, 285);

    ProgressBar1 = new MyProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setBarColor(OleColor::RGB(25, 150, 255));
    ProgressBar1->setBackColor(Ground);
    ProgressBar1->setBorderColor(OleColor::RGB(217, 216, 210));
    Place(ProgressBar1, 120, 720, 5490, 435);

    // The minimise button takes its face and border colour from the application's button colour
    // rather than from Ground.
    const qint32 buttonFace = OleColor::FromQColor(QApplication::palette().color(QPalette::Button));
    MinimizeCmd = new cmd(this);
    MinimizeCmd->setObjectName(QStringLiteral("MinimizeCmd"));
    StyleButton(MinimizeCmd);
    MinimizeCmd->setCaption(QStringLiteral("-"));
    MinimizeCmd->setFontSize(18);
    MinimizeCmd->setFontBold(true);
    MinimizeCmd->setFontColor(OleColor::RGB(128, 128, 128));
    MinimizeCmd->setFontHoverColor(OleColor::RGB(0, 0, 0));
    MinimizeCmd->setBackColor(buttonFace);
    MinimizeCmd->setBackBorderColor(buttonFace);
    MinimizeCmd->setBorderNormalColor(OleColor::RGB(192, 192, 192));
    MinimizeCmd->setBorderHoverColor(OleColor::RGB(25, 150, 255));
    Place(MinimizeCmd, 5690, 0, 435, 315);
    connect(MinimizeCmd, &cmd::Click, this, &ImportExportFrm::MinimizeCmd_Click);

    CancelCmd = new cmd(this);
    CancelCmd->setObjectName(QStringLiteral("CancelCmd"));
    StyleButton(CancelCmd);
    CancelCmd->setCaption(QString());
    CancelCmd->setFontSize(0);
    CancelCmd->setFontColor(OleColor::RGB(0, 0, 0));
    CancelCmd->setFontHoverColor(OleColor::RGB(0, 0, 255));
    CancelCmd->setBackColor(Ground);
    CancelCmd->setBackBorderColor(Ground);
    CancelCmd->setBorderNormalColor(OleColor::RGB(179, 179, 179));
    CancelCmd->setBorderHoverColor(OleColor::RGB(255, 121, 0));
    CancelCmd->setPictureNormal(Picture::FromSvg(QByteArray(CancelIcon)));
    CancelCmd->setPictureDisabled(Picture::FromSvg(QByteArray(CancelIconDisabled)));
    CancelCmd->setCentered(true);
    Place(CancelCmd, 5685, 735, 435, 435);
    connect(CancelCmd, &cmd::Click, this, &ImportExportFrm::CancelCmd_Click);

    // The archive run is a child of the window, and its progress goes straight to the bar.
    m_run = new platform::ArchiveRun(this);
    connect(m_run, &platform::ArchiveRun::progressChanged, this,
            [this](double value) { ProgressBar1->setValue(value); });

    // StartTimer fires once after 100 ms. ImportWaitingTimer repeats every 300 ms to animate the
    // dots.
    StartTimer.setInterval(100);
    StartTimer.setSingleShot(true);
    connect(&StartTimer, &QTimer::timeout, this, &ImportExportFrm::StartTimer_Timer);
    ImportWaitingTimer.setInterval(300);
    connect(&ImportWaitingTimer, &QTimer::timeout, this, &ImportExportFrm::ImportWaitingTimer_Timer);

    m_waitText = QStringLiteral("Please wait, this may takes a few minutes");
    for (QLabel* line : StatusLBL)
        line->clear();
    // Mirroring runs after every line is placed, because it reflects the line's final geometry.
    if (BaseMod::RightToLeft)
        mirrorForRightToLeft();

    m_keys = new KeyDownRecord(this);
    m_keys->KeyUp = [this](int keyCode, int shift) { return onKeyUp(keyCode, shift); };
    // Pressing on the ground, the shadow strip or a status line moves the window.
    for (QWidget* handle :
         {static_cast<QWidget*>(ShadowBarImg), static_cast<QWidget*>(StatusLBL[0]), static_cast<QWidget*>(StatusLBL[1]),
          static_cast<QWidget*>(StatusLBL[2]), static_cast<QWidget*>(this)})
        handle->installEventFilter(this);

    // Subtracting the window's own centre from the owner's centre centres it on the owner. With no
    // owner the window keeps its default position.
    if (owner)
        move(owner->window()->frameGeometry().center() - rect().center());
}

ImportExportFrm::~ImportExportFrm() = default;

// The static is shared by every window in the process. An empty member makes StartTimer_Timer fall
// back to the built-in run.
ImportExportFrm::Runs& ImportExportFrm::runs() {
    static Runs installed;
    return installed;
}

void ImportExportFrm::mirrorForRightToLeft() {
    // Only the waiting line turns round; nothing else of the window is mirrored.
    QLabel* line = StatusLBL[0];
    line->setLayoutDirection(Qt::RightToLeft);
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The new left edge is width − x − w. For example, in a 410 px window a line at x 8 that is
    // 366 wide moves to 36.
    line->move(width() - line->x() - line->width(), line->y());
}

void ImportExportFrm::showRunLine(const QString& text) {
    // The line sizes itself to its text; a name too long for the room up to the minimise button is
    // shortened in its middle, so that its start and its file type both show. The tip has it whole.
    QLabel* line = StatusLBL[2];
    const QFontMetrics metrics(line->font());
    // The room ends 60 twips short of the minimise button.
    const int room = MinimizeCmd->x() - line->x() - ToPixelsX(60);
    const QString shown =
        metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideMiddle, room);
    line->setText(shown);
    line->setToolTip(text);
    // Two pixels of slack are added so the text is not clipped, and the width never goes past the
    // room.
    line->resize(qMin(room, metrics.horizontalAdvance(shown) + 2), line->height());
}

void ImportExportFrm::ShowParent() {
    hide();
    QWidget* owner = Parent ? Parent->window() : nullptr;
    // The owner is brought back only when it is enabled and visible. After unload Parent is null,
    // so only hide() runs.
    if (owner && owner->isEnabled() && owner->isVisible()) {
        if (owner->isMinimized())
            owner->showNormal();
        owner->activateWindow();
        owner->setFocus();
    }
}

void ImportExportFrm::Kill_Processing() {
    m_run->kill();
}

void ImportExportFrm::CancelCmd_Click() {
    Kill_Processing();
    CancelProcess = true;
}

void ImportExportFrm::MinimizeCmd_Click() {
    // The owned window goes with the main window; the run goes on.
    if (FormsModule::MainWindow)
        FormsModule::MainWindow->showMinimized();
    else if (Parent)
        Parent->window()->showMinimized();
}

void ImportExportFrm::ImportWaitingTimer_Timer() {
    // The counter cycles 1, 2, 3: the line shows one, two, then three dots, and when the counter
    // reaches 4 it resets to 1.
    if (m_waitCounter == 0 || m_waitCounter > 3)
        m_waitCounter = 1;
    StatusLBL[0]->setText(m_waitText + QString(m_waitCounter, QLatin1Char('.')));
    ++m_waitCounter;
}

void ImportExportFrm::setStatusText(int index, const QString& text) {
    // An index outside 0–2 is ignored.
    if (index >= 0 && index < 3)
        StatusLBL[index]->setText(text);
}

void ImportExportFrm::setStatusVisible(int index, bool visible) {
    if (index >= 0 && index < 3)
        StatusLBL[index]->setVisible(visible);
}

void ImportExportFrm::setProgressValue(int value) {
    ProgressBar1->setValue(value);
}

void ImportExportFrm::processMessages() {
    platform::DoEvents();
}

void ImportExportFrm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // m_activated lets only the first activation start the run, so a later minimise and restore
    // does not start it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated) {
        m_activated = true;
        StartTimer.start();
    }
}

void ImportExportFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window manager that never activates the window must not keep the run from starting.
    QTimer::singleShot(1000, this, [this] {
        if (!m_activated && isVisible()) {
            m_activated = true;
            StartTimer.start();
        }
    });
}

void ImportExportFrm::StartTimer_Timer() {
    StartTimer.stop();
    try {
        const Runs& installed = runs();
        // An unknown Mode runs nothing, and the window unloads at once.
        switch (Mode) {
        case ImportMode:
            if (installed.ImportSub)
                installed.ImportSub(*this);
            else
                ImportSub();
            break;
        case ExportMode:
            if (installed.ExportSub)
                installed.ExportSub(*this);
            else
                ExportSub();
            break;
        case MediaCheckMode:
            if (installed.CheckMedia)
                installed.CheckMedia(*this);
            else
                ImportExportCheckMediaMod::CheckDeletedMediaFilesSub(*this);
            break;
        default:
            break;
        }
    } catch (...) {
        // Exceptions are logged and swallowed, so unload is always reached.
        platform::LogCaught(lcPackages(), Q_FUNC_INFO);
        // Each run reports its own failures; the window goes in any case.
    }
    unload();
}

void ImportExportFrm::unload() {
    // m_unloading makes unload run only once. It also tells closeEvent and reject that closing is
    // now allowed.
    if (m_unloading)
        return;
    m_unloading = true;
    // The archive run is killed on every unload, including after an exception.
    m_run->kill();
    ImportWaitingTimer.stop();
    StartTimer.stop();
    // The main window comes to the front as the window goes.
    if (QWidget* main = FormsModule::MainWindow.data()) {
        main->raise();
        main->activateWindow();
    }
    // Clearing Parent makes a later ShowParent leave the owner alone.
    Parent = nullptr;
    // done() ends the exec in OpenImportExportFrm with Accepted, whatever the run's outcome.
    done(QDialog::Accepted);
}

void ImportExportFrm::reject() {
    // Before unloading, a reject such as the dialog's own Escape handling goes through close(),
    // which closeEvent turns into a cancel.
    if (m_unloading)
        QDialog::reject();
    else
        close();
}

void ImportExportFrm::closeEvent(QCloseEvent* event) {
    // A close request by the learner is never lost: it becomes a cancel, and the window goes when
    // the run has stopped.
    if (!m_unloading) {
        // The close is refused and turned into a cancel. The window goes only when
        // StartTimer_Timer reaches unload.
        event->ignore();
        CancelCmd_Click();
        return;
    }
    event->accept();
}

void ImportExportFrm::keyPressEvent(QKeyEvent* event) {
    // Escape acts at its release (onKeyUp), and only when it also went down here.
    if (event->key() == Qt::Key_Escape) {
        // Swallowing the press keeps QDialog from rejecting on it. Escape then acts only in
        // onKeyUp.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ImportExportFrm::onKeyUp(int keyCode, int shift) {
    if (keyCode != platform::Keys::VK_ESCAPE || !m_keys->releasedAlone(keyCode, shift))
        return false;
    // Returning true tells the key record that the release was handled.
    close();
    return true;
}

bool ImportExportFrm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets of this window get the drag handling. Everything else passes through untouched.
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            // The window system moves the window if startSystemMove succeeds. Otherwise
            // m_dragByHand makes MouseMove move the window by hand.
            m_dragByHand = !(windowHandle() && windowHandle()->startSystemMove());
            // The offset is the cursor's distance from the frame's top-left corner. For example, a
            // cursor at (500,300) with the frame at (400,250) gives (100,50); moving the cursor to
            // (600,320) then puts the window at (500,270).
            m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragByHand && (mouse->buttons() & Qt::LeftButton)) {
            move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Any button release ends a hand drag.
        m_dragByHand = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

namespace MathModule {

void OpenImportExportFrm(const QString& path, qint32 mode) {
    // The list is the main window's home while a package comes or goes.
    const qint32 mainMode = MainWindowModeSource::Mode();
    if (mainMode == 3 || mainMode == 1)
        PackageHooks::ShowCardSetList();
    QWidget* owner = FormsModule::MainWindow.data();
    ImportExportFrm* window = new ImportExportFrm(owner);
    window->Parent = owner;
    window->FilePath2Import = path;
    // Mode is stored as qint16, which StartTimer_Timer compares with ImportMode, ExportMode and
    // MediaCheckMode.
    window->Mode = qint16(mode);
    // exec blocks here until unload calls done().
    window->exec();
    // Unloaded: the window is gone, so that it no longer counts as loaded.
    delete window;
}

} // namespace MathModule
