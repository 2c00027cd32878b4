#include "editor/InsertRecordFileFrm.h"

#include "controls/DrawnControl.h"
#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "editor/EditorLog.h"
#include "editor/NewEditor.h"
#include "platform/Mp3Frames.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "platform/gui/PageWait.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QWindow>

using OleColor::RGB;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// A box of the window's own. The recorder's own end may close and delete the window while the box shows:
// a box on the stack would then be deleted with its parent and again as it goes out of scope.
QMessageBox::StandardButton ShowBox(QWidget* window, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons) {
    QPointer<QMessageBox> box = new QMessageBox(icon, QStringLiteral("Mnemora"), text, buttons, window);
    box->exec();
    if (!box)
        return QMessageBox::NoButton;
    const QMessageBox::StandardButton answer = box->standardButton(box->clickedButton());
    delete box;
    return answer;
}

QMessageBox::StandardButton AskYesNo(QWidget* window, const char* text) {
    return ShowBox(window, QMessageBox::Question, StringMod::Translate(QString::fromLatin1(text)),
                   QMessageBox::Yes | QMessageBox::No);
}

constexpr int InnerWidth = 2655; // twips
constexpr int InnerHeight = 1350;

const char* const MicrophonePicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">
<rect x="14" y="4" width="12" height="20" rx="6" fill="#e02424"/>
<path d="M9.5 18v1.5a10.5 10.5 0 0 0 21 0V18" fill="none" stroke="#b01818" stroke-width="2.5" stroke-linecap="round"/>
<path d="M20 30v5M14 36h12" stroke="#b01818" stroke-width="2.5" stroke-linecap="round"/></svg>)";

// The record face: a red disc.
const char* const RecordFace = R"(<svg xmlns="http://www.w3.org/2000/svg" width="35" height="34" viewBox="0 0 35 34">
<circle cx="17.5" cy="17" r="12" fill="#e02424"/></svg>)";

// The stop face: a blue square.
const char* const StopFace = R"(<svg xmlns="http://www.w3.org/2000/svg" width="35" height="35" viewBox="0 0 35 35">
<rect x="8" y="8" width="19" height="19" rx="2" fill="#1e6fd0"/></svg>)";

// Restart: a blue circular arrow.
const char* const RestartFace = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30" viewBox="0 0 30 30">
<path d="M23.5 15a8.5 8.5 0 1 1-2.9-6.4" fill="none" stroke="#1e6fd0" stroke-width="3" stroke-linecap="round"/>
<path d="M24.5 4.5v7h-7z" fill="#1e6fd0"/></svg>)";

// A face as a bitmap on the button's ground, from which the button can make its grey disabled face.
Picture FaceBitmap(const char* svg, const QSize& size) {
    QImage face(size, QImage::Format_RGB32);
    face.fill(QColor(240, 240, 240));
    QPainter p(&face);
    Picture::FromSvg(QByteArray(svg)).Render(p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return Picture::FromImage(face, Picture::Bitmap);
}

void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// The window manager draws the title in a bold font beside the window's icon and up to three buttons,
// with gaps around each: a window narrower than all that clips its title ("Rec... ng..."). It is made
// wide enough for its longest title and eight title-bar heights of frame, its controls moved to the
// middle and its top strip stretched.
void WidenForTitle(QWidget* window, const QString& longestTitle, QWidget* strip) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int needed = metrics.horizontalAdvance(longestTitle) + 8 * metrics.height();
    const int extra = needed - window->width();
    if (extra <= 0)
        return;
    for (QObject* child : window->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isWindow() && control != strip)
            control->move(control->x() + extra / 2, control->y());
    }
    window->setFixedSize(needed, window->height());
    strip->resize(needed, strip->height());
}

void StyleButton(cmd* button, const QString& name, const QString& tip) {
    button->setObjectName(name);
    button->setBorder(true);
    button->setBackColor(RGB(240, 240, 240));
    button->setBackBorderColor(RGB(240, 240, 240));
    button->setBorderNormalColor(RGB(224, 224, 224));
    button->setBorderHoverColor(RGB(0, 149, 204));
    button->setToolTip(StringMod::Translate(tip));
}

QPixmap ShadowLine() {
    QImage strip(1, 9, QImage::Format_RGB32);
    QPainter p(&strip);
    QLinearGradient shade(0, 0, 0, 9);
    shade.setColorAt(0, QColor(200, 200, 200));
    shade.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(strip.rect(), shade);
    p.end();
    return QPixmap::fromImage(strip);
}

