/*
 * Tests that processes are found and ended by name and by file path, using real children: copies
 * of /bin/sleep under chosen names, and shell scripts that block while reading from a FIFO.
 * Helpers put every file in one temporary folder held by the test object, and start() keeps each
 * QProcess in a member vector. Each test starts its children, waits until the platform functions
 * see them, calls the kill functions, and checks which children ended, then kills the others
 * itself.
 */
#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/stat.h>

// Real child processes, found and ended by name.
class tst_Processes : public QObject {
    Q_OBJECT
private slots:
    void findsProgramsAndScriptsByName_data();
    void findsProgramsAndScriptsByName();
    void killEndsEveryMatchIncludingOnesIgnoringTerm();
    void byPathEndsOnlyThatFile();

private:
    // Copies /bin/sleep into the temporary folder under the given name, which may include a
    // subfolder; an existing copy is reused, so the four "program" rows share one file.
    QString copyProgram(const QString& name);
    // Writes the text into a scripts subfolder and makes it readable, writable and executable by
    // the owner only, so it can be started directly through its first line.
    QString writeScript(const QString& name, const QByteArray& text);
    // A script's text that waits for ever without a child: a forked child carries the script's name
    // until it runs its own program, and would be found (and counted) with it.
    QByteArray holdingScript(const QByteArray& shell, const QByteArray& before = {});
    QProcess* start(const QString& program, const QStringList& arguments = {});

    // One folder for every file the tests make, shared across test functions and data rows.
    QTemporaryDir m_dir;
    // Owns every started QProcess, so the pointers start() returns stay valid for the rest of the
    // test run.
    std::vector<std::unique_ptr<QProcess>> m_children;
};

QString tst_Processes::copyProgram(const QString& name) {
    const QString path = m_dir.path() + QLatin1Char('/') + name;
    if (!QFile::exists(path))
        QFile::copy(QStringLiteral("/bin/sleep"), path);
    return path;
}

QString tst_Processes::writeScript(const QString& name, const QByteArray& text) {
    QDir(m_dir.path()).mkpath(QStringLiteral("scripts"));
    const QString path = m_dir.path() + QStringLiteral("/scripts/") + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    // Permissions are set after closing, and the execute bit is what lets QProcess run the script
    // by its path.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray tst_Processes::holdingScript(const QByteArray& shell, const QByteArray& before) {
    // Opening a pipe that nobody writes to blocks for good.
    const QByteArray fifo = QFile::encodeName(m_dir.path() + QStringLiteral("/hold.fifo"));
    // The FIFO is made once, on the first call, and later calls reuse it.
    if (!QFile::exists(QFile::decodeName(fifo)) && ::mkfifo(fifo.constData(), 0600) != 0)
        qWarning("could not make %s", fifo.constData());
    // For example, holdingScript("#!/bin/sh", "trap '' TERM\n") yields the shebang line, the trap
    // line, then read line <'…/hold.fifo'; read is a shell builtin, so no child process is forked.
    return shell + '\n' + before + "read line <'" + fifo + "'\n";
}

namespace {

// The process ignores SIGTERM (its trap is set).
bool ignoresTerm(qint64 pid) {
    // SigIgn in /proc/<pid>/status is a hex mask whose bit n-1 is set when signal n is ignored;
    // for SIGTERM (15) that is 0x4000.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1));
    return false;
}

} // namespace

// A failed start only warns; the process is still kept and returned, so the caller's state check
// reports the failure.
QProcess* tst_Processes::start(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    if (!process->waitForStarted(10000))
        qWarning("could not start %s", qPrintable(program));
    m_children.push_back(std::move(process));
    return m_children.back().get();
}

void tst_Processes::findsProgramsAndScriptsByName_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    // The program's name is longer than the 15 characters the kernel keeps as a process name.
    QTest::newRow("program, same case") << "program"
                                        << "Mnra_fmedia_stand_in" << true;
    QTest::newRow("program, upper case") << "program"
                                         << "MNRA_FMEDIA_STAND_IN" << true;
    // A shortened and a lengthened name both fail, so the whole name must match, though in any
    // case.
    QTest::newRow("program, prefix") << "program"
                                     << "Mnra_fmedia_stand" << false;
    QTest::newRow("program, longer") << "program"
                                     << "Mnra_fmedia_stand_in2" << false;
    QTest::newRow("script, lower case") << "script"
                                        << "updater_stand_in_script" << true;
    QTest::newRow("script, prefix") << "script"
                                    << "Updater_Stand_In" << false;
    // With an option on the first line, the kernel runs the shell as "/bin/sh -e <script>", so the
    // script's path is not the command line's second word, yet it must still be found.
    QTest::newRow("script with option") << "option script"
                                        << "Option_Script_Stand_In" << true;
    // An empty query matches nothing.
    QTest::newRow("empty name") << "program"
                                << "" << false;
}

