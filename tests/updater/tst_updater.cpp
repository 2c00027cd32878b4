/*
 * Runs the updater against throwaway program folders made by ProgramFolder, with archives served
 * by a LocalHttpServer. The updater runs either as a child process (UpdaterProcess) or as an
 * UpdaterFrm window inside this process, whose message boxes and end are captured by
 * UpdaterInProcess. initTestCase points the XDG config and runtime folders into the test's own
 * temporary home, so settings, locks and endpoints are shared by the test and the updaters it
 * starts, and by nothing else. cleanup resets HWNDS/CCIT after each test, so one test's endpoint
 * name never reaches the next. The checks cover the folder after an install, after a refused
 * archive and after kills at chance moments, and also the window's close rules and its progress
 * caption.
 */
#include "controls/HelpFrm.h"
#include "langtools/netgrab/NetGrab.h"
#include "platform/Processes.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/UpdateInstall.h"
#include "platform/UpdateOffer.h"
#include "platform/WindowEndpoint.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/UpdatePassword.h"
#include "updater/UpdaterFrm.h"
#include "updater/UpdaterProgressBar.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

using testsupport::LocalHttpServer;
using updatertest::ProgramFolder;
namespace UpdateInstall = platform::UpdateInstall;

namespace {

// Archives made with this password are the good ones; the "wrong password" row makes one with
// another password, which must be refused.
QString password() {
    return UpdaterFrmMod::Updates7ZPassword();
}

// The updater as a child process of the test.
struct UpdaterProcess {
    QProcess process;
    void start(const ProgramFolder& folder, const QStringList& arguments) {
        // Forwarded channels put the updater's own output into the test's log.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setWorkingDirectory(folder.path());
        process.start(folder.file(QStringLiteral("Mnemora_Updater")), arguments);
        // The result is not checked; a failed start leaves the state NotRunning, so ends() reports
        // it as ended at once.
        process.waitForStarted(30000);
    }
    // qWaitFor processes events while it polls, and it returns false when the process still runs
    // after ms milliseconds.
    bool ends(int ms = 60000) {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }
    // A failed check can return early; killing here keeps a leftover updater from working on a
    // folder that is about to be deleted.
    ~UpdaterProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

// The window in this process, with its message boxes and its end noted instead of shown or done.
struct UpdaterInProcess {
    // Each message box as "title: text", in the order the window raised them.
    QStringList messages;
    // The button every captured message box returns; tests change it between closes to pick No or
    // Yes.
    QMessageBox::StandardButton answer = QMessageBox::No;
    bool endCalled = false;
    std::unique_ptr<UpdaterFrm> window;

    UpdaterInProcess(const ProgramFolder& folder, const QString& argument) {
        // The routines are set through the class, not through the window, so only one
        // UpdaterInProcess may exist at a time; the destructor clears them again.
        UpdaterFrm::SetMessageRoutine(
            [this](QMessageBox::Icon, const QString& text, const QString& title, QMessageBox::StandardButtons) {
                messages.append(title + QStringLiteral(": ") + text);
                return answer;
            });
        UpdaterFrm::SetEndRoutine([this] { endCalled = true; });
        // Made after the routines are set, so even a message raised while the window is being
        // built is captured.
        window = std::make_unique<UpdaterFrm>(folder.path(), argument);
        window->mainProgramWaitMs = 20000;
    }
    // The window is destroyed first, so anything it reports while going still reaches the lambdas
    // that capture this object.
    ~UpdaterInProcess() {
        window.reset();
        UpdaterFrm::SetMessageRoutine({});
        UpdaterFrm::SetEndRoutine({});
    }
    bool ends(int ms = 60000) {
        const bool ended = QTest::qWaitFor([&] { return endCalled; }, ms);
        // Where the window stood, for a wait that ran out.
        if (!ended)
            qWarning("The updater did not end: status \"%s\", messages: %s", qPrintable(window->statusLBL->text()),
                     qPrintable(messages.join(QStringLiteral(" | "))));
        return ended;
    }
};

QString settingsFile() {
    // XDG_CONFIG_HOME is set in initTestCase, so this path lies in the test's home, and the
    // updater children, which inherit the variable, use the same file.
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Mnemora/Mnemora.ini");
}

void setCcit(const QString& value) {
    QSettings settings(settingsFile(), QSettings::IniFormat);
    // HWNDS/CCIT holds "-1" or the name of an endpoint the test listens on;
    // asksTheMainWindowToClose shows that the updater sends its close request to that name.
    settings.setValue(QStringLiteral("HWNDS/CCIT"), value);
    // sync writes the file now, before any child process is started that reads it.
    settings.sync();
}

bool mainRuns(const ProgramFolder& folder) {
    return platform::IsFileRunning(folder.file(QStringLiteral("Mnemora")));
}

// Names of the updater's work that must be gone after an update, installed or not.
const QStringList kWorkLeftovers{QStringLiteral("updates.7z"),      QStringLiteral("logger.txt"),
                                 QStringLiteral("updates.staging"), QStringLiteral("updates.journal"),
                                 QStringLiteral("updates.backup"),  QStringLiteral("updates.rollback"),
                                 QStringLiteral("cmd.sh"),          QStringLiteral("updates.7z.failed")};

// Checks every name in kWorkLeftovers, both files and folders, since has() uses lstat and also
// sees dangling links.
void verifyNoWorkLeft(const ProgramFolder& folder) {
    for (const QString& name : kWorkLeftovers)
        QVERIFY2(!folder.has(name), qPrintable(name));
}

QString notInstalled() {
    // After a refused or abandoned update the tests expect "version url" of the offer here, so
    // that the same offer is not made again.
    return platform::GetSetting(QStringLiteral("Updates"), QStringLiteral("NotInstalled"));
}

void verifyUpdated(const ProgramFolder& folder) {
    verifyNoWorkLeft(folder);
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("lang.db"))), QByteArray("new language data"));
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("docs/readme.txt"))), QByteArray("read me"));
}