// The recorder's last words on standard error, for the message that says why: its own summary when it
// gave one (the input library's chatter before it says little), else the last lines.
QString LastLines(const QByteArray& output) {
    QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    for (qsizetype i = lines.size() - 1; i > 0; --i) {
        if (lines.at(i).startsWith(QLatin1String("Mnra_fmedia:"))) {
            lines = lines.mid(i);
            break;
        }
    }
    while (lines.size() > 6)
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

InsertRecordFileFrm::InsertRecordFileFrm(QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), Parent(parent) {
    setObjectName(QStringLiteral("InsertRecordFileFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A tool window stays out of the task bar; customized, so that no minimise or maximise button shows.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ToPixelsX(InnerWidth), ToPixelsY(InnerHeight));
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(ground);

    auto* shadow = new QLabel(this);
    shadow->setObjectName(QStringLiteral("ShadowBarImg"));
    shadow->setPixmap(ShadowLine());
    shadow->setScaledContents(true);
    Place(shadow, 0, 0, InnerWidth, 135);
    ShadowBarImg = shadow;

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Place(Image1, 60, 60, 600, 600);
    Image1->setPixmap(QPixmap::fromImage(Picture::FromSvg(QByteArray(MicrophonePicture)).toImage(Image1->size())));
    Image1->installEventFilter(this);

    RecordingDurationLBL = new QLabel(QStringLiteral("00:00:00"), this);
    RecordingDurationLBL->setObjectName(QStringLiteral("RecordingDurationLBL"));
    RecordingDurationLBL->setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 15.75));
    Place(RecordingDurationLBL, 840, 180, 1515, 375);
    RecordingDurationLBL->hide();
    RecordingDurationLBL->installEventFilter(this);

    RecordCmd = new cmd(this);
    StyleButton(RecordCmd, QStringLiteral("RecordCmd"), QStringLiteral("Record"));
    Place(RecordCmd, 570, 720, 585, 585);
    setRecordFace(false);
    RecordCmd->setEnabled(false);

    RestartCmd = new cmd(this);
    StyleButton(RestartCmd, QStringLiteral("RestartCmd"), QStringLiteral("Reset"));
    Place(RestartCmd, 1470, 720, 585, 585);
    RestartCmd->setPictureNormal(Picture::FromSvg(QByteArray(RestartFace)));

    ToReceiveFocusPicMustBeVisible = new QWidget(this);
    ToReceiveFocusPicMustBeVisible->setObjectName(QStringLiteral("ToReceiveFocusPicMustBeVisible"));
    ToReceiveFocusPicMustBeVisible->setFocusPolicy(Qt::StrongFocus);
    Place(ToReceiveFocusPicMustBeVisible, 0, 960, 600, 360);
    ToReceiveFocusPicMustBeVisible->lower();

    RecordingTimer.setInterval(1000);
    connect(&RecordingTimer, &QTimer::timeout, this, &InsertRecordFileFrm::RecordingTimer_Timer);
    connect(RecordCmd, &cmd::Click, this, &InsertRecordFileFrm::RecordCmd_Click);
    connect(RestartCmd, &cmd::Click, this, &InsertRecordFileFrm::RestartCmd_Click);

    Keys = new KeyDownRecord(this);
    Keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };

    WidenForTitle(this, StringMod::Translate(QStringLiteral("Recording...")), ShadowBarImg);

    // Form_Load
    setCaptionW(StringMod::Translate(QStringLiteral("Record")));
    RecordingStarted = false;
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

InsertRecordFileFrm::~InsertRecordFileFrm() {
    // Dropped without a close (its owner went): the recorder ends with it, and a start-up later
    // deletes the unfinished file that Settings\lastRecord names.
    if (Recorder) {
        Recorder->disconnect(this);
        Recorder->kill();
        Recorder->waitForFinished(3000);
    }
    if (FormsModule::RecordingDialog == this) {
        FormsModule::RecordingDialogOpen = false;
        FormsModule::RecordingDialog = nullptr;
        FormsModule::RecordingDialogParent = nullptr;
        FormsModule::RecordFileName.clear();
    }
}

QWidget* InsertRecordFileFrm::Open(QWidget* parentForm, const QString& fileName, const QString& path) {
    auto* dialog = new InsertRecordFileFrm(parentForm);
    dialog->RecordFileName = fileName;
    dialog->RecordFilePath = path;
    dialog->Start_Recording();
    dialog->show();
    return dialog;
}

void InsertRecordFileFrm::setRecordFace(bool stopFace) {
    // The disabled face is made anew from the new picture.
    RecordCmd->setPictureDisabled(Picture());
    RecordCmd->setPictureNormal(stopFace ? FaceBitmap(StopFace, QSize(35, 35)) : FaceBitmap(RecordFace, QSize(35, 34)));
}

void InsertRecordFileFrm::Start_Recording() {
    setCaptionW(StringMod::Translate(QStringLiteral("Recording...")));
    RecordingDurationLBL->hide();
    RecordCmd->setEnabled(false);
    ElapsedSeconds = 0;
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("lastRecord"), RecordFilePath);

    const int run = ++m_run;
    m_said.clear();
    m_sound.invalidate();
    m_recordedMs = 0;
    Recorder = new QProcess(this);
    Recorder->setProgram(BaseMod::AppFolder + QStringLiteral("Mnra_fmedia"));
    // One argument each: the path reaches the recorder as it is, blanks and all.
    Recorder->setArguments({QStringLiteral("--record"), QStringLiteral("--overwrite"), QStringLiteral("--rate=48000"),
                            QStringLiteral("--out=") + RecordFilePath});
    Recorder->setWorkingDirectory(BaseMod::AppFolder);
    connect(Recorder, &QProcess::readyReadStandardOutput, this, [this, run] { recorderSaid(run); });
    // Reported after the opener has shown the dialog, never from inside the start.
    connect(
        Recorder, &QProcess::finished, this, [this, run] { recorderEnded(run); }, Qt::QueuedConnection);
    connect(
        Recorder, &QProcess::errorOccurred, this,
        [this, run](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                recorderEnded(run);
        },
        Qt::QueuedConnection);
    Recorder->start();
    // The seconds count from the recorder's first sound on (recorderSaid): a loaded machine may take
    // seconds to start it, and the learner must not speak into seconds that nobody records.
    RecordingTimer.stop();
}

