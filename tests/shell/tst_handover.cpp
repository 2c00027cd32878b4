#include "controls/ControlHooks.h"
#include "platform/HandOverBlock.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/WindowEndpoint.h"
#include "shell/StartUpMod.h"
#include "store/BaseMod.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

using platform::EndpointFrame;
using platform::WindowEndpoint;
namespace Endpoints = platform::Endpoints;

namespace {

QString Describe(const EndpointFrame& frame) {
    switch (frame.kind) {
    case EndpointFrame::Activate:
        return QStringLiteral("activate");
    case EndpointFrame::PassFile:
        return QStringLiteral("1025 %1").arg(frame.count);
    case EndpointFrame::SetText:
        return QStringLiteral("settext ") + frame.text;
    }
    return {};
}

// The running instance as a process of its own (this program with --peer <settings file>): it holds
// the lock, listens like the program and the main window, and its import shows a window that stays.
int RunPeer(const QStringList& args) {
    platform::SetSettingsFile(args.value(0));
    platform::SingleInstance instance;
    if (instance.tryLock() != platform::SingleInstance::Result::Locked)
        return 2;
    WindowEndpoint discovery;
    WindowEndpoint window;
    if (!discovery.listenAs(Endpoints::DiscoveryName()) || !window.listen())
        return 3;
    window.setWindowProc(StartUpMod::NewWindowProc);
    platform::SaveSetting("Settings", "MainHwnd", window.name());
    ControlHooks::handlers().OpenImportExportFrm = [](const QString& path, qint32) {
        std::printf("import %s\n", path.toUtf8().constData());
        std::fflush(stdout);
        QDialog packageWindow;
        packageWindow.exec();
    };
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

// The single instance and the hand-over of a package path: this test is the running instance, and
// the real program, started a second time, hands its command line over.
class tst_HandOver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commandLineGoesToTheRunningInstance_data();
    void commandLineGoesToTheRunningInstance();
    void mainWindowNotReadyDropsThePath();
    void packageDuringARunFollowsIt();
    void countThatDoesNotFitImportsNothing();
    void otherFramesReachTheWindowUnchanged();
    void mediaPauseForTheImport_data();
    void mediaPauseForTheImport();
    void secondInstanceEndsWhenTheRunningOneIsKilled();
    void handOverAfterASenderWasKilled();

private:
    QProcess* startProgram(const QStringList& arguments);
    // Lets this instance's events run (it answers the hand-over) until the process has ended.
    bool waitForEnd(QProcess* process);

    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<WindowEndpoint> m_discovery;
    std::unique_ptr<WindowEndpoint> m_window;
    QStringList m_discoveryFrames;
    QStringList m_windowFrames;
    QStringList m_imports;
    bool m_secondAliveDuringImport = false;
    QPointer<QProcess> m_second;
    QString m_packages; // a folder with blanks in its name
    testsupport::ProgramFolderCopy m_program;
};

void tst_HandOver::initTestCase() {
    QVERIFY(m_home.isValid() && m_runtime.isValid() && m_program.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + "/config"));
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // The program reads the settings the test writes.
    platform::SetSettingsFile(m_home.path() + "/config/Mnemora/Mnemora.ini");
    m_packages = m_home.path() + "/My Card Sets/";
    QVERIFY(testsupport::writeFile(m_packages + "Irregular verbs.pkg", "package"));
    QVERIFY(testsupport::writeFile(m_packages + "Phrasal verbs.pkg", "package"));
    QVERIFY(QFileInfo::exists(m_program.path() + "Mnemora"));
}