// Waits, without polling, until an entry of that name (any entry when name is empty) appears in the
// folder; true when it did within the time.
bool waitForEntry(const QString& folder, const QString& name, int limitMs) {
    // Non-blocking, so the read below never waits once poll has said there is data.
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
        return false;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    // The watch is set up before the existence check below, so an entry that appears between the
    // two is still caught, either by the check or as an event.
    if (::inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0)
        return false;
    // With an empty name, any entry other than "." and ".." already in the folder counts.
    if (!name.isEmpty() ? QFileInfo::exists(folder + name)
                        : !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        return true;
    QElapsedTimer clock;
    clock.start();
    // The buffer is aligned so that each inotify_event read into it can be accessed in place.
    alignas(inotify_event) char buffer[8192];
    while (clock.elapsed() < limitMs) {
        pollfd ready{fd, POLLIN, 0};
        // Waits only for the time left; a timeout or an interrupted poll just goes back to the
        // clock check.
        if (::poll(&ready, 1, int(limitMs - clock.elapsed())) <= 0)
            continue;
        // A read that fails returns -1, so the loop below does not run and the wait goes on.
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (name.isEmpty() || (event->len > 0 && QFile::decodeName(event->name) == name))
                return true;
            // Events vary in length: the fixed header plus len bytes of padded name.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

// Which of the folder's programs run, for a wait that ran out: the updater still at work, or the
// program it started still on its way to the main window.
QString runningPrograms(const ProgramFolder& folder) {
    QStringList running;
    // Mnemora_7z is listed as well, because a hanging archive tool is one of the reasons a wait
    // can run out.
    for (const char* name : {"Mnemora_Updater", "Mnemora_7z", "Mnemora"}) {
        if (platform::IsFileRunning(folder.file(QLatin1String(name))))
            running.append(QLatin1String(name));
    }
    return QStringLiteral("running from the program folder: ") +
           (running.isEmpty() ? QStringLiteral("nothing") : running.join(QStringLiteral(", ")));
}

// Makes the folder a copy of the built program folder: the real main program, updater, helpers
// and language data.
bool makeReal(const ProgramFolder& folder) {
    for (const char* name : {"Mnemora", "Mnemora_Updater", "Mnra_fmedia", "fmedia.conf", "lang.db", "mp3cat"}) {
        const QString target = folder.file(QLatin1String(name));
        QFile::remove(target);
        if (!QFile::copy(updatertest::builtProgramFolder() + QLatin1String(name), target))
            return false;
    }
    return true;
}

} // namespace

class tst_Updater : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void updaterLoadsNoBrowser();
    void downloadsAndAppliesWhileTheMainProgramRuns();
    void asksTheMainWindowToClose();
    void waitingArchiveIsAppliedOnceTheMainProgramEnds();
    void secondInstanceAndEmptyArgumentEndAtOnce();
    void killedUpdaterNeverBreaksTheProgram();
    void interruptedMovesAreFinishedOrPutBack();
    void interruptedUpdateStartsTheProgramAtOnce_data();
    void interruptedUpdateStartsTheProgramAtOnce();
    void refusedArchivesKeepTheProgram_data();
    void refusedArchivesKeepTheProgram();
    void failedUpdateBringsTheInstalledProgramBack();
    void failedDownloadOffersRetry_data();
    void failedDownloadOffersRetry();
    void closeRules();
    void progressBarCaption_data();
    void progressBarCaption();

private:
    // One home for the whole run: config, runtime and the learner's ZorvekData all live here and
    // last across tests and data rows.
    QTemporaryDir m_home;
};

void tst_Updater::initTestCase() {
    QVERIFY(m_home.isValid());
    // make7z runs 7zz from PATH, and ProgramFolder links Mnemora_7z to it.
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("7zz")).isEmpty());
    QVERIFY(QFile::exists(updatertest::builtProgramFolder() + QStringLiteral("Mnemora_Updater")));
    // An empty result means updater_standin is missing beside the test, or lacks its version text.
    QVERIFY(!updatertest::standIn("new").isEmpty());
    // Settings, locks and endpoints of this test and its updaters stay in folders of their own.
    QDir().mkpath(m_home.path() + QStringLiteral("/config"));
    QDir().mkpath(m_home.path() + QStringLiteral("/runtime"));
    // Owner-only access, as XDG_RUNTIME_DIR is required to have.
    QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before any child is started, so every updater and main program inherits these folders.
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (m_home.path() + QStringLiteral("/runtime")).toLocal8Bit());
    platform::SetSettingsFile(settingsFile());
}

