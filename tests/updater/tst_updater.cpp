#include "langtools/netgrab/NetGrab.h"
#include "platform/Processes.h"
#include "platform/Settings.h"
#include "platform/WindowEndpoint.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/UpdateInstall.h"
#include "updater/UpdatePassword.h"
#include "updater/UpdaterFrm.h"
#include "updater/UpdaterProgressBar.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

#include <signal.h>

using testsupport::LocalHttpServer;
using updatertest::ProgramFolder;

namespace {

QString password() {
    return UpdaterFrmMod::Updates7ZPassword();
}

// The updater as a child process of the test.
struct UpdaterProcess {
    QProcess process;
    void start(const ProgramFolder& folder, const QStringList& arguments) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setWorkingDirectory(folder.path());
        process.start(folder.file(QStringLiteral("Mnemora_Updater")), arguments);
        process.waitForStarted(30000);
    }
    bool ends(int ms = 60000) {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }
    ~UpdaterProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

// The window in this process, with its message boxes and its end noted instead of shown or done.
struct UpdaterInProcess {
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::No;
    bool endCalled = false;
    std::unique_ptr<UpdaterFrm> window;

    UpdaterInProcess(const ProgramFolder& folder, const QString& argument) {
        UpdaterFrm::SetMessageRoutine(
            [this](QMessageBox::Icon, const QString& text, const QString& title, QMessageBox::StandardButtons) {
                messages.append(title + QStringLiteral(": ") + text);
                return answer;
            });
        UpdaterFrm::SetEndRoutine([this] { endCalled = true; });
        window = std::make_unique<UpdaterFrm>(folder.path(), argument);
        window->NetGrab1->setTransferTimeout(5000);
        window->mainProgramWaitMs = 20000;
    }
    ~UpdaterInProcess() {
        window.reset();
        UpdaterFrm::SetMessageRoutine({});
        UpdaterFrm::SetEndRoutine({});
    }
    bool ends(int ms = 60000) {
        return QTest::qWaitFor([&] { return endCalled; }, ms);
    }
};

QString settingsFile() {
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Mnemora/Mnemora.ini");
}

void setCcit(const QString& value) {
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("HWNDS/CCIT"), value);
    settings.sync();
}

bool mainRuns(const ProgramFolder& folder) {
    return platform::IsFileRunning(folder.file(QStringLiteral("Mnemora")));
}

// Names of the updater's work that must be gone after a complete update.
const QStringList kWorkLeftovers{QStringLiteral("updates.7z"),      QStringLiteral("logger.txt"),
                                 QStringLiteral("updates.staging"), QStringLiteral("updates.journal"),
                                 QStringLiteral("updates.backup"),  QStringLiteral("updates.rollback")};

void verifyUpdated(const ProgramFolder& folder) {
    for (const QString& name : kWorkLeftovers)
        QVERIFY2(!folder.has(name), qPrintable(name));
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("lang.db"))), QByteArray("new language data"));
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("docs/readme.txt"))), QByteArray("read me"));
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
    void refusedArchivesKeepTheProgram_data();
    void refusedArchivesKeepTheProgram();
    void failedDownloadOffersRetry_data();
    void failedDownloadOffersRetry();
    void closeRules();
    void progressBarCaption_data();
    void progressBarCaption();

private:
    QTemporaryDir m_home;
};

void tst_Updater::initTestCase() {
    QVERIFY(m_home.isValid());
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("7zz")).isEmpty());
    QVERIFY(QFile::exists(updatertest::builtProgramFolder() + QStringLiteral("Mnemora_Updater")));
    QVERIFY(!updatertest::standIn("new").isEmpty());
    // Settings, locks and endpoints of this test and its updaters stay in folders of their own.
    QDir().mkpath(m_home.path() + QStringLiteral("/config"));
    QDir().mkpath(m_home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (m_home.path() + QStringLiteral("/runtime")).toLocal8Bit());
    platform::SetSettingsFile(settingsFile());
}

void tst_Updater::cleanup() {
    setCcit(QStringLiteral("-1"));
}

