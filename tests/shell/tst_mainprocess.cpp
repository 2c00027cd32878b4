#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/HelpFrm.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/WindowEndpoint.h"
#include "shell/IntroFrm.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/LanguageDatabase.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

// The main window with the real program: a second start hands its package to this window, and the
// program started on its own closes as the program does when it is told to end.
class tst_MainProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondStartHandsItsPackageToTheMainWindow();
    void terminationClosesTheProgramTheNormalWay();

private:
    QProcess* startProgram(const QStringList& arguments);
    // A generous ceiling: the sanitized build's leak check at the exit took over 15 s on a loaded machine.
    bool waitForEnd(QProcess* process, int ms = 180000) {
        return QTest::qWaitFor([process] { return process->state() == QProcess::NotRunning; }, ms);
    }
    QString setting(const char* section, const char* key) {
        platform::SetSettingsFile(m_settingsFile); // read what the program wrote
        return platform::GetSetting(section, key);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    testsupport::LocalHttpServer m_silentHost;
    testsupport::ProgramFolderCopy m_program;
    QString m_settingsFile;
    QString m_dataPath;
    QString m_package;
};

void tst_MainProcess::initTestCase() {
    QVERIFY(m_home.isValid() && m_runtime.isValid() && m_program.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + "/config"));
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_settingsFile = m_home.path() + "/config/Mnemora/Mnemora.ini";
    platform::SetSettingsFile(m_settingsFile); // the program reads the settings the test writes
    QVERIFY(QFileInfo::exists(m_program.path() + "Mnemora"));

    // A learner who has started before: language chosen, data folder with two card sets, tips seen.
    m_dataPath = m_home.path() + "/ZorvekData/";
    QVERIFY(QDir().mkpath(m_dataPath + "J"));
    platform::SaveSetting("Settings", "UserLang", "Afrikaans");
    platform::SaveSetting("Settings", "CreateDefaultCardsets", "Yes");
    platform::SaveSetting("Setting", "DataPath", m_dataPath);
    platform::SaveSetting("Setting", "TakeTourAtStartup", "No");
    platform::SaveSetting("Setting", HelpFrm::DownloadNoticeText, "No");
    BaseMod::SetDataPath(m_dataPath);
    NewDBFunctionsMod::ConnectListsRS();
    NewDBFunctionsMod::CreateNewCardSet("Phrasal Verbs");
    NewDBFunctionsMod::CreateNewCardSet("Idioms");
    NewDBFunctionsMod::CloseListsRS();
    m_package = m_home.path() + "/My Card Sets/Irregular verbs.mnemora";
    m_silentHost.setAnswer("/update-info.txt", {200, {}, {}, true});
    QVERIFY(testsupport::writeFile(m_package, "package"));
}

void tst_MainProcess::cleanupTestCase() {
    BaseMod::SetDataPath(QString());
    platform::SetSettingsFile(QString());
}

QProcess* tst_MainProcess::startProgram(const QStringList& arguments) {
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LOGGING_RULES", "mnemora.startup.info=true");
    // A host that takes the connection and never answers: the start goes on without it.
    env.insert("MNEMORA_UPDATE_INFO_URL", m_silentHost.url("/update-info.txt"));
    env.insert("MNEMORA_PROGRAM_DIR", m_program.path());
    process->setProcessEnvironment(env);
    process->start(m_program.path() + "Mnemora", arguments);
    return process;
}

void tst_MainProcess::secondStartHandsItsPackageToTheMainWindow() {
    // This test is the running program: it holds the instance and shows the main window.
    platform::SingleInstance instance;
    QCOMPARE(instance.tryLock(), platform::SingleInstance::Result::Locked);
    platform::WindowEndpoint discovery;
    QVERIFY(discovery.listenAs(platform::Endpoints::DiscoveryName()));
    BaseMod::AppFolder = m_program.path();
    StringMod::ConnectTovConfigDB();
    BaseMod::SetDataPath(m_dataPath);
    IntroFrm window;
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.Started(), 30000);
    QCOMPARE(window.DecksList->ListCount(), 2);
    QCOMPARE(setting("Settings", "MainHwnd"), window.WindowEndpointName());

    QStringList imports;
    QPointer<QProcess> second;
    bool secondAliveDuringImport = false;
    ControlHooks::handlers().OpenImportExportFrm = [&](const QString& path, qint32 mode) {
        imports << QStringLiteral("%1 %2").arg(mode).arg(path);
        QDialog packageWindow(&window);
        QTimer::singleShot(1000, &packageWindow, [&] {
            secondAliveDuringImport = second && second->state() == QProcess::Running;
            packageWindow.accept();
        });
        packageWindow.exec();
    };
    second = startProgram({m_package});
    QVERIFY(waitForEnd(second));
    ControlHooks::handlers().OpenImportExportFrm = nullptr;
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(imports, QStringList{"1 " + m_package});
    QVERIFY(secondAliveDuringImport); // the second start ends only after the import returned
    QVERIFY(BaseMod::CommandLinePath.isEmpty());
    QVERIFY(window.isVisible());
    QVERIFY(window.close());
    StringMod::CloseLanguageDatabase();
}

void tst_MainProcess::terminationClosesTheProgramTheNormalWay() {
    QProcess* program = startProgram({});
    QVERIFY(program->waitForStarted());
    QByteArray errors;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     errors += program->readAllStandardError();
                     return errors.contains("main window shows the list of 2 card sets") ||
                            program->state() == QProcess::NotRunning;
                 },
                 180000),
             errors.constData());
    QVERIFY2(program->state() == QProcess::Running, errors.constData());
    QVERIFY(m_silentHost.requestedPaths.contains("/update-info.txt")); // asked, never answered
    const QString mainHwnd = setting("Settings", "MainHwnd");
    const QString ccit = setting("HWNDS", "CCIT");
    QVERIFY(platform::Endpoints::IsWindow(mainHwnd));
    QVERIFY(platform::Endpoints::IsWindow(ccit));

    ::kill(pid_t(program->processId()), SIGTERM);
    // What the program said (a sanitizer's report too) tells a close that never came from a slow exit.
    const bool ended = QTest::qWaitFor(
        [&] {
            errors += program->readAllStandardError();
            return program->state() == QProcess::NotRunning;
        },
        180000);
    errors += program->readAllStandardError();
    QVERIFY2(ended, errors.right(8000).constData());
    QVERIFY2(program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0, errors.right(8000).constData());
    // The close path ran: no window of this run can be addressed.
    QCOMPARE(setting("Settings", "MainHwnd"), QString("-1"));
    QCOMPARE(setting("HWNDS", "CCIT"), QString("-1"));
    QVERIFY(!platform::Endpoints::IsWindow(mainHwnd));
}

QTEST_MAIN(tst_MainProcess)
#include "tst_mainprocess.moc"
