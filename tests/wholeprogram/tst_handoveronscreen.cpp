#include "platform/Database.h"
#include "store/GraphicsModule.h"
#include "tests/packages/ExchangePackage.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/wholeprogram/VirtualDisplay.h"
#include "tests/wholeprogram/WholeProgramKit.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

using namespace wholeprogram;

namespace {

const QString kPackageSet = QStringLiteral("Words From The Filer");

bool isMainWindow(const QRect& r) {
    return r.width() >= 1000;
}
bool isDialog(const QRect& r) {
    return r.width() > 50 && r.width() < 1000;
}

// The window ids in a root window property that xprop printed, in its order.
QList<quint64> windowIds(const QByteArray& xprop) {
    QList<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& m : hex.globalMatch(QString::fromLatin1(xprop)))
        ids << m.captured().toULongLong(nullptr, 16);
    return ids;
}

} // namespace

// A package opened from the file manager while the program runs, on a virtual display with a window
// manager: the learner has just clicked the file manager, which starts the program a second time with
// the package, as its launcher says. Each time the running program's package window must come up for
// that package in front of the file manager and the main window, the second start must end once the
// package window has closed, and the list must hold one more set.
class tst_HandOverOnScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void packagesFromTheFilerShowTheirWindowInFront_data();
    void packagesFromTheFilerShowTheirWindowInFront();
    void packagesOpenedTogetherShowTheirWindowsInTurn();

private:
    QProcessEnvironment environment() const;
    bool run(const QString& program, const QStringList& arguments);
    bool waitForLog(const QString& line, qint64 from, int ms = 120000);
    qint64 logMark() const { return QFileInfo(m_log).size(); }
    int importedSets();
    // The stacking order (bottom first) and the active window, as the window manager keeps them.
    QList<quint64> stacking() const {
        return windowIds(m_display.run("xprop", {"-root", "-notype", "_NET_CLIENT_LIST_STACKING"}));
    }
    quint64 activeWindow() const {
        const QList<quint64> ids = windowIds(m_display.run("xprop", {"-root", "-notype", "_NET_ACTIVE_WINDOW"}));
        return ids.isEmpty() ? 0 : ids.first();
    }
    QString describeStacking() const;
    // The learner goes back to the file manager and works in it: it is in front and has the keyboard.
    bool workInTheFiler();
    // A package window that is not among those, once one shows; "" when none came in time.
    QString newPackageWindow(const QStringList& seen);
    // The package window in front of the file manager and the main window, with the keyboard.
    bool inFront(const QString& window);

    VirtualDisplay m_display;
    QProcess m_windowManager;
    QProcess m_filer;
    QProcess m_program;
    testsupport::LocalHttpServer m_server;
    testsupport::ProgramFolderCopy m_folder;
    QTemporaryDir m_home;
    // The program's output and the pictures of the display, kept when a step failed.
    QTemporaryDir m_work{QDir::tempPath() + "/mnemora-handover-XXXXXX"};
    QString m_log;
    QString m_package;
    // Each import's first run of the archive tool takes the next number and waits until the test lets
    // that number go on, so that its package window stays for the looks.
    QString m_gates;
    int m_imports = 0;
    bool letImportGoOn() { return testsupport::writeFile(m_gates + "/go-" + QString::number(++m_imports), "go"); }
    QString m_filerWindow;
    QString m_mainWindow;
};

QProcessEnvironment tst_HandOverOnScreen::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_home.path();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_DATA_DIRS", home + "/.local/share:/usr/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("DISPLAY", m_display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("MNEMORA_UPDATE_INFO_URL", m_server.url("/update-info.txt"));
    env.insert("MNEMORA_PROGRAM_DIR", m_folder.path());
    env.insert("QT_LOGGING_RULES", "mnemora.startup.info=true");
    // No desktop session decides for xdg-open: it reads the launcher itself.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "DESKTOP_STARTUP_ID", "BROWSER"})
        env.remove(name);
    return env;
}

bool tst_HandOverOnScreen::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 120000)) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        qWarning("%s %s:\n%s", qPrintable(program), qPrintable(arguments.join(' ')), process.readAll().constData());
    return ok;
}