void tst_Updater::cleanup() {
    // Runs after every test, so a test that named an endpoint does not leave that name for the
    // next one's updater.
    setCcit(QStringLiteral("-1"));
}

void tst_Updater::updaterLoadsNoBrowser() {
    QProcess ldd;
    // ldd lists the shared libraries the built updater loads: Qt's network module is expected and
    // no web engine.
    ldd.start(QStringLiteral("ldd"), {updatertest::builtProgramFolder() + QStringLiteral("Mnemora_Updater")});
    QVERIFY(ldd.waitForFinished(30000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    QVERIFY(libraries.contains("Qt6Network"));
    QVERIFY2(!libraries.contains("WebEngine"), libraries.constData());
}

void tst_Updater::downloadsAndAppliesWhileTheMainProgramRuns() {
    ProgramFolder folder;
    LocalHttpServer server;
    server.setPage("/updates.7z", updatertest::make7z(updatertest::newVersionFiles(), password()));
    setCcit(QStringLiteral("-1"));
    folder.startMain(true);
    QTRY_VERIFY_WITH_TIMEOUT(mainRuns(folder), 20000);

    UpdaterProcess updater;
    updater.start(folder, {server.url("/updates.7z")});
    QVERIFY(updater.ends(120000));
    QCOMPARE(updater.process.exitCode(), 0);
    // The old stand-in was ended and the new one started.
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers(), (QStringList{QStringLiteral("old"), QStringLiteral("new")}), 20000);
    // The download is expected to have asked the server not to serve a cached copy.
    QCOMPARE(server.lastHeader("Cache-Control"), QByteArray("no-cache"));
    verifyUpdated(folder);
    folder.release();
}

void tst_Updater::asksTheMainWindowToClose() {
    ProgramFolder folder;
    LocalHttpServer server;
    const QByteArray archive = updatertest::make7z(updatertest::newVersionFiles(), password());
    server.setPage("/updates.7z", archive);
    platform::WindowEndpoint commandBox;
    QVERIFY(commandBox.listen());
    QStringList frames;
    commandBox.setWindowProc([&](const platform::EndpointFrame& frame) {
        if (frame.kind == platform::EndpointFrame::SetText)
            frames.append(frame.text);
    });
    // CCIT names the endpoint listening in this test, so the close request arrives here as a text
    // frame.
    setCcit(commandBox.name());
    folder.startMain(true);
    QTRY_VERIFY_WITH_TIMEOUT(mainRuns(folder), 20000);

    UpdaterProcess updater;
    updater.start(folder, {server.url("/updates.7z")});
    QVERIFY(updater.ends(120000));
    QTRY_COMPARE_WITH_TIMEOUT(frames, QStringList{QStringLiteral("CLOSETOAPPLYUPDATES")}, 10000);
    // The archive waits for the main program's next start; nothing else changed.
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("updates.7z"))), archive);
    QVERIFY(mainRuns(folder));
    QCOMPARE(folder.markers(), QStringList{QStringLiteral("old")});
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("lang.db"))), QByteArray("old language data"));
    QVERIFY(!folder.has(QStringLiteral("updates.staging")));
    QVERIFY(!folder.has(QStringLiteral("updates.journal")));
    folder.release();
}

void tst_Updater::waitingArchiveIsAppliedOnceTheMainProgramEnds() {
    ProgramFolder folder;
    LocalHttpServer server;
    // The archive is already waiting; the server has no pages, so any download attempt would show
    // in requestedPaths.
    QVERIFY(testsupport::writeFile(folder.file(QStringLiteral("updates.7z")),
                                   updatertest::make7z(updatertest::newVersionFiles(), password())));
    folder.startMain(true);
    QTRY_VERIFY_WITH_TIMEOUT(mainRuns(folder), 20000);

    UpdaterProcess updater;
    updater.start(folder, {server.url("/updates.7z")});
    // It unpacks the archive (the tool's log goes once it is unpacked), then waits while the main
    // program runs ...
    QTRY_VERIFY_WITH_TIMEOUT(
        folder.has(QStringLiteral("updates.staging/Mnemora")) && !folder.has(QStringLiteral("logger.txt")), 120000);
    // After 2.5 seconds more the updater must still be running and lang.db unchanged, which shows
    // it is waiting and not installing.
    QTest::qWait(2500);
    QVERIFY(updater.process.state() != QProcess::NotRunning);
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("lang.db"))), QByteArray("old language data"));
    // ... and applies the waiting archive once it has ended, without downloading anything.
    folder.release();
    QVERIFY(updater.ends(120000));
    // The URL argument was never fetched, because the waiting archive took its place.
    QVERIFY(server.requestedPaths.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers(), (QStringList{QStringLiteral("old"), QStringLiteral("new")}), 20000);
    verifyUpdated(folder);
}