void tst_HandOver::init() {
    m_instance = std::make_unique<platform::SingleInstance>();
    QCOMPARE(m_instance->tryLock(), platform::SingleInstance::Result::Locked);
    m_discovery = std::make_unique<WindowEndpoint>();
    QVERIFY(m_discovery->listenAs(Endpoints::DiscoveryName()));
    m_discovery->setWindowProc([this](const EndpointFrame& frame) { m_discoveryFrames << Describe(frame); });
    m_window = std::make_unique<WindowEndpoint>();
    QVERIFY(m_window->listen());
    m_window->setWindowProc([this](const EndpointFrame& frame) { m_windowFrames << Describe(frame); });
    StartUpMod::OldWindowProc = m_window->setWindowProc(StartUpMod::NewWindowProc);
    platform::SaveSetting("Settings", "MainHwnd", m_window->name());

    m_discoveryFrames.clear();
    m_windowFrames.clear();
    m_imports.clear();
    m_secondAliveDuringImport = false;
    // The package window: modal over the running instance for a while.
    ControlHooks::handlers().OpenImportExportFrm = [this](const QString& path, qint32 mode) {
        m_imports << QStringLiteral("%1 %2").arg(mode).arg(path);
        QDialog packageWindow;
        packageWindow.setObjectName("ImportExportFrm");
        QTimer::singleShot(1500, &packageWindow, [&] {
            m_secondAliveDuringImport = m_second && m_second->state() == QProcess::Running;
            packageWindow.accept();
        });
        packageWindow.exec();
    };
}

void tst_HandOver::cleanup() {
    ControlHooks::handlers() = ControlHooks::Handlers();
    StartUpMod::OldWindowProc = {};
    m_window.reset();
    m_discovery.reset();
    m_instance.reset();
    BaseMod::CommandLinePath.clear();
}

QProcess* tst_HandOver::startProgram(const QStringList& arguments) {
    m_second = new QProcess(this);
    m_second->setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MNEMORA_PROGRAM_DIR", m_program.path());
    m_second->setProcessEnvironment(env);
    m_second->start(m_program.path() + "Mnemora", arguments);
    return m_second;
}

bool tst_HandOver::waitForEnd(QProcess* process) {
    return QTest::qWaitFor([process] { return process->state() == QProcess::NotRunning; }, 30000);
}

void tst_HandOver::commandLineGoesToTheRunningInstance_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("imported"); // "" when nothing is imported
    const QString verbs = m_packages + "Irregular verbs.pkg";
    QTest::newRow("quoted path with blanks") << QStringList{'"' + verbs + '"'} << verbs;
    QTest::newRow("path split at its blanks") << verbs.split(' ') << verbs;
    QTest::newRow("no path") << QStringList() << "";
    QTest::newRow("path that does not exist") << QStringList{m_packages + "Gone.pkg"} << "";
    QTest::newRow("two paths") << QStringList{verbs, m_packages + "Phrasal verbs.pkg"} << "";
}

void tst_HandOver::commandLineGoesToTheRunningInstance() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, imported);
    QProcess* second = startProgram(arguments);
    QVERIFY(waitForEnd(second));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The frame may still be on its way when the second instance has ended.
    QTRY_COMPARE(m_discoveryFrames, QStringList{"activate"});
    if (imported.isEmpty()) {
        QCOMPARE(m_imports, QStringList());
        QCOMPARE(m_windowFrames, QStringList());
        return;
    }
    QCOMPARE(m_imports, QStringList{"1 " + imported});
    QVERIFY(m_secondAliveDuringImport);
    // The hand-over itself never reaches the window's own handling.
    QCOMPARE(m_windowFrames, QStringList());
}

void tst_HandOver::mainWindowNotReadyDropsThePath() {
    platform::SaveSetting("Settings", "MainHwnd", "-1");
    QProcess* second = startProgram({m_packages + "Irregular verbs.pkg"});
    QVERIFY(waitForEnd(second));
    QTRY_COMPARE(m_discoveryFrames, QStringList{"activate"});
    QCOMPARE(m_imports, QStringList());
    // A name that no longer accepts connections is no window either.
    platform::SaveSetting("Settings", "MainHwnd", "window-1-1");
    second = startProgram({m_packages + "Irregular verbs.pkg"});
    QVERIFY(waitForEnd(second));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(m_imports, QStringList());
}