bool tst_HandOverOnScreen::waitForLog(const QString& line, qint64 from, int ms) {
    return QTest::qWaitFor(
        [&] {
            QFile file(m_log);
            if (file.open(QIODevice::ReadOnly) && file.seek(from) && file.readAll().contains(line.toUtf8()))
                return true;
            QTest::qWait(200);
            return false;
        },
        ms);
}

int tst_HandOverOnScreen::importedSets() {
    platform::Database db;
    if (!db.openDatabase(m_home.path() + "/ZorvekData/ConfigDB.db", GraphicsModule::CardDatabasePassPhrase()))
        return -1;
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM CardSets WHERE Name='%1'").arg(kPackageSet)).toInt();
}

QString tst_HandOverOnScreen::describeStacking() const {
    QStringList lines;
    const quint64 active = activeWindow();
    for (const quint64 id : stacking()) {
        const QString decimal = QString::number(id);
        const QRect r = m_display.geometry(decimal);
        lines << QStringLiteral("%1 \"%2\" %3x%4+%5+%6%7")
                     .arg(decimal, m_display.title(decimal))
                     .arg(r.width())
                     .arg(r.height())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(id == active ? QStringLiteral(" (active)") : QString());
    }
    return QStringLiteral("bottom first:\n") + lines.join(QLatin1Char('\n'));
}

bool tst_HandOverOnScreen::workInTheFiler() {
    const quint64 filer = m_filerWindow.toULongLong();
    return !m_display.xdotool({"windowactivate", "--sync", m_filerWindow}).isNull() &&
           m_display.click(m_filerWindow, {300, 300}) &&
           VirtualDisplay::poll([&] { return activeWindow() == filer && stacking().endsWith(filer); }, 30000);
}