void InsertRecordFileFrm::recorderSaid(int run) {
    if (run != m_run || !Recorder)
        return;
    m_said += Recorder->readAllStandardOutput();
    if (!m_sound.isValid() && m_said.contains("Mnra_fmedia: recording\n")) {
        m_sound.start();
        RecordingTimer.start();
    }
}

void InsertRecordFileFrm::recorderEnded(int run) {
    // Only the current run counts, and only when nobody asked it to stop.
    if (run != m_run || m_busy || !Recorder)
        return;
    if (Recorder->error() == QProcess::FailedToStart) {
        logDecision(QStringLiteral("not started"));
        recorderFailed(StringMod::Translate(QStringLiteral("The recorder program could not be started:")) +
                       QLatin1Char(' ') + Recorder->errorString());
        return;
    }
    // Stopped from outside (a signal, its input closed): a file it finished with the sound is kept.
    m_recordedMs = SoundMs();
    const QByteArray errors = Recorder->readAllStandardError();
    const bool failed = Recorder->exitStatus() != QProcess::NormalExit || Recorder->exitCode() != 0;
    Recorder->deleteLater();
    Recorder = nullptr;
    RecordingFinished = true;
    conclude(errors, failed);
}

QString InsertRecordFileFrm::unkeptReason(const QByteArray& errors) const {
    double seconds = 0;
    std::string unreadable;
    if (!QFileInfo(RecordFilePath).isFile() ||
        !mp3frames::AudioSeconds(QFile::encodeName(RecordFilePath).toStdString(), seconds, unreadable) ||
        seconds <= 0) {
        // The recorder's own reason when it gave one.
        const QString reason = LastLines(errors);
        return reason.isEmpty() ? StringMod::Translate(QStringLiteral("The recorder wrote no audio.")) : reason;
    }
    // The input hands over its last moments with some delay; a file shorter than that lost part of what the
    // learner said.
    const double recorded = m_recordedMs / 1000.0;
    if (seconds < recorded - qMax(1.5, recorded * 0.15))
        return StringMod::Translate(QStringLiteral("The file holds %1 s of sound of the %2 s recorded."))
            .arg(seconds, 0, 'f', 1)
            .arg(recorded, 0, 'f', 1);
    return QString();
}

QString InsertRecordFileFrm::verdict(const QByteArray& errors, bool failed) const {
    // A termination signal of the whole session reaches the recorder's ffmpeg too, which then ends with a
    // failure after finishing the file: at the program's end the frames alone decide.
    failed = failed && !FormsModule::ProgramEnding;
    QString reason = failed ? LastLines(errors) : unkeptReason(errors);
    if (failed && reason.isEmpty())
        reason = StringMod::Translate(QStringLiteral("The recorder program ended unexpectedly."));
    logDecision(reason);
    return reason;
}

