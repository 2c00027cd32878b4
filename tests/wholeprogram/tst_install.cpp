#include "platform/Database.h"
#include "store/GraphicsModule.h"
#include "tests/packages/ExchangePackage.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/wholeprogram/VirtualDisplay.h"
#include "tests/wholeprogram/WholeProgramKit.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

using namespace wholeprogram;

namespace {

const QString kPackageSet = QStringLiteral("Words From The File Manager");

// Every file under the folder (relative paths, sorted); folders are not listed.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256);
}

} // namespace

// The per-user install as a learner uses it: the install command into a home of the test's own, the
// launcher and the package file type checked with the desktop's own tools, the launcher's command
// starting the program on a virtual display, a package opened with xdg-open reaching the running
// program, an install over the first, and the uninstall.
class tst_Install : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void installsLauncherIconsAndPackageType();
    void launcherStartsTheProgramAndPackagesReachIt();
    void secondInstallKeepsTheLearnersState();
    void uninstallRemovesWhatTheInstallAdded();

private:
    QProcessEnvironment environment() const;
    // Runs a program in the learner's environment; its exit code (-1 when it did not end in time).
    int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr, int ms = 120000);
    int install(const QStringList& arguments = {}) {
        return run(QStringLiteral("bash"),
                   QStringList{qEnvironmentVariable("MNEMORA_SOURCE_DIR") + "/scripts/install.sh"} + arguments);
    }
    QString home() const { return m_home.path(); }
    QString appFolder() const { return home() + "/.local/lib/mnemora/"; }
    QString launcher() const { return home() + "/.local/share/applications/mnemora.desktop"; }
    QString dataFolder() const { return home() + "/ZorvekData/"; }
    QString settingsFile() const { return home() + "/.config/Mnemora/Mnemora.ini"; }
    // The launcher's command without its field codes.
    QStringList launcherCommand() const;
    bool stopProgram();

    VirtualDisplay m_display;
    testsupport::LocalHttpServer m_server;
    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QString m_package;
    QProcess m_program;
    QStringList m_filesBefore;
    QStringList m_installed; // the files the install added
};

QProcessEnvironment tst_Install::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home());
    env.insert("XDG_CONFIG_HOME", home() + "/.config");
    env.insert("XDG_DATA_HOME", home() + "/.local/share");
    env.insert("XDG_CACHE_HOME", home() + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home() + "/runtime");
    env.insert("DISPLAY", m_display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("MNEMORA_UPDATE_INFO_URL", m_server.url("/update-info.txt"));
    // The installed program finds its folder by itself; no desktop session decides for xdg-open.
    for (const char* name : {"MNEMORA_PROGRAM_DIR", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "BROWSER"})
        env.remove(name);
    return env;
}

int tst_Install::run(const QString& program, const QStringList& arguments, QByteArray* output, int ms) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    const QByteArray out = process.readAll();
    if (output)
        *output = out;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning("%s %s:\n%s", qPrintable(program), qPrintable(arguments.join(' ')), out.constData());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList tst_Install::launcherCommand() const {
    QSettings entry(launcher(), QSettings::IniFormat);
    const QString exec = entry.value("Desktop Entry/Exec").toString();
    QStringList words = QProcess::splitCommand(exec);
    words.removeIf([](const QString& word) { return word.startsWith('%'); });
    return words;
}

bool tst_Install::stopProgram() {
    if (m_program.state() == QProcess::NotRunning)
        return true;
    m_program.terminate();
    // A generous ceiling: the sanitized build's leak check at the exit took over 15 s on a loaded machine.
    if (QTest::qWaitFor([this] { return m_program.state() == QProcess::NotRunning; }, 180000))
        return true;
    m_program.kill();
    m_program.waitForFinished(10000);
    return false;
}