QString tst_HandOverOnScreen::newPackageWindow(const QStringList& seen) {
    QString found;
    (void)VirtualDisplay::poll(
        [&] {
            for (const QString& id : m_display.windows("^Mnemora$")) {
                if (!seen.contains(id) && isDialog(m_display.geometry(id))) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        120000);
    return found;
}

bool tst_HandOverOnScreen::inFront(const QString& window) {
    const quint64 id = window.toULongLong();
    const quint64 main = m_mainWindow.toULongLong();
    const quint64 filer = m_filerWindow.toULongLong();
    const bool front = VirtualDisplay::poll(
        [&] {
            const QList<quint64> order = stacking();
            return order.endsWith(id) && order.indexOf(main) > order.indexOf(filer) && activeWindow() == id;
        },
        30000);
    if (!front)
        m_display.saveScreenshot(m_work.path() + "/not-in-front-" + window + ".png");
    return front;
}

void tst_HandOverOnScreen::initTestCase() {
    QVERIFY(m_home.isValid() && m_work.isValid() && m_folder.isValid());
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xmessage", "xdg-open", "xdg-mime",
                             "update-mime-database", "update-desktop-database"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
    QVERIFY(m_display.start());
    QProcessEnvironment displayEnv = QProcessEnvironment::systemEnvironment();
    displayEnv.insert("DISPLAY", m_display.name());
    m_windowManager.setProcessEnvironment(displayEnv);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start("openbox", {"--sm-disable"});
    QVERIFY2(VirtualDisplay::poll(
                 [&] {
                     return m_display.run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window");
                 },
                 30000),
             "the window manager runs");

    const QString home = m_home.path();
    QVERIFY(QDir().mkpath(home + "/runtime"));
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_server.setPage("/update-info.txt", updatePage());
    m_log = m_work.path() + "/program.log";
    {
        QSettings ini(home + "/.config/Mnemora/Mnemora.ini", QSettings::IniFormat);
        ini.setValue("Settings/UserLang", "Afrikaans");
        ini.setValue("Setting/DataPath", home + "/ZorvekData/");
        ini.setValue("Setting/TakeTourAtStartup", "No");
    }
    QVERIFY(QDir().mkpath(home + "/ZorvekData"));

    m_gates = m_work.path() + "/gates";
    QVERIFY(QDir().mkpath(m_gates));
    const QString tool = m_folder.path() + "Mnemora_7z";
    const QString realTool = QFileInfo(testsupport::builtProgramFolder() + "Mnemora_7z").canonicalFilePath();
    QVERIFY(QFile::remove(tool));
    QVERIFY(testsupport::writeFile(tool,
                                   QStringLiteral("#!/bin/sh\n"
                                                  "if [ \"$1\" = l ]; then\n"
                                                  "  n=1; while ! mkdir '%1'/run-$n 2>/dev/null; do n=$((n+1)); done\n"
                                                  "  while [ ! -e '%1'/go-$n ]; do sleep 0.1; done\n"
                                                  "fi\n"
                                                  "exec '%2' \"$@\"\n")
                                       .arg(m_gates, realTool)
                                       .toUtf8()));
    QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The package where a learner keeps downloads: blanks in its folder and its name.
    const QString packed = packagetest::PackExchange(m_work.path(), "words", [](platform::Database& db) {
        return db.execute(QStringLiteral("INSERT INTO SettingsT (Name) VALUES ('%1');"
                                         "INSERT INTO Table1 (Card_Front_Plain_Text, Card_Back, Card_Files, "
                                         "SuspendedCard) VALUES ('meadow', 'a field of grass', '', 0)")
                              .arg(kPackageSet));
    });
    QVERIFY2(!packed.isEmpty(), "the package is made");
    QVERIFY(QDir().mkpath(m_work.path() + "/My Downloads"));
    m_package = m_work.path() + "/My Downloads/words to learn.mnemora";
    QVERIFY(QFile::rename(packed, m_package));

    // The launcher and the package type as the install makes them, for this program folder.
    const QString source = qEnvironmentVariable("MNEMORA_SOURCE_DIR") + "/resources/desktop/";
    QString launcher = QString::fromUtf8(testsupport::readFile(source + "mnemora.desktop.in"));
    QVERIFY(!launcher.isEmpty());
    launcher.replace("@EXEC@", m_folder.path() + "Mnemora").replace("@TRYEXEC@", m_folder.path() + "Mnemora");
    QVERIFY(testsupport::writeFile(home + "/.local/share/applications/mnemora.desktop", launcher.toUtf8()));
    QVERIFY(QDir().mkpath(home + "/.local/share/mime/packages"));
    QVERIFY(QFile::copy(source + "mnemora-package.xml", home + "/.local/share/mime/packages/mnemora-package.xml"));
    QVERIFY(run("update-mime-database", {home + "/.local/share/mime"}));
    QVERIFY(run("update-desktop-database", {home + "/.local/share/applications"}));
    QVERIFY(testsupport::writeFile(home + "/.config/mimeapps.list",
                                   "[Default Applications]\napplication/x-mnemora-package=mnemora.desktop;\n"));

    // The program runs with a set's overview open.
    m_program.setProcessEnvironment(environment());
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.setStandardOutputFile(m_log, QIODevice::Append);
    m_program.start(m_folder.path() + "Mnemora", QStringList());
    QVERIFY(m_program.waitForStarted(30000));
    m_mainWindow = m_display.waitForWindow(".", 180000, isMainWindow);
    QVERIFY2(!m_mainWindow.isEmpty(), "the main window");
    QVERIFY2(waitForLog("main window in mode 0", 0, 180000), "the card-set list");
    const qint64 mark = logMark();
    QVERIFY(m_display.click(m_mainWindow, {m_display.geometry(m_mainWindow).width() / 2, 100}));
    QVERIFY(m_display.key(m_mainWindow, "Next Return"));
    QVERIFY2(waitForLog("main window in mode 1", mark), "the set's overview");

    // The file manager: a window over the program's, which the learner works in.
    m_filer.setProcessEnvironment(displayEnv);
    m_filer.start("xmessage", {"-geometry", "1180x700+20+40", "-name", "filer", "-title", "Files", "Files"});
    m_filerWindow = m_display.waitForWindow("^Files$", 60000);
    QVERIFY2(!m_filerWindow.isEmpty(), "the file manager's window");
}

void tst_HandOverOnScreen::cleanupTestCase() {
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        // The sanitized build's leak check at the exit takes a while on a loaded machine.
        if (!m_program.waitForFinished(180000))
            m_program.kill();
        m_program.waitForFinished(10000);
    }
    for (QProcess* process : {&m_filer, &m_windowManager}) {
        process->kill();
        process->waitForFinished(10000);
    }
    m_display.stop();
}

void tst_HandOverOnScreen::cleanup() {
    // An import left waiting goes on, so that the next one is not taken for it.
    while (QFileInfo::exists(m_gates + "/run-" + QString::number(m_imports + 1)))
        letImportGoOn();
    if (QTest::currentTestFailed()) {
        m_work.setAutoRemove(false);
        m_display.saveScreenshot(m_work.path() + "/failure-" + QTest::currentDataTag() + ".png");
        qWarning("windows on the display, %s", qPrintable(describeStacking()));
        qWarning("the program's output and the display's picture are kept in %s", qPrintable(m_work.path()));
    }
}

void tst_HandOverOnScreen::packagesFromTheFilerShowTheirWindowInFront_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QString package = m_work.path() + "/My Downloads/words to learn.mnemora";
    QTest::newRow("second start") << QString(m_folder.path() + "Mnemora") << QStringList{package};
    QTest::newRow("xdg-open, path") << QStringLiteral("xdg-open") << QStringList{package};
    QTest::newRow("xdg-open, file URL") << QStringLiteral("xdg-open")
                                        << QStringList{QUrl::fromLocalFile(package).toString(QUrl::FullyEncoded)};
}