void tst_HandOver::packageDuringARunFollowsIt() {
    auto packageWindow = std::make_unique<QWidget>();
    packageWindow->setObjectName("ImportExportFrm");
    packageWindow->show();
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    BaseMod::CommandLinePath = "/somewhere/else.pkg";

    // The run's window gets the focus; the package waits for the run, and so does its sender.
    const QString phrasal = m_packages + "Phrasal verbs.pkg";
    QProcess* second = startProgram({phrasal});
    QTRY_VERIFY_WITH_TIMEOUT(packageWindow->isActiveWindow(), 30000);
    QCOMPARE(m_imports, QStringList());
    QVERIFY(second->state() == QProcess::Running);

    packageWindow.reset(); // the run is over
    QVERIFY(waitForEnd(second));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(m_imports, QStringList{"1 " + phrasal});
    QVERIFY(m_secondAliveDuringImport);
    QCOMPARE(BaseMod::CommandLinePath, QString());
}

void tst_HandOver::countThatDoesNotFitImportsNothing() {
    platform::HandOverBlock::Writer block;
    QVERIFY(block.write("/tmp"));
    QVERIFY(Endpoints::Send(m_window->name(), EndpointFrame::passFile(platform::HandOverBlock::Size + 1)));
    // A count of the block's size reads the path and the zeros after it: no such file.
    QVERIFY(Endpoints::Send(m_window->name(), EndpointFrame::passFile(platform::HandOverBlock::Size)));
    QVERIFY(Endpoints::Send(m_window->name(), EndpointFrame::setText("after")));
    QTRY_COMPARE_WITH_TIMEOUT(m_windowFrames, QStringList{"settext after"}, 10000);
    QCOMPARE(m_imports, QStringList());
    QCOMPARE(StartUpMod::GetSharedData(4), QString("/tmp"));
    QCOMPARE(StartUpMod::GetSharedData(platform::HandOverBlock::Size + 1), QString());
}

void tst_HandOver::otherFramesReachTheWindowUnchanged() {
    QVERIFY(Endpoints::Send(m_window->name(), EndpointFrame::setText("CLOSETOAPPLYUPDATES")));
    QVERIFY(Endpoints::Send(m_window->name(), EndpointFrame::activate()));
    QTRY_COMPARE_WITH_TIMEOUT(m_windowFrames, QStringList({"settext CLOSETOAPPLYUPDATES", "activate"}), 10000);
    QCOMPARE(m_imports, QStringList());
}

void tst_HandOver::mediaPauseForTheImport_data() {
    QTest::addColumn<QString>("player");
    QTest::addColumn<bool>("playingBefore");
    QTest::addColumn<bool>("importFails");
    QTest::addColumn<QStringList>("toggles");
    QTest::newRow("playing audio") << "audio" << true << false << QStringList{"pause", "resume"};
    QTest::newRow("import fails") << "audio" << true << true << QStringList{"pause", "resume"};
    QTest::newRow("paused audio") << "audio" << false << false << QStringList();
    QTest::newRow("no player") << "" << true << false << QStringList();
}

void tst_HandOver::mediaPauseForTheImport() {
    QFETCH(QString, player);
    QFETCH(bool, playingBefore);
    QFETCH(bool, importFails);
    QFETCH(QStringList, toggles);
    bool playing = playingBefore;
    QStringList toggled;
    bool playingDuringImport = true;
    auto& hooks = ControlHooks::handlers();
    hooks.ActivePlayerKind = [&] { return player; };
    hooks.IsActivePlayerPlaying = [&] { return playing; };
    hooks.TogglePlayPause = [&] {
        toggled << (playing ? "pause" : "resume");
        playing = !playing;
    };
    hooks.OpenImportExportFrm = [&](const QString& path, qint32) {
        playingDuringImport = playing;
        m_imports << path;
        if (importFails)
            throw std::runtime_error("the package window failed");
    };
    const QString verbs = m_packages + "Irregular verbs.pkg";
    BaseMod::CommandLinePath = verbs;
    if (importFails)
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, StartUpMod::OpenAssosiatedFile(verbs));
    else
        StartUpMod::OpenAssosiatedFile(verbs);
    QCOMPARE(m_imports, QStringList{verbs});
    QCOMPARE(toggled, toggles);
    QVERIFY(!playingDuringImport || player.isEmpty());
    QCOMPARE(playing, playingBefore);
    QCOMPARE(BaseMod::CommandLinePath, QString());
}