void tst_Install::initTestCase() {
    QVERIFY(m_home.isValid() && m_work.isValid());
    QVERIFY2(QFileInfo(testsupport::builtProgramFolder() + "Mnemora").isExecutable(), "the program is built");
    for (const char* tool : {"Xvfb", "xdotool", "xdg-mime", "xdg-open", "mimetype", "desktop-file-validate",
                             "update-desktop-database", "update-mime-database"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
    QVERIFY(m_display.start());
    QVERIFY(QDir().mkpath(home() + "/runtime"));
    QFile::setPermissions(home() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_server.setPage("/update-info.txt", updatePage());

    // A learner who has used the program before: language, data folder and the first-start pages done.
    {
        QSettings ini(settingsFile(), QSettings::IniFormat);
        ini.setValue("Settings/UserLang", "Afrikaans");
        ini.setValue("Setting/DataPath", dataFolder());
        ini.setValue("Setting/TakeTourAtStartup", "No");
    }
    QVERIFY(QDir().mkpath(dataFolder())); // there already: the program makes its card database in it
    m_package = packagetest::PackExchange(m_work.path(), "words", [](platform::Database& db) {
        return db.execute(QStringLiteral("INSERT INTO SettingsT (Name) VALUES ('%1');"
                                         "INSERT INTO Table1 (Card_Front_Plain_Text, Card_Back, Card_Files, "
                                         "SuspendedCard) VALUES ('meadow', 'a field of grass', '', 0)")
                              .arg(kPackageSet));
    });
    QVERIFY2(!m_package.isEmpty(), "the package is made");
    // A file manager's file: the learner's name for it, in the usual letter case.
    QVERIFY(QFile::rename(m_package, m_work.path() + "/words.mnemora"));
    m_package = m_work.path() + "/words.mnemora";
    m_filesBefore = filesUnder(home());
}

void tst_Install::cleanupTestCase() {
    stopProgram();
    m_display.stop();
}

void tst_Install::cleanup() {
    if (QTest::currentTestFailed()) {
        m_work.setAutoRemove(false);
        m_display.saveScreenshot(m_work.path() + "/install-failure-" + QTest::currentTestFunction() + ".png");
        qWarning("the program's output and the display are kept in %s", qPrintable(m_work.path()));
        qWarning("windows on the display:\n%s", qPrintable(m_display.describe()));
    }
}

void tst_Install::installsLauncherIconsAndPackageType() {
    QCOMPARE(install({"--from", testsupport::builtProgramFolder()}), 0);
    for (const QString& file : filesUnder(home()))
        if (!m_filesBefore.contains(file))
            m_installed << file;

    // The program folder is the learner's own: complete and writable.
    for (const char* program : {"Mnemora", "Mnemora_Updater", "Mnemora_7z", "Mnra_fmedia", "mp3cat"})
        QVERIFY2(QFileInfo(appFolder() + program).isExecutable(), program);
    QVERIFY(QFileInfo(appFolder() + "lang.db").isFile());
    QVERIFY(QFileInfo(appFolder()).isWritable());

    QByteArray output;
    QCOMPARE(run("desktop-file-validate", {launcher()}, &output), 0);
    QVERIFY2(output.trimmed().isEmpty(), output.constData());
    QCOMPARE(launcherCommand(), QStringList{appFolder() + "Mnemora"});
    for (int size : {16, 32, 48, 256})
        QVERIFY2(
            QFileInfo::exists(home() + QStringLiteral("/.local/share/icons/hicolor/%1x%1/apps/mnemora.png").arg(size)),
            qPrintable(QString::number(size)));

    QCOMPARE(run("mimetype", {"--brief", m_package}, &output), 0);
    QCOMPARE(output.trimmed(), QByteArray("application/x-mnemora-package"));
    QCOMPARE(run("xdg-mime", {"query", "default", "application/x-mnemora-package"}, &output), 0);
    QCOMPARE(output.trimmed(), QByteArray("mnemora.desktop"));
}

void tst_Install::launcherStartsTheProgramAndPackagesReachIt() {
    const QStringList command = launcherCommand();
    QVERIFY(!command.isEmpty());
    m_program.setProcessEnvironment(environment());
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.setStandardOutputFile(m_work.path() + "/program.log");
    m_program.start(command.first(), command.mid(1));
    QVERIFY(m_program.waitForStarted(30000));
    const QString main = m_display.waitForWindow(".", 120000, [](const QRect& r) { return r.width() >= 1000; });
    QVERIFY2(!main.isEmpty(), "the main window");

    // The file manager's "open": xdg-open starts the launcher's command with the file, and that second
    // start hands the package to the running program, which imports it.
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(dataFolder() + "ConfigDB.db"); }, 60000),
             "the card database is made");
    QCOMPARE(run("xdg-open", {m_package}), 0);
    platform::Database db;
    QVERIFY(db.openDatabase(dataFolder() + "ConfigDB.db", GraphicsModule::CardDatabasePassPhrase()));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM CardSets WHERE Name='%1'").arg(kPackageSet);
    QVERIFY2(QTest::qWaitFor([&] { return scalar(db, count) == "1"; }, 120000), "the package's card set is imported");
    db.close();
    QVERIFY2(m_program.state() == QProcess::Running, "the first start imported it and runs on");
    QVERIFY(stopProgram());
}

void tst_Install::secondInstallKeepsTheLearnersState() {
    // The learner's mark in the installed language database, and their settings as they are now.
    {
        platform::Database db;
        QVERIFY(db.openDatabase(appFolder() + "lang.db", GraphicsModule::LanguageDatabasePassPhrase()));
        QVERIFY(db.execute("CREATE TABLE LearnersMark (Value INTEGER)"));
        db.close();
    }
    const QByteArray settingsBefore = digest(settingsFile());
    QVERIFY(QFile::setPermissions(appFolder() + "Mnemora", QFile::ReadOwner | QFile::WriteOwner)); // made stale

    QCOMPARE(install({"--from", testsupport::builtProgramFolder()}), 0);
    QVERIFY2(QFileInfo(appFolder() + "Mnemora").isExecutable(), "the program is replaced");
    platform::Database db;
    QVERIFY(db.openDatabase(appFolder() + "lang.db", GraphicsModule::LanguageDatabasePassPhrase()));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE name='LearnersMark'"), QString("1"));
    db.close();
    QCOMPARE(digest(settingsFile()), settingsBefore);
}

void tst_Install::uninstallRemovesWhatTheInstallAdded() {
    QVERIFY(!m_installed.isEmpty());
    QByteArray output;
    QCOMPARE(run("bash", {qEnvironmentVariable("MNEMORA_SOURCE_DIR") + "/scripts/install.sh", "--uninstall"}, &output),
             0);
    const QStringList left = filesUnder(home());
    for (const QString& file : m_installed)
        QVERIFY2(!left.contains(file), qPrintable(file));
    QVERIFY2(!QFileInfo::exists(appFolder()), "the program folder is gone");
    QVERIFY2(!QFileInfo::exists(home() + "/.local/share/mime"), "the file-type caches made for the install");
    QCOMPARE(run("xdg-mime", {"query", "default", "application/x-mnemora-package"}, &output), 0);
    QCOMPARE(output.trimmed(), QByteArray());
    // The learner's data and settings stay.
    QVERIFY(QFileInfo(dataFolder() + "ConfigDB.db").isFile());
    QVERIFY(QFileInfo(settingsFile()).isFile());
}

QTEST_MAIN(tst_Install)
#include "tst_install.moc"