void InsertRecordFileFrm::logDecision(const QString& reason) const {
    // What the rule looked at, so that a recording missed by someone can be told from one never made.
    double seconds = -1;
    std::string unreadable;
    const QFileInfo file(RecordFilePath);
    if (file.isFile() && !mp3frames::AudioSeconds(QFile::encodeName(RecordFilePath).toStdString(), seconds, unreadable))
        seconds = -1;
    QString line =
        QStringLiteral("recording %1: counted %2 s, frames %3, file %4 bytes")
            .arg(reason.isEmpty() ? QStringLiteral("kept") : QStringLiteral("dropped"))
            .arg(m_recordedMs / 1000.0, 0, 'f', 2)
            .arg(seconds < 0 ? QStringLiteral("none") : QString::number(seconds, 'f', 2) + QStringLiteral(" s"))
            .arg(file.isFile() ? file.size() : 0);
    if (!reason.isEmpty())
        line += QStringLiteral(", reason: ") + QString(reason).replace(QLatin1Char('\n'), QLatin1String(" / "));
    if (FormsModule::ProgramEnding)
        line += QStringLiteral(", program ending");
    qCDebug(lcEditor).noquote() << line;
}

void InsertRecordFileFrm::conclude(const QByteArray& errors, bool failed) {
    RecordingTimer.stop();
    setRecordFace(false);
    const QString reason = verdict(errors, failed);
    if (!reason.isEmpty()) {
        recorderFailed(reason);
        return;
    }
    unload();
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("lastRecord"), QString());
}

void InsertRecordFileFrm::recorderFailed(const QString& reason) {
    m_busy = true;
    RecordingTimer.stop();
    if (Recorder) {
        Recorder->disconnect(this);
        if (Recorder->state() != QProcess::NotRunning) {
            Recorder->kill();
            Recorder->waitForFinished(3000);
        }
        Recorder->deleteLater();
        Recorder = nullptr;
    }
    dropRecording();
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("lastRecord"), QString());
    if (!FormsModule::ProgramEnding) {
        QPointer<InsertRecordFileFrm> self(this);
        ShowBox(this, QMessageBox::Warning,
                StringMod::Translate(QStringLiteral("The recording could not be made.")) + QStringLiteral("\n\n") +
                    reason,
                QMessageBox::Ok);
        if (!self)
            return;
    }
    RecordingFinished = true;
    unload();
}

void InsertRecordFileFrm::RecordingTimer_Timer() {
    RecordingStarted = true;
    ++ElapsedSeconds;
    RecordingDurationLBL->setText(StringMod::SecondsToClock(ElapsedSeconds));
    if (!RecordCmd->Enabled() && ElapsedSeconds >= 1) {
        setRecordFace(true);
        RecordingDurationLBL->setVisible(true);
        RecordCmd->setEnabled(true);
    }
}

void InsertRecordFileFrm::RecordCmd_Click() {
    if (m_busy)
        return;
    if (RecordingStarted)
        StopRecording();
    else
        Start_Recording();
}

InsertRecordFileFrm::Stopped InsertRecordFileFrm::StopCmd() {
    if (!Recorder)
        return {};
    QProcess* recorder = Recorder;
    Recorder = nullptr;
    recorder->disconnect(this);
    bool killed = false;
    if (recorder->state() != QProcess::NotRunning) {
        recorder->write("s\n");
        // The learner's clicks wait for the recorder to end; the dialog (and the recorder, its child)
        // may still go meanwhile.
        const QPointer<QProcess> alive(recorder);
        QEventLoop wait;
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
        connect(recorder, &QProcess::finished, &wait, &QEventLoop::quit);
        bound.start(StopWaitMs);
        if (recorder->state() != QProcess::NotRunning)
            platform::PageWait::run(wait, this);
        if (!alive)
            return {};
        if (recorder->state() != QProcess::NotRunning) {
            // A recorder that does not stop must not hang the dialog; what it wrote is judged as it is.
            recorder->kill();
            recorder->waitForFinished(3000);
            killed = true;
        }
    }
    Stopped stopped;
    stopped.errors = recorder->readAllStandardError();
    stopped.failed = !killed && (recorder->exitStatus() != QProcess::NormalExit || recorder->exitCode() != 0);
    recorder->deleteLater();
    return stopped;
}

void InsertRecordFileFrm::StopRecording() {
    if (m_busy)
        return;
    RecordingFinished = true;
    // Up to the learner's stop, which may reach the recorder later.
    m_recordedMs = SoundMs();
    Stopped stopped;
    {
        m_busy = true;
        const auto done = qScopeGuard([this] { m_busy = false; });
        stopped = StopCmd();
    }
    conclude(stopped.errors, stopped.failed);
}