void tst_Updater::updaterLoadsNoBrowser() {
    QProcess ldd;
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
    QCOMPARE(server.lastHeader("Cache-Control"), QByteArray("no-cache"));
    verifyUpdated(folder);
    QVERIFY(folder.has(QStringLiteral("cmd.sh")));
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
    QVERIFY(testsupport::writeFile(folder.file(QStringLiteral("updates.7z")),
                                   updatertest::make7z(updatertest::newVersionFiles(), password())));
    folder.startMain(true);
    QTRY_VERIFY_WITH_TIMEOUT(mainRuns(folder), 20000);

    UpdaterProcess updater;
    updater.start(folder, {server.url("/updates.7z")});
    // It waits while the main program runs ...
    QTest::qWait(2500);
    QVERIFY(updater.process.state() != QProcess::NotRunning);
    QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("lang.db"))), QByteArray("old language data"));
    // ... and applies the waiting archive once it has ended, without downloading anything.
    folder.release();
    QVERIFY(updater.ends(120000));
    QVERIFY(server.requestedPaths.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers(), (QStringList{QStringLiteral("old"), QStringLiteral("new")}), 20000);
    verifyUpdated(folder);
}

void tst_Updater::secondInstanceAndEmptyArgumentEndAtOnce() {
    ProgramFolder folder;
    LocalHttpServer server;
    LocalHttpServer::Answer silent;
    silent.never = true;
    server.setAnswer("/slow.7z", silent);
    UpdaterProcess first;
    first.start(folder, {server.url("/slow.7z")});
    QTRY_COMPARE_WITH_TIMEOUT(server.requestedPaths.size(), 1, 60000);

    UpdaterProcess second;
    second.start(folder, {server.url("/slow.7z")});
    QVERIFY(second.ends(30000));
    QCOMPARE(server.requestedPaths.size(), 1);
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
}