void tst_Updater::secondInstanceAndEmptyArgumentEndAtOnce() {
    ProgramFolder folder;
    LocalHttpServer server;
    // never leaves the request unanswered, so the first updater stays in its download.
    LocalHttpServer::Answer silent;
    silent.never = true;
    server.setAnswer("/slow.7z", silent);
    UpdaterProcess first;
    first.start(folder, {server.url("/slow.7z")});
    QTRY_COMPARE_WITH_TIMEOUT(server.requestedPaths.size(), 1, 60000);

    UpdaterProcess second;
    second.start(folder, {server.url("/slow.7z")});
    // The second updater must end within 30 seconds and ask the server nothing, because one
    // updater already holds the folder.
    QVERIFY(second.ends(30000));
    QCOMPARE(server.requestedPaths.size(), 1);
    // SIGKILL gives the updater no chance to remove its lock file, so the empty-argument runs
    // below meet a stale lock.
    first.process.kill();
    QVERIFY(first.ends());

    // With the first one gone (killed, its lock left behind), empty arguments still end at once.
    for (const QStringList& arguments : {QStringList{}, QStringList{QString()}, QStringList{QStringLiteral("\"\"")},
                                         QStringList{QStringLiteral(" \" \"  ")}}) {
        UpdaterProcess updater;
        updater.start(folder, arguments);
        QVERIFY(updater.ends(30000));
        QCOMPARE(updater.process.exitCode(), 0);
    }
    QCOMPARE(server.requestedPaths.size(), 1);
    QVERIFY(!folder.has(QStringLiteral("updates.7z")));

    // A lock file left empty by a kill between its creation and the process ID stops no updater.
    const QString lock = platform::SingleInstance::LockPath(QStringLiteral("Mnemora_Updater.lock"));
    // An empty lock file, as if the writer was killed before writing its process ID; the next
    // updater must still get through and make a second request.
    QVERIFY(testsupport::writeFile(lock, ""));
    UpdaterProcess after;
    after.start(folder, {server.url("/slow.7z")});
    QTRY_COMPARE_WITH_TIMEOUT(server.requestedPaths.size(), 2, 60000);
}

void tst_Updater::killedUpdaterNeverBreaksTheProgram() {
    // A large file makes the unpacking take a while, so that the kills land in every step.
    QMap<QString, QByteArray> files = updatertest::newVersionFiles();
    // 24 MiB of seeded random bytes cannot be compressed, so unpacking and moving take long enough
    // for the kills to land at different steps.
    QByteArray noise(24 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(42);
    // fillRange counts 32-bit words, so a quarter of the byte size fills the whole buffer.
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    files.insert(QStringLiteral("media.pak"), noise);
    for (int i = 1; i <= 20; ++i)
        files.insert(QStringLiteral("part%1.dat").arg(i), QByteArray(1000 + i, char('a' + i)));
    const QByteArray archive = updatertest::make7z(files, password());
    QVERIFY(!archive.isEmpty());

    // Each round uses a fresh folder, and a delay from 200 to 2499 ms drawn from the same seeded
    // generator, so the rounds repeat from run to run.
    for (int round = 0; round < 8; ++round) {
        ProgramFolder folder;
        QVERIFY(testsupport::writeFile(folder.file(QStringLiteral("updates.7z")), archive));
        {
            UpdaterProcess updater;
            // No server is running; the updater works from the waiting updates.7z, and the
            // argument only has to be non-empty.
            updater.start(folder, {QStringLiteral("arbitraryUpdates_Link")});
            QTest::qWait(int(random.bounded(200, 2500)));
            // An updater that has already ended has no process ID, and kill(0) would hit this test.
            const qint64 pid = updater.process.processId();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
            QVERIFY(updater.ends());
        }
        // Whatever the moment, the program folder holds a main program that runs.
        QProcess main;
        main.start(folder.file(QStringLiteral("Mnemora")), {});
        QVERIFY(main.waitForFinished(30000));
        QCOMPARE(main.exitStatus(), QProcess::NormalExit);
        QCOMPARE(main.exitCode(), 0);
        // The next start of the updater, as the main program makes it, completes the update and
        // starts the new main program.
        const qsizetype starts = folder.markers().size();
        UpdaterProcess again;
        again.start(folder, {QStringLiteral("arbitraryUpdates_Link")});
        QVERIFY(again.ends(120000));
        QTRY_VERIFY_WITH_TIMEOUT(folder.markers().size() > starts, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(folder.markers().last(), QStringLiteral("new"), 20000);
        verifyUpdated(folder);
        // The large file shows that the update completed in full and not only its small files.
        QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("media.pak"))), noise);
        // Once the update ends, no archive tool may be left running from the folder.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::IsFileRunning(folder.file(QStringLiteral("Mnemora_7z"))), 20000);
    }
}

