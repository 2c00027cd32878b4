/*
 * Drives one update run from a window. Once the window is first shown, a timer either starts a
 * download of the archive through NetGrab, with a retry control after a failure, or goes straight
 * to checking an archive already in the program folder. PrepareUpdate lists the archive with the
 * archive tool, checks it, unpacks it into a staging folder and then calls a continuation:
 * HandOver after a fresh download, WaitForMainProgram for an archive that was waiting. Both paths
 * end in ApplyUpdates, which journals and installs the staged files and starts the main program
 * again. Failures go through UpdateFailed and a close through GiveUp; the applying flag holds
 * closes off during work, and m_ended, set once by End, makes each wait return early.
 */
#include "updater/UpdaterFrm.h"

#include "langtools/netgrab/NetGrab.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Processes.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "platform/UpdateInstall.h"
#include "platform/UpdateOffer.h"
#include "platform/WindowEndpoint.h"
#include "store/FileHandlingMod.h"
#include "updater/UpdatePassword.h"
#include "updater/UpdaterProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QThread>

namespace UpdateInstall = platform::UpdateInstall;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

const QString kTitle = QStringLiteral("Mnemora Updater");
// 500 * 1024 * 1024 = 524,288,000 bytes, handed to NetGrab as its size limit.
constexpr qint64 kDownloadLimit = 500LL * 1024 * 1024;

// These function-local statics are shared by every UpdaterFrm and start empty. While empty,
// Message shows a real box and End quits the application.
UpdaterFrm::MessageRoutine& messageRoutine() {
    static UpdaterFrm::MessageRoutine routine;
    return routine;
}

UpdaterFrm::EndRoutine& endRoutine() {
    static UpdaterFrm::EndRoutine routine;
    return routine;
}

// Geometry is given in twips, like every layout number below, and each value is converted with its
// own axis's routine.
void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// The second family is a fallback for systems without the first.
QFont tahoma(double points, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

void UpdaterFrm::SetMessageRoutine(MessageRoutine routine) {
    messageRoutine() = std::move(routine);
}

void UpdaterFrm::SetEndRoutine(EndRoutine routine) {
    endRoutine() = std::move(routine);
}

// The archive path and the main program's path are made by plain concatenation, so programFolder
// must already end with a path separator.
UpdaterFrm::UpdaterFrm(const QString& programFolder, const QString& argument, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_programFolder(programFolder), m_argument(argument), m_archive(programFolder + QStringLiteral("updates.7z")) {
    setWindowTitle(QStringLiteral("Update Mnemora "));
    // 7305 by 1485 twips, converted to pixels and fixed, so the window cannot be resized.
    setFixedSize(ToPixelsX(7305), ToPixelsY(1485));
    QPalette back = palette();
    back.setColor(QPalette::Window, QColor(240, 240, 240));
    back.setColor(QPalette::Button, QColor(240, 240, 240));
    setPalette(back);
    setAutoFillBackground(true);
    // When the icon cannot be loaded, the window keeps its default icon and Image1 stays empty.
    const QString iconPath = platform::Resources::Path(QStringLiteral("AAA"), QStringLiteral("ICON"));
    const QPixmap icon(iconPath);
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));

    Image1 = new QLabel(this);
    place(Image1, 90, 180, 1200, 1200);
    Image1->setAlignment(Qt::AlignCenter);
    if (!icon.isNull())
        Image1->setPixmap(icon.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    statusLBL = new QLabel(QStringLiteral("Downloading updates..."), this);
    place(statusLBL, 1440, 180, 4095, 420);
    statusLBL->setFont(tahoma(12, true));

    ProgressBar1 = new UpdaterProgressBar(this);
    place(ProgressBar1, 1440, 960, 5685, 360);

    // This panel holds the retry icon and its label. It is shown only after a failed download, and
    // clicks on either child reach Retry_Click through eventFilter.
    Picture1 = new QWidget(this);
    place(Picture1, 5700, 480, 1395, 375);
    Picture1->setAutoFillBackground(true);
    Picture1->setPalette(back);
    ReloadCMD = new QLabel(Picture1);
    place(ReloadCMD, 0, 0, 375, 375);
    ReloadCMD->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(ReloadCMD->size()));
    ReloadCMD->setCursor(Qt::PointingHandCursor);
    RetryLBL = new QLabel(QStringLiteral("Retry"), Picture1);
    place(RetryLBL, 300, 0, 1095, 375);
    RetryLBL->setAlignment(Qt::AlignCenter);
    RetryLBL->setFont(tahoma(15.75, false));
    RetryLBL->setCursor(Qt::PointingHandCursor);
    ReloadCMD->installEventFilter(this);
    RetryLBL->installEventFilter(this);
    Picture1->hide();

    // NetGrab1 is parented to the window, so it is deleted along with it.
    NetGrab1 = new NetGrab(this);
    NetGrab1->setSizeLimit(kDownloadLimit);
    connect(NetGrab1, &NetGrab::DownloadProgress, this, &UpdaterFrm::NetGrab1_DownloadProgress);
    connect(NetGrab1, &NetGrab::DownloadComplete, this, &UpdaterFrm::NetGrab1_DownloadComplete);
    connect(NetGrab1, &NetGrab::DownloadFailed, this, &UpdaterFrm::NetGrab1_DownloadFailed);

    // Single shot, started by the first showEvent, so the work begins 100 ms after the window is
    // on screen and the event loop is running.
    AfterShowActionTimer.setInterval(100);
    AfterShowActionTimer.setSingleShot(true);
    connect(&AfterShowActionTimer, &QTimer::timeout, this, &UpdaterFrm::AfterShowActionTimer_Timer);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

UpdaterFrm::~UpdaterFrm() = default;

// The activated flag makes only the first show start the timer, so showing the window again, for
// example after it is restored, does not run the update twice.
void UpdaterFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (activated)
        return;
    activated = true;
    AfterShowActionTimer.start();
}