void tst_Updater::killedUpdaterNeverBreaksTheProgram() {
    // A large file makes the unpacking take a while, so that the kills land in every step.
    QMap<QString, QByteArray> files = updatertest::newVersionFiles();
    QByteArray noise(24 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(42);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    files.insert(QStringLiteral("media.pak"), noise);
    for (int i = 1; i <= 20; ++i)
        files.insert(QStringLiteral("part%1.dat").arg(i), QByteArray(1000 + i, char('a' + i)));
    const QByteArray archive = updatertest::make7z(files, password());
    QVERIFY(!archive.isEmpty());

    for (int round = 0; round < 8; ++round) {
        ProgramFolder folder;
        QVERIFY(testsupport::writeFile(folder.file(QStringLiteral("updates.7z")), archive));
        {
            UpdaterProcess updater;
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
        QCOMPARE(testsupport::readFile(folder.file(QStringLiteral("media.pak"))), noise);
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
        const QString staging = UpdateInstall::StagingFolder(p);
        QVERIFY(testsupport::writeFile(staging + QStringLiteral("a"), "new a"));
        QVERIFY(testsupport::writeFile(staging + QStringLiteral("b"), "new b"));
        QVERIFY(testsupport::writeFile(staging + QStringLiteral("sub/c"), "new c"));
        QCOMPARE(UpdateInstall::WriteJournal(p, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("sub/c")}),
                 QString());
        // "a" replaced with its backup kept, "sub/c" added, "b" not yet.
        const QString backups = UpdateInstall::BackupFolder(p);
        QVERIFY(QDir().mkpath(backups));
        QVERIFY(::link(QFile::encodeName(p + QStringLiteral("a")).constData(),
                       QFile::encodeName(backups + QStringLiteral("a")).constData()) == 0);
        QVERIFY(QFile::remove(p + QStringLiteral("a")));
        QVERIFY(QFile::rename(staging + QStringLiteral("a"), p + QStringLiteral("a")));
        QVERIFY(QDir().mkpath(p + QStringLiteral("sub")));
        QVERIFY(QFile::rename(staging + QStringLiteral("sub/c"), p + QStringLiteral("sub/c")));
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

void tst_Updater::refusedArchivesKeepTheProgram_data() {
    QTest::addColumn<QByteArray>("archive");
    const QMap<QString, QByteArray> files = updatertest::newVersionFiles();
    const QByteArray good = updatertest::make7z(files, password());
    using updatertest::TarEntry;
    QTest::newRow("an HTML page") << QByteArray("<html><body>Update server error</body></html>");
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("wrong password") << updatertest::make7z(files, QStringLiteral("not the password"));
    QTest::newRow("../ name") << updatertest::makeTar(
        {{"lang.db", "new", {}}, {"../mnemora-update-escape", "outside", {}}});
    QTest::newRow("absolute name") << updatertest::makeTar({{"lang.db", "new", {}}, {"/tmp/mnemora-abs-x", "x", {}}});
    QTest::newRow("symlink in tar") << updatertest::makeTar({{"lang.db", "new", {}}, {"Mnemora", {}, "/bin/sh"}});
    QTest::newRow("symlink in 7z") << updatertest::make7z({{QStringLiteral("lang.db"), "new"}}, password(),
                                                          {{QStringLiteral("Mnemora"), QStringLiteral("/bin/sh")}});
    QTest::newRow("work name") << updatertest::makeTar({{"lang.db", "new", {}}, {"updates.journal", "x", {}}});
}

void tst_Updater::refusedArchivesKeepTheProgram() {
    QFETCH(QByteArray, archive);
    QVERIFY(!archive.isEmpty());
    ProgramFolder folder;
    LocalHttpServer server;
    server.setPage("/updates.7z", archive);
    setCcit(QStringLiteral("-1"));
    folder.startMain(true);
    QTRY_VERIFY_WITH_TIMEOUT(mainRuns(folder), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers().size(), 1, 20000);
    const QMap<QString, QByteArray> before = folder.snapshot();

    UpdaterInProcess updater(folder, server.url("/updates.7z"));
    updater.window->show();
    QVERIFY(updater.ends(120000));
    QCOMPARE(updater.messages.size(), 1);
    QVERIFY2(updater.messages.first().startsWith(QStringLiteral("Mnemora Updater: Updating failed! ")),
             qPrintable(updater.messages.first()));
    QVERIFY(updater.messages.first().size() > 40);
    // The old main program still runs, and the folder is as it was but for the renamed archive
    // and the archive tool's script and log.
    QVERIFY(mainRuns(folder));
    QMap<QString, QByteArray> after = folder.snapshot();
    QCOMPARE(after.take(QStringLiteral("updates.7z.failed")),
             QCryptographicHash::hash(archive, QCryptographicHash::Sha1));
    after.remove(QStringLiteral("cmd.sh"));
    after.remove(QStringLiteral("logger.txt"));
    QCOMPARE(after, before);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/mnemora-abs-x")));
    QVERIFY(!QFile::exists(QFileInfo(folder.path() + QStringLiteral("../mnemora-update-escape")).absoluteFilePath()));
    folder.release();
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
    QCOMPARE(updater.window->ProgressBar1->Value(), 0.0);
    QVERIFY(!updater.endCalled);
    // Closing now asks nothing; here the user retries once the server is back.
    if (serverDown)
        QVERIFY(server.listen(server.port()));
    server.setPage("/updates.7z", updatertest::make7z(updatertest::newVersionFiles(), password()));
    QTest::mouseClick(updater.window->RetryLBL, Qt::LeftButton);
    QVERIFY(!updater.window->Picture1->isVisible());
    QVERIFY(updater.ends(120000));
    QCOMPARE(updater.messages.size(), 1);
    verifyUpdated(folder);
    QTRY_COMPARE_WITH_TIMEOUT(folder.markers(), QStringList{QStringLiteral("new")}, 20000);
}

void tst_Updater::closeRules() {
    ProgramFolder folder;
    LocalHttpServer server;
    LocalHttpServer::Answer part;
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
        updater.answer = QMessageBox::No;
        updater.window->close();
        QCOMPARE(updater.messages,
                 QStringList{QStringLiteral("Mnemora Updater: Are you sure, you want to stop downloading updates?")});
        QVERIFY(!updater.endCalled);
        QVERIFY(updater.window->NetGrab1->Busy());
        updater.answer = QMessageBox::Yes;
        updater.window->close();
        QVERIFY(updater.endCalled);
        QVERIFY(!folder.has(QStringLiteral("updates.7z")));
    }
    {
        // While the update is applied, a close is refused.
        QMap<QString, QByteArray> files = updatertest::newVersionFiles();
        QByteArray noise(24 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        files.insert(QStringLiteral("media.pak"), noise);
        QVERIFY(
            testsupport::writeFile(folder.file(QStringLiteral("updates.7z")), updatertest::make7z(files, password())));
        UpdaterInProcess updater(folder, QStringLiteral("arbitraryUpdates_Link"));
        QTimer closer;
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
        QCOMPARE(updater.messages.count(updater.messages.first()), updater.messages.size());
        verifyUpdated(folder);
    }
}

void tst_Updater::progressBarCaption_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("caption");
    QTest::newRow("99.9") << 99.9 << "99% Please wait...";
    QTest::newRow("45.9") << 45.9 << "45% Please wait...";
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
    if (value >= 50)
        QCOMPARE(bar->grab().toImage().pixel(5, 3) & 0xFFFFFF, qRgb(192, 192, 255) & 0xFFFFFF);
}

QTEST_MAIN(tst_Updater)
#include "tst_updater.moc"