void tst_Updater::interruptedMovesAreFinishedOrPutBack() {
    // States a kill can leave in the middle of the moves, built by hand: two of three files moved.
    for (const bool rollingBack : {false, true}) {
        QTemporaryDir dir;
        const QString p = dir.path() + QLatin1Char('/');
        QVERIFY(testsupport::writeFile(p + QStringLiteral("a"), "old a"));
        QVERIFY(testsupport::writeFile(p + QStringLiteral("b"), "old b"));
        // The layout is made through UpdateInstall's own path functions, so Recover finds exactly
        // the state a killed install would leave.
        const QString staging = UpdateInstall::StagingFolder(p);
        QVERIFY(testsupport::writeFile(staging + QStringLiteral("a"), "new a"));
        QVERIFY(testsupport::writeFile(staging + QStringLiteral("b"), "new b"));
        QVERIFY(testsupport::writeFile(staging + QStringLiteral("sub/c"), "new c"));
        QCOMPARE(UpdateInstall::WriteJournal(p, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("sub/c")}),
                 QString());
        // "a" replaced with its backup kept, "sub/c" added, "b" not yet.
        const QString backups = UpdateInstall::BackupFolder(p);
        QVERIFY(QDir().mkpath(backups));
        // A hard link keeps the old "a" under the backup name while its place is freed and "new a"
        // is moved in.
        QVERIFY(::link(QFile::encodeName(p + QStringLiteral("a")).constData(),
                       QFile::encodeName(backups + QStringLiteral("a")).constData()) == 0);
        QVERIFY(QFile::remove(p + QStringLiteral("a")));
        QVERIFY(QFile::rename(staging + QStringLiteral("a"), p + QStringLiteral("a")));
        QVERIFY(QDir().mkpath(p + QStringLiteral("sub")));
        QVERIFY(QFile::rename(staging + QStringLiteral("sub/c"), p + QStringLiteral("sub/c")));
        // The rollback marker makes Recover undo the moves instead of finishing them.
        if (rollingBack)
            QVERIFY(testsupport::writeFile(UpdateInstall::RollbackPath(p), ""));

        QString error;
        const auto result = UpdateInstall::Recover(p, &error);
        QCOMPARE(error, QString());
        if (rollingBack) {
            QCOMPARE(result, UpdateInstall::Recovery::RolledBack);
            QCOMPARE(testsupport::readFile(p + QStringLiteral("a")), QByteArray("old a"));
            QCOMPARE(testsupport::readFile(p + QStringLiteral("b")), QByteArray("old b"));
            QVERIFY(!QFile::exists(p + QStringLiteral("sub/c")));
        } else {
            QCOMPARE(result, UpdateInstall::Recovery::Finished);
            // Cleanup is called only after a finished recovery; the checks below expect a rollback
            // to have removed the journal, staging, backups and marker by itself.
            UpdateInstall::Cleanup(p);
            QCOMPARE(testsupport::readFile(p + QStringLiteral("a")), QByteArray("new a"));
            QCOMPARE(testsupport::readFile(p + QStringLiteral("b")), QByteArray("new b"));
            QCOMPARE(testsupport::readFile(p + QStringLiteral("sub/c")), QByteArray("new c"));
        }
        QVERIFY(!QFile::exists(UpdateInstall::JournalPath(p)));
        QVERIFY(!QFile::exists(staging));
        QVERIFY(!QFile::exists(backups));
        QVERIFY(!QFile::exists(UpdateInstall::RollbackPath(p)));
    }
}

void tst_Updater::interruptedUpdateStartsTheProgramAtOnce_data() {
    QTest::addColumn<bool>("atInstall");
    QTest::newRow("killed at the install step") << true;
    QTest::newRow("killed while unpacking") << false;
}

void tst_Updater::interruptedUpdateStartsTheProgramAtOnce() {
    QFETCH(bool, atInstall);
    ProgramFolder folder;
    QVERIFY(makeReal(folder));
    // A learner who has started before, with one card set.
    const QString data = m_home.path() + QStringLiteral("/ZorvekData/");
    // m_home lasts for both data rows, so the learner's data and card set are made only the first
    // time.
    const bool firstTime = !QFileInfo::exists(data);
    QVERIFY(QDir().mkpath(data + QStringLiteral("J")));
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("UserLang"), QStringLiteral("Afrikaans"));
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"), QStringLiteral("Yes"));
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("DataPath"), data);
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("TakeTourAtStartup"), QStringLiteral("No"));
    platform::SaveSetting(QStringLiteral("Setting"), HelpFrm::DownloadNoticeText, QStringLiteral("No"));
    if (firstTime) {
        // The data path is set only while the card set is made, then cleared so later code does
        // not use it.
        BaseMod::SetDataPath(data);
        NewDBFunctionsMod::ConnectListsRS();
        NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Idioms"));
        NewDBFunctionsMod::CloseListsRS();
        BaseMod::SetDataPath(QString());
    }

    // The update: the same programs, and many small files, so that putting them in place takes a while.
    QMap<QString, QByteArray> files{
        {QStringLiteral("Mnemora"), testsupport::readFile(folder.file(QStringLiteral("Mnemora")))},
        {QStringLiteral("lang.db"), testsupport::readFile(folder.file(QStringLiteral("lang.db")))},
        {QStringLiteral("docs/version.txt"), "new"}};
    // 4000 small files make the moves long enough for the kill to land inside the install step.
    for (int i = 0; i < 4000; ++i)
        files.insert(QStringLiteral("docs/pages/%1.txt").arg(i), QByteArray::number(i));
    QVERIFY(testsupport::writeFile(folder.file(QStringLiteral("updates.7z")), updatertest::make7z(files, password())));

    {
        UpdaterProcess updater;
        updater.start(folder, {QStringLiteral("arbitraryUpdates_Link")});
        if (atInstall) {
            // A journal in the folder means the install step has begun.
            QVERIFY(waitForEntry(folder.path(), QStringLiteral("updates.journal"), 120000));
        } else {
            QVERIFY(waitForEntry(folder.path(), QStringLiteral("updates.staging"), 120000));
            // Waits for staging to exist and then for its first entry, so the kill lands while
            // unpacking and before any journal.
            QVERIFY(waitForEntry(UpdateInstall::StagingFolder(folder.path()), QString(), 120000));
        }
        ::kill(pid_t(updater.process.processId()), SIGKILL);
        QVERIFY(updater.ends());
    }
    // The kill landed in the step it was meant for.
    QCOMPARE(folder.has(QStringLiteral("updates.journal")), atInstall);
    QVERIFY(folder.has(QStringLiteral("updates.staging")));

    // The learner starts the program again.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MNEMORA_PROGRAM_DIR"), folder.path());
    // Points the program's update check at a local address, so no outside server is asked.
    env.insert(QStringLiteral("MNEMORA_UPDATE_INFO_URL"), QStringLiteral("http://127.0.0.1:9/update-info.txt"));
    // HOME is the test's home, where ZorvekData and the settings prepared above are found.
    env.insert(QStringLiteral("HOME"), m_home.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(folder.file(QStringLiteral("Mnemora")), {});
    QVERIFY(program.waitForStarted(30000));
    // The main window counts as shown when the MainHwnd setting names an endpoint that IsWindow
    // confirms.
    const auto mainWindowShows = [] {
        return platform::Endpoints::IsWindow(
            platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("MainHwnd")));
    };
    // Runs on every exit, failed checks included: it kills the updater first, then the main
    // program, and resets MainHwnd so the next row does not see a stale window.
    const auto end = qScopeGuard([&] {
        // The updater first: after a failed wait it may still start a program, or wait in a message box.
        platform::KillProcessesRunning(folder.file(QStringLiteral("Mnemora_Updater")));
        platform::KillProcessesRunning(folder.file(QStringLiteral("Mnemora")));
        program.waitForFinished(30000);
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainHwnd"), QStringLiteral("-1"));
    });
    if (atInstall) {
        // This very start finishes the update and shows the main window: it never hands over and ends.
        QVERIFY(QTest::qWaitFor([&] { return mainWindowShows() || program.state() == QProcess::NotRunning; }, 120000));
        QCOMPARE(program.state(), QProcess::Running);
    } else {
        // This start hands the waiting archive to the updater, which installs it and starts the new program.
        QVERIFY(program.waitForFinished(120000));
        // One ceiling: a QTRY macro that runs out waits twice as long again before it fails.
        const bool shows = QTest::qWaitFor(mainWindowShows, 180000);
        QVERIFY2(shows, qPrintable(runningPrograms(folder)));
    }
    // Both rows must end with the new files in place and no work left, whether the start finished
    // the update itself or the updater did it.
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("docs/version.txt"))), QByteArray("new"));
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("docs/pages/3999.txt"))), QByteArray("3999"));
    verifyNoWorkLeft(folder);
}