void InsertRecordFileFrm::RestartCmd_Click() {
    if (m_busy)
        return;
    QPointer<InsertRecordFileFrm> self(this);
    const auto answer = AskYesNo(this, "Are you sure you want to restart recording?");
    // The recording may have ended on its own meanwhile, and the window with it.
    if (!self || answer != QMessageBox::Yes || m_busy || RecordingFinished)
        return;
    {
        m_busy = true;
        const auto done = qScopeGuard([this] { m_busy = false; });
        StopCmd();
    }
    setRecordFace(false);
    Start_Recording();
}

bool InsertRecordFileFrm::Form_KeyUp(int keyCode, int shift) {
    return Keys->enterOrEscape(keyCode, shift, nullptr, [this] { close(); });
}

void InsertRecordFileFrm::keyPressEvent(QKeyEvent* event) {
    // Escape acts at its release (Form_KeyUp), never through the dialog's own reject.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

void InsertRecordFileFrm::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        event->ignore();
        return;
    }
    if (!RecordingFinished && !FormsModule::ProgramEnding) {
        QPointer<InsertRecordFileFrm> self(this);
        const auto answer = AskYesNo(this, "Are you sure you want to cancel recording?");
        if (!self)
            return;
        if (m_busy) {
            event->ignore();
            return;
        }
        // Meanwhile the recording may have been kept or dropped, by its own end or by the program's end
        // (which closes the question unanswered): the close then goes through.
        if (!RecordingFinished) {
            if (answer != QMessageBox::Yes && !FormsModule::ProgramEnding) {
                event->ignore();
                return;
            }
            if (!FormsModule::ProgramEnding) {
                {
                    m_busy = true;
                    const auto done = qScopeGuard([this] { m_busy = false; });
                    StopCmd();
                }
                dropRecording();
            }
        }
    }
    if (!RecordingFinished && FormsModule::ProgramEnding)
        endWithProgram();
    forget();
    QDialog::closeEvent(event);
}

void InsertRecordFileFrm::forget() {
    RecordingTimer.stop();
    FormsModule::RecordingDialogOpen = false;
    FormsModule::RecordingDialog = nullptr;
    FormsModule::RecordingDialogParent = nullptr;
    FormsModule::RecordFileName.clear();
    Parent.clear();
}

void InsertRecordFileFrm::CloseForProgramEnd() {
    QPointer<InsertRecordFileFrm> window = qobject_cast<InsertRecordFileFrm*>(FormsModule::RecordingDialog.data());
    if (!window)
        return;
    window->close();
    // A close already under way (the learner's, at its question) does not run the window's close again
    // (its window may still go from the screen): the end decides here, before the windows under it save
    // their cards, and the question returns to a decided recording. Within a stop's wait the stop's own
    // path closes the window.
    if (!window || window->RecordingFinished || window->m_busy)
        return;
    window->endWithProgram();
    if (!window)
        return;
    window->forget();
    window->hide();
}

void InsertRecordFileFrm::unload() {
    RecordingFinished = true;
    m_busy = false;
    close();
}

void InsertRecordFileFrm::endWithProgram() {
    RecordingFinished = true;
    RecordingTimer.stop();
    m_recordedMs = SoundMs();
    Stopped stopped;
    {
        m_busy = true;
        const auto done = qScopeGuard([this] { m_busy = false; });
        stopped = StopCmd();
    }
    if (!verdict(stopped.errors, stopped.failed).isEmpty())
        dropRecording();
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("lastRecord"), QString());
}

void InsertRecordFileFrm::dropRecording() {
    // Undone as a cancel, so that no saved card keeps a marker that points at nothing.
    FileHandlingMod::SafeDeleteFile(RecordFilePath);
    removeMarker();
}

void InsertRecordFileFrm::removeMarker() {
    QWidget* host = Parent.data();
    if (!host)
        return;
    // The host's editor: the study screen's inside the main window, the window's own elsewhere.
    NewEditor* editor = host->findChild<NewEditor*>(QStringLiteral("NewEditor1"));
    if (!editor)
        editor = host->findChild<NewEditor*>();
    if (editor)
        editor->CancelRecording(RecordFileName);
}

void InsertRecordFileFrm::mousePressEvent(QMouseEvent* event) {
    if (!FixedDialog::DragByBody(this, event))
        QDialog::mousePressEvent(event);
}

bool InsertRecordFileFrm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Image1 || watched == RecordingDurationLBL) && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (QWindow* handle = windowHandle())
            handle->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