void tst_HandOver::secondInstanceEndsWhenTheRunningOneIsKilled() {
    // The running instance is a process of its own here.
    cleanup();
    QProcess running;
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.start(QCoreApplication::applicationFilePath(), {"--peer", platform::SettingsFile()});
    QVERIFY(running.waitForStarted(20000));
    QTRY_VERIFY_WITH_TIMEOUT(running.canReadLine(), 20000);
    QCOMPARE(running.readLine(), QByteArray("ready\n"));

    const QString verbs = m_packages + "Irregular verbs.pkg";
    QProcess* second = startProgram({verbs});
    QTRY_VERIFY_WITH_TIMEOUT(running.canReadLine(), 30000);
    QCOMPARE(QString::fromUtf8(running.readLine()), "import " + verbs + "\n");
    QVERIFY(!second->waitForFinished(500));
    ::kill(running.processId(), SIGKILL);
    // The second start has no time limit of its own: it ends because it saw the running one go.
    QVERIFY(second->waitForFinished(30000));
    QVERIFY(running.waitForFinished(30000));

    // Its lock and sockets are left behind, yet the next start is the first instance again; so it is
    // when the lock file is empty, as a kill between its creation and the process ID leaves it.
    QVERIFY(QFile::exists(platform::SingleInstance::LockPath()));
    QVERIFY(testsupport::writeFile(platform::SingleInstance::LockPath(), ""));
    QProcess* next = startProgram({});
    QTRY_VERIFY_WITH_TIMEOUT(Endpoints::IsWindow(Endpoints::DiscoveryName()), 30000);
    QCOMPARE(next->state(), QProcess::Running);
    // A termination signal closes it the normal way: it ends by itself and leaves nothing behind.
    ::kill(next->processId(), SIGTERM);
    // A generous ceiling: the sanitized build's leak check at the exit took over 15 s on a loaded machine.
    QVERIFY(next->waitForFinished(180000));
    QCOMPARE(next->exitStatus(), QProcess::NormalExit);
    QVERIFY(!QFile::exists(platform::SingleInstance::LockPath()));
    QVERIFY(!Endpoints::IsWindow(Endpoints::DiscoveryName()));
}

void tst_HandOver::handOverAfterASenderWasKilled() {
    // The first sender is killed while it holds the block, with the package window open for it.
    ControlHooks::handlers().OpenImportExportFrm = [this](const QString& path, qint32) {
        m_imports << path;
        if (m_imports.size() == 1) {
            ::kill(pid_t(m_second->processId()), SIGKILL);
            m_second->waitForFinished(20000);
        }
    };
    const QString verbs = m_packages + "Irregular verbs.pkg";
    const QString phrasal = m_packages + "Phrasal verbs.pkg";
    QProcess* killed = startProgram({verbs});
    QVERIFY(waitForEnd(killed));
    QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
    const key_t key = ::ftok(QFile::encodeName(platform::HandOverBlock::KeyPath()).constData(), 'Q');
    QVERIFY(key != -1 && ::shmget(key, 0, 0) != -1);

    // The next start hands its package over all the same.
    QProcess* second = startProgram({phrasal});
    QVERIFY(waitForEnd(second));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE(m_imports, (QStringList{verbs, phrasal}));
}

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--peer") == 0) {
        QApplication app(argc, argv);
        return RunPeer(app.arguments().mid(2));
    }
    QApplication app(argc, argv);
    tst_HandOver test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_handover.moc"