void tst_Updater::refusedArchivesKeepTheProgram_data() {
    // Each row is an archive the updater must refuse, leaving the installed program untouched.
    QTest::addColumn<QByteArray>("archive");
    const QMap<QString, QByteArray> files = updatertest::newVersionFiles();
    const QByteArray good = updatertest::make7z(files, password());
    using updatertest::TarEntry;
    QTest::newRow("an HTML page") << QByteArray("<html><body>Update server error</body></html>");
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("wrong password") << updatertest::make7z(files, QStringLiteral("not the password"));
    // Hand-written tar files carry names 7zz will not make: a path out of the folder, an absolute
    // path, a link, or one of the updater's work names.
    QTest::newRow("../ name") << updatertest::makeTar(
        {{"lang.db", "new", {}}, {"../mnemora-update-escape", "outside", {}}});
    QTest::newRow("absolute name") << updatertest::makeTar({{"lang.db", "new", {}}, {"/tmp/mnemora-abs-x", "x", {}}});
    QTest::newRow("symlink in tar") << updatertest::makeTar({{"lang.db", "new", {}}, {"Mnemora", {}, "/bin/sh"}});
    QTest::newRow("symlink in 7z") << updatertest::make7z({{QStringLiteral("lang.db"), "new"}}, password(),
                                                          {{QStringLiteral("Mnemora"), QStringLiteral("/bin/sh")}});
    QTest::newRow("work name") << updatertest::makeTar({{"lang.db", "new", {}}, {"updates.journal", "x", {}}});
    // The main program of the update must be one that runs.
    QTest::newRow("Mnemora 0644") << updatertest::makeTar(
        {{"lang.db", "new", {}}, {"Mnemora", updatertest::standIn("new"), {}}});
    QTest::newRow("Mnemora empty") << updatertest::make7z(
        {{QStringLiteral("lang.db"), "new"}, {QStringLiteral("Mnemora"), QByteArray()}}, password());
    QTest::newRow("Mnemora missing") << updatertest::make7z({{QStringLiteral("lang.db"), "new"}}, password());
    // A non-empty file that is still not a program that runs.
    QTest::newRow("Mnemora not a program") << updatertest::make7z(
        {{QStringLiteral("lang.db"), "new"}, {QStringLiteral("Mnemora"), "MZ garbage"}}, password());
}