// A left-button release on the icon or the label counts as a click; the event is consumed so it
// goes no further.
bool UpdaterFrm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == ReloadCMD || watched == RetryLBL) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Retry_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UpdaterFrm::setStatus(const QString& text) {
    statusLBL->setText(text);
}

// An installed routine also receives kTitle. Without one, the box is parented to the window only
// while the window is visible, so after End hides it the box stands alone.
QMessageBox::StandardButton UpdaterFrm::Message(QMessageBox::Icon icon, const QString& text,
                                                QMessageBox::StandardButtons buttons) {
    if (messageRoutine())
        return messageRoutine()(icon, text, kTitle, buttons);
    QMessageBox box(icon, kTitle, text, buttons, isVisible() ? this : nullptr);
    return QMessageBox::StandardButton(box.exec());
}

// m_ended is set first, so a second call does nothing, closeEvent accepts from then on, and every
// WaitUntil loop stops.
void UpdaterFrm::End() {
    if (m_ended)
        return;
    m_ended = true;
    AfterShowActionTimer.stop();
    hide();
    if (endRoutine())
        endRoutine()();
    else
        QCoreApplication::exit(0);
}

// done() is tested before the clock, so a condition that already holds returns true even with a
// limit of 0. Each round runs events for up to 50 ms and then sleeps 20 ms. An event handled
// meanwhile may call End, for example through closeEvent and GiveUp; the loop then returns false.
bool UpdaterFrm::WaitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!m_ended) {
        if (done())
            return true;
        if (clock.elapsed() >= limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return false;
}

// The main program counts as running while its executable file is reported as in use.
bool UpdaterFrm::MainProgramRuns() const {
    return FileHandlingMod::CheckFileInUse(m_programFolder + QStringLiteral("Mnemora"));
}

void UpdaterFrm::StartMainProgram() {
    QProcess::startDetached(m_programFolder + QStringLiteral("Mnemora"), {}, m_programFolder);
}

// Without an archive, the argument is either the marker for an update that is gone, in which case
// the main program is started again, or the address to download from. With an archive already
// present, the main program is expected to end by itself, so it is waited for rather than asked to
// close.
void UpdaterFrm::AfterShowActionTimer_Timer() {
    AfterShowActionTimer.stop();
    if (!QFile::exists(m_archive)) {
        // The main program ended itself for an update that is no longer there: it comes back.
        if (m_argument == QLatin1String(ArbitraryUpdatesLink)) {
            StartMainProgram();
            End();
            return;
        }
        NetGrab1->DownloadStart(m_argument, NetGrab::ReadFromServer);
        return;
    }
    ProgressBar1->setValue(100);
    PrepareUpdate([this] { WaitForMainProgram(); });
}

// With size 200 and nBytes 50, the bar shows 100 - 150/200*100 = 25.
void UpdaterFrm::NetGrab1_DownloadProgress(qint64 nBytes) {
    const qint64 size = NetGrab1->sizeBytes;
    // With no known size the bar cannot tell how far it is.
    ProgressBar1->setValue(size > 0 ? 100.0 - double(size - nBytes) / double(size) * 100.0 : 0.0);
    setStatus(QStringLiteral("Downloading updates..."));
}

// applying is false while the saved file is waited for, so a close during that wait takes
// closeEvent's give-up path.
void UpdaterFrm::NetGrab1_DownloadComplete(qint64) {
    applying = false;
    if (!NetGrab1->SaveAs(m_archive)) {
        UpdateFailed(QStringLiteral("The downloaded update could not be saved in the program folder."));
        return;
    }
    // The wait lasts up to archiveFreeWaitMs, 10 s by default. If the updater already ended during
    // the wait, no second failure is reported.
    if (!WaitUntil([this] { return !FileHandlingMod::CheckFileInUse(m_archive); }, archiveFreeWaitMs)) {
        if (!m_ended)
            UpdateFailed(QStringLiteral("The downloaded update stayed in use."));
        return;
    }
    AfterCompletedDownload();
}

void UpdaterFrm::AfterCompletedDownload() {
    ProgressBar1->setValue(100);
    setStatus(QStringLiteral("Finished"));
    // Checked and unpacked before the main program is disturbed: a bad archive never stops it.
    PrepareUpdate([this] { HandOver(); });
}

// The main window's endpoint name is read from the settings. When the close request is delivered,
// the updater ends without installing. When the name is invalid or the send fails, the processes
// are killed and their exit is awaited for up to mainProgramWaitMs, 30 s by default. When no main
// program runs, the files are installed at once.
void UpdaterFrm::HandOver() {
    if (MainProgramRuns()) {
        const QString endpoint = platform::GetSetting(QStringLiteral("HWNDS"), QStringLiteral("CCIT"));
        if (platform::Endpoints::IsValidName(endpoint) &&
            platform::Endpoints::Send(endpoint,
                                      platform::EndpointFrame::setText(QStringLiteral("CLOSETOAPPLYUPDATES")))) {
            // The archive waits for the main program's next start, which calls the updater back.
            UpdateInstall::RemoveUnjournalled(m_programFolder);
            applying = false;
            End();
            return;
        }
        // No main window to ask: the processes that run the program folder's Mnemora are ended.
        platform::KillProcessesRunning(m_programFolder + QStringLiteral("Mnemora"));
        if (!WaitUntil([this] { return !MainProgramRuns(); }, mainProgramWaitMs)) {
            if (!m_ended)
                UpdateFailed(QStringLiteral("Mnemora could not be ended."));
            return;
        }
    }
    ApplyUpdates();
}

// Used when the archive was already waiting at start.
void UpdaterFrm::WaitForMainProgram() {
    // The main program ends itself when it hands a waiting archive over.
    if (!WaitUntil([this] { return !MainProgramRuns(); }, mainProgramWaitMs)) {
        if (!m_ended)
            UpdateFailed(QStringLiteral("Mnemora did not end."));
        return;
    }
    ApplyUpdates();
}

// The steps run in this order: list, check the entries against free space and then against names,
// make a fresh staging folder, unpack while the size is watched, check the exit code, check the
// staged tree and main program, then call next. Each blocking step is followed by a test of
// m_ended, so an updater that already ended neither reports a failure nor goes on.
void UpdaterFrm::PrepareUpdate(std::function<void()> next) {
    QThread::msleep(100);
    setStatus(QStringLiteral("Applying updates..."));
    applying = true;
    // A missing archive ends the updater quietly; the main program is not started.
    if (!QFile::exists(m_archive)) {
        applying = false;
        End();
        return;
    }
    const QString tool = m_programFolder + platform::ArchiveToolName();
    const QString password = UpdaterFrmMod::Updates7ZPassword();
    const platform::ArchiveListing listing = platform::ListArchive(tool, m_archive, password);
    if (m_ended)
        return;
    if (!listing.ok) {
        // The tool's own words (paths, "Is not archive") tell a learner nothing.
        UpdateFailed(QStringLiteral("The downloaded file is not an update of Mnemora, or it is damaged."));
        return;
    }
    const QStorageInfo disk(m_programFolder);
    // Free space is passed as -1 when the disk cannot be queried. The name check runs only when
    // the entry check returned no reason.
    QString reason = platform::CheckListedEntries(listing.entries, disk.isValid() ? disk.bytesAvailable() : -1);
    if (reason.isEmpty())
        reason = UpdateInstall::CheckNames(listing.entries);
    if (!reason.isEmpty()) {
        UpdateFailed(reason);
        return;
    }
    // The staging folder is removed first, so files from an earlier run do not mix into this
    // archive's tree.
    const QString staging = UpdateInstall::StagingFolder(m_programFolder);
    platform::RemoveStagingFolder(staging);
    if (!QDir().mkpath(staging)) {
        UpdateFailed(QStringLiteral("No folder for unpacking the update can be made in the program folder."));
        return;
    }
    const qint64 listedBytes = platform::ListedBytes(listing.entries);
    bool overgrown = false;
    platform::ArchiveRun run;
    // The lambda captures local variables by reference, so it is cleared as soon as the wait
    // returns. With 1,000,000 listed bytes, a staging folder holding 1,000,001 bytes sets
    // overgrown.
    run.tickCheck = [&] {
        overgrown = platform::StagedBytes(staging) > listedBytes;
        return !overgrown;
    };
    connect(&run, &platform::ArchiveRun::progressChanged, this,
            [this](double value) { ProgressBar1->setValue(value); });
    // Names and the password reach the tool as arguments; the working folder is the program folder.
    const QStringList arguments{
        QStringLiteral("x"),  QStringLiteral("-bsp1"),       m_archive, QStringLiteral("-p") + password,
        QStringLiteral("-y"), QStringLiteral("-o") + staging};
    // The tool's switches: x extracts with full paths, -bsp1 sends progress to standard output, -y
    // answers yes to every prompt, and -o makes staging the output folder.
    if (!run.start(tool, arguments, m_programFolder)) {
        UpdateFailed(run.error());
        return;
    }
    // The wait is given m_ended as its stop condition, so a close that ended the updater stops it.
    const bool ended = run.wait([this] { return m_ended; });
    run.tickCheck = nullptr;
    if (m_ended)
        return;
    // Staged bytes are measured once more after the run, in case growth came after the last tick.
    if (!ended || overgrown || platform::StagedBytes(staging) > listedBytes) {
        UpdateFailed(QStringLiteral("The update grew past its listed size while it was unpacked."));
        return;
    }
    // The exit code is tested only after the size checks, so an archive that overgrew is reported
    // as such.
    if (run.exitCode() != 0) {
        UpdateFailed(QStringLiteral("The update could not be unpacked: it is damaged, or not an update of Mnemora."));
        return;
    }
    UpdateInstall::RemoveToolFiles(m_programFolder);
    reason = platform::CheckStagedTree(staging, listing.entries);
    // An update must bring a main program that runs: after it, nothing could start the old one again.
    if (reason.isEmpty())
        reason = UpdateInstall::CheckMainProgram(staging);
    if (m_ended)
        return;
    if (!reason.isEmpty()) {
        UpdateFailed(reason);
        return;
    }
    ProgressBar1->setValue(100);
    next();
}

// Every file under staging is collected, hidden and system files included, as a path relative to
// staging. If writing the journal or installing fails, UpdateFailed runs and the main program is
// not started from here.
void UpdaterFrm::ApplyUpdates() {
    setStatus(QStringLiteral("Applying updates..."));
    applying = true;
    // The staged files were checked; the journal names them before the first one moves.
    const QString staging = UpdateInstall::StagingFolder(m_programFolder);
    QStringList files;
    QDirIterator it(staging, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(staging).relativeFilePath(it.next()));
    // Sorting gives the journal a fixed order, whatever order the directory walk used.
    files.sort();
    QString reason = UpdateInstall::WriteJournal(m_programFolder, files);
    if (reason.isEmpty())
        reason = UpdateInstall::Install(m_programFolder);
    if (!reason.isEmpty()) {
        UpdateFailed(reason);
        return;
    }
    UpdateInstall::Cleanup(m_programFolder);
    applying = false;
    StartMainProgram();
    End();
}

// The window is restored from minimized so the message is seen. The main program is brought back
// only after the learner has answered the box.
void UpdaterFrm::UpdateFailed(const QString& reason) {
    // The archive goes too, so that no start of the main program hands the same one over again.
    UpdateInstall::Abandon(m_programFolder);
    platform::UpdateOffer::NoteNotInstalled();
    applying = false;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    Message(QMessageBox::Critical, QStringLiteral("Updating failed! ") + reason + QStringLiteral("\n\n") +
                                       QStringLiteral("Mnemora goes on with the version you have. You can try the "
                                                      "update again with \"Check For Updates\" in the File menu."));
    BringBackMainProgram();
    End();
}

// Any running download is cancelled first, so NetGrab sends no further signals into an updater
// that is ending.
void UpdaterFrm::GiveUp() {
    NetGrab1->DownloadCancel();
    UpdateInstall::Abandon(m_programFolder);
    platform::UpdateOffer::NoteNotInstalled();
    BringBackMainProgram();
    End();
}

// When the main window's endpoint is still a window, nothing is started. Otherwise a main program
// on its way out is given up to mainProgramWaitMs to go, and one still running after that is not
// started a second time.
void UpdaterFrm::BringBackMainProgram() {
    // A main window still open (an update check of the File menu) goes on by itself.
    const QString endpoint = platform::GetSetting(QStringLiteral("HWNDS"), QStringLiteral("CCIT"));
    if (platform::Endpoints::IsValidName(endpoint) && platform::Endpoints::IsWindow(endpoint))
        return;
    // A main program that ended itself for this update may still be on its way out.
    const bool wasApplying = applying;
    // With applying set, a close during this wait only shows "Please wait..." and cannot start a
    // second GiveUp.
    applying = true; // no close while waiting
    WaitUntil([this] { return !MainProgramRuns(); }, mainProgramWaitMs);
    applying = wasApplying;
    if (!MainProgramRuns())
        StartMainProgram();
}

// The bar is set to 0 and applying to false, so closing now gives up without asking, and the retry
// panel becomes visible.
void UpdaterFrm::NetGrab1_DownloadFailed(qint32, const QString&) {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    setStatus(QStringLiteral("Download Failed!"));
    ProgressBar1->setValue(0);
    raise();
    activateWindow();
    Message(QMessageBox::Critical,
            QStringLiteral("Download Failed!! please check your internet connection, then press retry button"));
    applying = false;
    Picture1->show();
}

// Events are run between the cancel and the new start, so whatever the cancel queued is handled
// before the next download begins.
void UpdaterFrm::Retry_Click() {
    setStatus(QStringLiteral("Downloading updates..."));
    Picture1->hide();
    ProgressBar1->setValue(0);
    NetGrab1->DownloadCancel();
    QCoreApplication::processEvents();
    NetGrab1->DownloadStart(m_argument, NetGrab::ReadFromServer);
}

// The close is always ignored and the updater ends through GiveUp instead. Stopping the timer
// keeps a close made in the first 100 ms from starting the update. The question is asked only
// while the bar is strictly between 0 and 100: at 40 it asks, while at 0 (a failed or unstarted
// download) or at 100 it gives up directly.
void UpdaterFrm::closeEvent(QCloseEvent* event) {
    if (m_ended) {
        event->accept();
        return;
    }
    AfterShowActionTimer.stop();
    event->ignore();
    if (applying) {
        Message(QMessageBox::Warning, QStringLiteral("Please wait..."));
        return;
    }
    const double value = ProgressBar1->Value();
    if (value > 0 && value < 100) {
        const auto answer =
            Message(QMessageBox::Question, QStringLiteral("Are you sure, you want to stop downloading updates?"),
                    QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::No)
            return;
    }
    GiveUp();
}