void tst_Processes::findsProgramsAndScriptsByName() {
    QFETCH(QString, kind);
    QFETCH(QString, query);
    QFETCH(bool, found);
    QProcess* child = nullptr;
    if (kind == QLatin1String("program"))
        child = start(copyProgram(QStringLiteral("Mnra_fmedia_stand_in")), {QStringLiteral("60")});
    else if (kind == QLatin1String("script"))
        child = start(writeScript(QStringLiteral("Updater_Stand_In_Script"), holdingScript("#!/bin/sh")));
    else
        child = start(writeScript(QStringLiteral("Option_Script_Stand_In"), holdingScript("#!/bin/sh -e")));
    // Confirms the child really runs before the query, so a false result means lookup failed
    // rather than launch.
    QCOMPARE(child->state(), QProcess::Running);
    QCOMPARE(platform::IsProcessRunning(query), found);
    // Ends the child before the next row, which reuses the same program file.
    child->kill();
    child->waitForFinished(10000);
}

void tst_Processes::killEndsEveryMatchIncludingOnesIgnoringTerm() {
    // The pid keeps a run beside another run of this test from killing its children.
    const QString name = QStringLiteral("Kill_Me_Stand_In_%1").arg(QCoreApplication::applicationPid());
    QProcess* program = start(copyProgram(name), {QStringLiteral("60")});
    // The script has the same name as the copied program and ignores SIGTERM through its trap.
    QProcess* stubborn = start(writeScript(name, holdingScript("#!/bin/sh", "trap '' TERM\n")));
    QProcess* other = start(copyProgram(QStringLiteral("Kill_Me_Not_Stand_In")), {QStringLiteral("60")});
    QTRY_VERIFY_WITH_TIMEOUT(platform::IsProcessRunning(name), 10000);
    // Waits until the trap is in effect, or a kill arriving earlier would end the script by
    // SIGTERM and prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(ignoresTerm(stubborn->processId()), 10000);

    // The query is upper case, and 2 counts the program and the script, but not the child whose
    // name only starts the same.
    QCOMPARE(platform::KillProcesses(name.toUpper()), 2);
    QTRY_COMPARE_WITH_TIMEOUT(program->state(), QProcess::NotRunning, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(stubborn->state(), QProcess::NotRunning, 10000);
    // CrashExit means the script was ended by a signal, despite ignoring SIGTERM.
    QCOMPARE(stubborn->exitStatus(), QProcess::CrashExit);
    QVERIFY(!platform::IsProcessRunning(name));
    QCOMPARE(other->state(), QProcess::Running);
    // Nothing is left to match, so a second call ends nothing and returns 0.
    QCOMPARE(platform::KillProcesses(name), 0);
    other->kill();
    other->waitForFinished(10000);
}

void tst_Processes::byPathEndsOnlyThatFile() {
    // The same name in two folders, a link to a system program and a script: each found by its path only.
    const QString name = QStringLiteral("Path_Stand_In");
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("one")) && QDir(m_dir.path()).mkpath(QStringLiteral("two")));
    const QString one = copyProgram(QStringLiteral("one/") + name);
    const QString two = copyProgram(QStringLiteral("two/") + name);
    const QString link = m_dir.path() + QStringLiteral("/one/Link_Stand_In");
    // A symbolic link to /bin/sleep, so the running program's own file differs from the path it
    // was started by.
    QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), link));
    const QString script = writeScript(name, holdingScript("#!/bin/sh"));
    QProcess* first = start(one, {QStringLiteral("60")});
    QProcess* second = start(two, {QStringLiteral("60")});
    QProcess* linked = start(link, {QStringLiteral("60")});
    QProcess* scripted = start(script);
    for (const QString& path : {one, two, link, script})
        QTRY_VERIFY2_WITH_TIMEOUT(platform::IsFileRunning(path), qPrintable(path), 10000);
    // A path nobody runs is not found.
    QVERIFY(!platform::IsFileRunning(QStringLiteral("/bin/sleep.not")));

    // Each call ends exactly one process, and the copy in the other folder with the same name
    // survives, as checked below.
    QCOMPARE(platform::KillProcessesRunning(one), 1);
    QCOMPARE(platform::KillProcessesRunning(link), 1);
    QCOMPARE(platform::KillProcessesRunning(script), 1);
    QTRY_COMPARE_WITH_TIMEOUT(first->state(), QProcess::NotRunning, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(linked->state(), QProcess::NotRunning, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(scripted->state(), QProcess::NotRunning, 10000);
    QCOMPARE(second->state(), QProcess::Running);
    QVERIFY(!platform::IsFileRunning(one));
    second->kill();
    second->waitForFinished(10000);
}

QTEST_GUILESS_MAIN(tst_Processes)
#include "tst_processes.moc"