void tst_Updater::refusedArchivesKeepTheProgram() {
    QFETCH(QByteArray, archive);
    QVERIFY(!archive.isEmpty());
    ProgramFolder folder;
    LocalHttpServer server;
    server.setPage("/updates.7z", archive);
    // The update check of the File menu: the main program runs with its main window.
    platform::WindowEndpoint mainWindow;
    QVERIFY(mainWindow.listen());
    setCcit(mainWindow.name());
    // The offer is noted with its version, so after the refusal NotInstalled can be checked
    // against "1.9.4 url".
    platform::UpdateOffer::NoteOffered(QStringLiteral("1.9.4"), server.url("/updates.7z"));
    folder.startMain(true);
    QTRY_VERIFY_WITH_TIMEOUT(mainRuns(folder), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers().size(), 1, 20000);
    const QMap<QString, QByteArray> before = folder.snapshot();

    // In this process, so the failure box is captured and counted instead of shown.
    UpdaterInProcess updater(folder, server.url("/updates.7z"));
    updater.window->show();
    QVERIFY(updater.ends(120000));
    QCOMPARE(updater.messages.size(), 1);
    QVERIFY2(updater.messages.first().startsWith(QStringLiteral("Mnemora Updater: Updating failed! ")),
             qPrintable(updater.messages.first()));
    QVERIFY(updater.messages.first().contains(QStringLiteral("Mnemora goes on with the version you have.")));
    // The message must explain the failure at length, not give only a short line.
    QVERIFY(updater.messages.first().size() > 120);
    // The old main program still runs, alone, and the folder is exactly as it was: no archive, no
    // script or log of the archive tool.
    QVERIFY(mainRuns(folder));
    QCOMPARE(folder.markers().size(), 1);
    // The snapshot covers every entry, with file hashes and link targets, so any archive, staging
    // folder, log or changed file fails this check.
    QCOMPARE(folder.snapshot(), before);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/mnemora-abs-x")));
    // Checks that the escaping names were not written outside the folder.
    QVERIFY(!QFile::exists(QFileInfo(folder.path() + QStringLiteral("../mnemora-update-escape")).absoluteFilePath()));
    // Not offered again at every start.
    QCOMPARE(notInstalled(), QStringLiteral("1.9.4 ") + server.url("/updates.7z"));
    folder.release();
}

void tst_Updater::failedUpdateBringsTheInstalledProgramBack() {
    // The start-up handed a broken update over and ended: the updater fails, says so once, and
    // starts the installed program again, which finds nothing of the update left.
    ProgramFolder folder;
    LocalHttpServer server;
    server.setPage("/bad.7z", "<html><body>Service unavailable</body></html>");
    platform::UpdateOffer::NoteOffered(QStringLiteral("1.9.4"), server.url("/bad.7z"));
    // The folder has not been started yet, so it holds no marker file.
    const QMap<QString, QByteArray> before = folder.snapshot();
    {
        UpdaterInProcess updater(folder, server.url("/bad.7z"));
        updater.window->show();
        QVERIFY(updater.ends(120000));
        QCOMPARE(updater.messages.size(), 1);
        QVERIFY(updater.messages.first().contains(QStringLiteral("not an update of Mnemora, or it is damaged")));
    }
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers(), QStringList{QStringLiteral("old")}, 20000);
    QMap<QString, QByteArray> after = folder.snapshot();
    after.remove(QStringLiteral("standin-marker.txt"));
    QCOMPARE(after, before);
    QCOMPARE(notInstalled(), QStringLiteral("1.9.4 ") + server.url("/bad.7z"));

    // A learner who gives up on a download that fails gets the installed program back as well.
    server.setPage("/gone.7z", "Not found", 404);
    platform::UpdateOffer::NoteOffered(QStringLiteral("1.9.5"), server.url("/gone.7z"));
    {
        UpdaterInProcess updater(folder, server.url("/gone.7z"));
        updater.window->show();
        // Picture1 is the retry prompt that appears after a failed download; closing from there
        // abandons the update.
        QTRY_VERIFY_WITH_TIMEOUT(updater.window->Picture1->isVisible(), 60000);
        updater.window->close();
        QVERIFY(updater.endCalled);
    }
    // The second "old" comes from the restart after the abandoned download.
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers(), (QStringList{QStringLiteral("old"), QStringLiteral("old")}), 20000);
    verifyNoWorkLeft(folder);
    QCOMPARE(notInstalled(), QStringLiteral("1.9.5 ") + server.url("/gone.7z"));
}

void tst_Updater::failedDownloadOffersRetry_data() {
    QTest::addColumn<bool>("serverDown");
    QTest::newRow("404") << false;
    QTest::newRow("server down") << true;
}

void tst_Updater::failedDownloadOffersRetry() {
    QFETCH(bool, serverDown);
    ProgramFolder folder;
    LocalHttpServer server;
    if (serverDown) {
        // keepPort and close leave a URL on a port where nothing listens, which makes a connection
        // failure instead of a 404.
        server.keepPort();
        server.close();
    }
    UpdaterInProcess updater(folder, server.url("/updates.7z"));
    updater.window->show();
    QTRY_COMPARE_WITH_TIMEOUT(updater.window->statusLBL->text(), QStringLiteral("Download Failed!"), 60000);
    QCOMPARE(updater.messages,
             QStringList{QStringLiteral("Mnemora Updater: Download Failed!! please check your internet connection, "
                                        "then press retry button")});
    QVERIFY(updater.window->Picture1->isVisible());
    // The failed download leaves the bar at zero.
    QCOMPARE(updater.window->ProgressBar1->Value(), 0.0);
    QVERIFY(!updater.endCalled);
    // Closing now asks nothing; here the user retries once the server is back.
    if (serverDown)
        QVERIFY(server.listen(server.port()));
    server.setPage("/updates.7z", updatertest::make7z(updatertest::newVersionFiles(), password()));
    QTest::mouseClick(updater.window->RetryLBL, Qt::LeftButton);
    // The click hides the prompt at once, before the new download has made any progress.
    QVERIFY(!updater.window->Picture1->isVisible());
    QVERIFY(updater.ends(120000));
    // Only the download failure message; the successful retry raises no box.
    QCOMPARE(updater.messages.size(), 1);
    verifyUpdated(folder);
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers(), QStringList{QStringLiteral("new")}, 20000);
}