void tst_HandOverOnScreen::packagesFromTheFilerShowTheirWindowInFront() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const int before = importedSets();
    QVERIFY(before >= 0);

    QVERIFY2(workInTheFiler(), qPrintable(describeStacking()));

    QProcess handOver;
    handOver.setProcessEnvironment(environment());
    handOver.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    handOver.start(program, arguments);
    QVERIFY(handOver.waitForStarted(30000));

    const QString window = newPackageWindow({});
    QVERIFY2(!window.isEmpty(), "the package window");
    qInfo("the package window showed %lld ms after the second start", clock.elapsed());
    QVERIFY2(inFront(window), qPrintable(describeStacking()));
    QVERIFY2(handOver.state() == QProcess::Running, "the second start waits for the package window");

    QVERIFY(letImportGoOn());
    QVERIFY2(QTest::qWaitFor([&] { return handOver.state() == QProcess::NotRunning; }, 120000),
             "the second start ends once the package is in");
    QCOMPARE(handOver.exitStatus(), QProcess::NormalExit);
    QVERIFY2(handOver.exitCode() == 0, handOver.readAll().constData());
    QVERIFY(m_display.waitUntilGone(window, 60000));
    QCOMPARE(importedSets(), before + 1);
    QVERIFY2(m_program.state() == QProcess::Running, "the program runs on");
}

// Three packages opened one right after the other, the first one's window still open when the others
// come: each shows its window in turn, in front, and is imported; each second start ends.
void tst_HandOverOnScreen::packagesOpenedTogetherShowTheirWindowsInTurn() {
    const int before = importedSets();
    QVERIFY(before >= 0);
    QVERIFY2(workInTheFiler(), qPrintable(describeStacking()));
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 3; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        QProcess& start = *starts.back();
        start.setProcessEnvironment(environment());
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(m_folder.path() + "Mnemora", {m_package});
        QVERIFY(start.waitForStarted(30000));
    }
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        const QString window = newPackageWindow(seen);
        QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("package window %1").arg(i + 1)));
        QVERIFY2(inFront(window), qPrintable(describeStacking()));
        seen << window;
        QVERIFY(letImportGoOn());
        QVERIFY(m_display.waitUntilGone(window, 120000));
    }
    for (const auto& start : starts) {
        QVERIFY2(QTest::qWaitFor([&] { return start->state() == QProcess::NotRunning; }, 120000),
                 "each second start ends");
        QCOMPARE(start->exitCode(), 0);
    }
    QCOMPARE(importedSets(), before + 3);
    QVERIFY2(m_program.state() == QProcess::Running, "the program runs on");
}

QTEST_MAIN(tst_HandOverOnScreen)
#include "tst_handoveronscreen.moc"