void tst_Updater::closeRules() {
    ProgramFolder folder;
    LocalHttpServer server;
    LocalHttpServer::Answer part;
    // The server sends 100000 of the 400000 bytes and then holds the connection, so the download
    // shows progress and stays busy.
    part.body = QByteArray(400000, 'x');
    part.cutAfter = 100000;
    part.hold = true;
    server.setAnswer("/updates.7z", part);
    {
        // Before any progress the window closes without a question.
        LocalHttpServer::Answer silent;
        silent.never = true;
        server.setAnswer("/silent.7z", silent);
        UpdaterInProcess updater(folder, server.url("/silent.7z"));
        updater.window->show();
        // Busy with no answer yet, so no progress exists and the close asks nothing.
        QTRY_VERIFY_WITH_TIMEOUT(updater.window->NetGrab1->Busy(), 20000);
        updater.window->close();
        QVERIFY(updater.endCalled);
        QVERIFY(updater.messages.isEmpty());
    }
    {
        // Part way through the download it asks; No keeps downloading, Yes stops.
        UpdaterInProcess updater(folder, server.url("/updates.7z"));
        updater.window->show();
        QTRY_VERIFY_WITH_TIMEOUT(updater.window->ProgressBar1->Value() > 0, 30000);
        // No keeps the window and its download, and the checks below confirm both; Yes then ends
        // the window.
        updater.answer = QMessageBox::No;
        updater.window->close();
        QCOMPARE(updater.messages,
                 QStringList{QStringLiteral("Mnemora Updater: Are you sure, you want to stop downloading updates?")});
        QVERIFY(!updater.endCalled);
        QVERIFY(updater.window->NetGrab1->Busy());
        updater.answer = QMessageBox::Yes;
        updater.window->close();
        QVERIFY(updater.endCalled);
        // Stopping removes the partial download.
        QVERIFY(!folder.has(QStringLiteral("updates.7z")));
    }
    // Each time the learner gave up, the installed program came back.
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers(), (QStringList{QStringLiteral("old"), QStringLiteral("old")}), 20000);
    {
        // While the update is applied, a close is refused.
        QMap<QString, QByteArray> files = updatertest::newVersionFiles();
        QByteArray noise(24 * 1024 * 1024, Qt::Uninitialized);
        // A different seed from the kill test, but just as incompressible, so applying takes long
        // enough for the timer to fire.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        files.insert(QStringLiteral("media.pak"), noise);
        QVERIFY(
            testsupport::writeFile(folder.file(QStringLiteral("updates.7z")), updatertest::make7z(files, password())));
        UpdaterInProcess updater(folder, QStringLiteral("arbitraryUpdates_Link"));
        QTimer closer;
        // Every 5 ms the timer closes the window, but only while applying is set, so each close
        // falls in the apply step.
        closer.setInterval(5);
        connect(&closer, &QTimer::timeout, updater.window.get(), [&] {
            if (updater.window->applying)
                updater.window->close();
        });
        closer.start();
        updater.window->show();
        QVERIFY(updater.ends(120000));
        QVERIFY(!updater.messages.isEmpty());
        QCOMPARE(updater.messages.first(), QStringLiteral("Mnemora Updater: Please wait..."));
        // Every captured message is the same "Please wait..." refusal, however many closes landed.
        QCOMPARE(updater.messages.count(updater.messages.first()), updater.messages.size());
        verifyUpdated(folder);
    }
}

void tst_Updater::progressBarCaption_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("caption");
    // The percentage is truncated, not rounded: 99.9 shows 99 and 45.9 shows 45.
    QTest::newRow("99.9") << 99.9 << "99% Please wait...";
    QTest::newRow("45.9") << 45.9 << "45% Please wait...";
    // Values above 100 are capped, both in the caption and in Value().
    QTest::newRow("above 100") << 150.0 << "100% Please wait...";
    QTest::newRow("zero") << 0.0 << "0% Please wait...";
}

void tst_Updater::progressBarCaption() {
    QFETCH(double, value);
    QFETCH(QString, caption);
    QWidget window;
    auto* bar = new UpdaterProgressBar(&window);
    bar->setGeometry(0, 0, 379, 24); // 5685 x 360 twips
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->setValue(value);
    QCOMPARE(bar->Caption(), caption);
    QVERIFY(bar->Value() <= 100);
    // From half full on, the pixel at x 5 lies in the filled part of a 379-pixel bar; the mask
    // drops alpha, so only the colour is compared.
    if (value >= 50)
        QCOMPARE(bar->grab().toImage().pixel(5, 3) & 0xFFFFFF, qRgb(192, 192, 255) & 0xFFFFFF);
}

QTEST_MAIN(tst_Updater)
#include "tst_updater.moc"
