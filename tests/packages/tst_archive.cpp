/*
 * Tests the archive run and package extraction with the real /usr/bin/7zz tool, linked under the
 * program's tool name in a temporary program folder. initTestCase sets up that folder and must run
 * before every other test. The tests cover the progress-log parser and packing and extracting
 * names that shell text would mangle. They also cover start failures, killing a run, ending a
 * leftover tool, and a watch check stopping a run. Other tests check refusing hostile packages
 * without touching the data folder, which entry names are accepted, and staging-folder permissions
 * and cleanup. snapshot lets tests compare whole folder trees, and listAPipe with letThePipeGo
 * keeps a tool blocked until a test releases it.
 */
#include "packages/PackageExtraction.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "store/GraphicsModule.h"
#include "tests/packages/ZipWriter.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using PackageExtraction::StagedPackage;
using testsupport::readFile;
using testsupport::writeFile;
using testsupport::ZipEntry;

// The archive runs with the real tool: a program folder of the test's own holds "Mnemora_7z", a link
// to Debian's 7zz, as the build's program folder does.
class tst_Archive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void parsesTheProgressLog_data();
    void parsesTheProgressLog();
    void packsAndExtractsAwkwardNamesWithoutRunningThem();
    void startFailsAtOnce_data();
    void startFailsAtOnce();
    void cancelKillsToolAndScriptTogether();
    void endsALeftoverToolFirst();
    void aFailedWatchStopsTheRun();
    void refusesHostilePackages_data();
    void refusesHostilePackages();
    void acceptsOnlyThePackagesOwnEntries_data();
    void acceptsOnlyThePackagesOwnEntries();
    void stagingFoldersArePrivateAndLeftoversGo();

private:
    // The path exists only after initTestCase has made the link, and IsFileRunning checks in
    // several tests look for this exact path.
    QString tool() const { return m_program.path() + QStringLiteral("/Mnemora_7z"); }
    // Every file under the folder with its bytes, but the run's own script and log.
    static QMap<QString, QByteArray> snapshot(const QString& folder);
    static QStringList stagingFolders(const QString& dataPath);
    // A list.txt in the folder naming a pipe there that nobody writes: the tool packing it waits on it
    // until it is killed or the pipe is let go.
    static bool listAPipe(const QString& folder);
    // A tool waiting on the folder's pipe reads its end and finishes; nothing when none waits.
    static void letThePipeGo(const QString& folder);
    QString makePackage(const QString& folder, const QMap<QString, QByteArray>& files, const QString& password);

    // Lives for the whole test case, so the link stays valid until the object is destroyed after
    // cleanupTestCase.
    QTemporaryDir m_program;
    QTemporaryDir m_work;
};

void tst_Archive::initTestCase() {
    QVERIFY(QFile::exists(QStringLiteral("/usr/bin/7zz")));
    // A symbolic link rather than a copy, so the tool runs under the program folder's own path.
    QVERIFY(QFile::link(QStringLiteral("/usr/bin/7zz"), tool()));
    platform::Paths::SetAppFolder(m_program.path() + QLatin1Char('/'));
}

void tst_Archive::cleanupTestCase() {
    // Resets the app folder, so a later user of Paths does not point into a removed temporary
    // folder.
    platform::Paths::SetAppFolder(QString());
}

QMap<QString, QByteArray> tst_Archive::snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden and System include dot files and special files such as pipes. Folders are recorded as
    // "<folder>", so an added empty folder also changes the snapshot.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(folder.size());
        // cmd.sh and logger.txt are written by each run itself, so leaving them out lets before
        // and after snapshots match.
        if (it.fileName() == QLatin1String("cmd.sh") || it.fileName() == QLatin1String("logger.txt"))
            continue;
        files.insert(name, it.fileInfo().isFile() ? readFile(path) : QByteArray("<folder>"));
    }
    return files;
}

bool tst_Archive::listAPipe(const QString& folder) {
    // A read-only open of a FIFO blocks until some process opens it for writing. The tool packing
    // the "pipe" entry from list.txt therefore waits there.
    return ::mkfifo(QFile::encodeName(folder + QStringLiteral("pipe")).constData(), 0600) == 0 &&
           writeFile(folder + QStringLiteral("list.txt"), "pipe\n");
}

void tst_Archive::letThePipeGo(const QString& folder) {
    // With O_NONBLOCK, a write open of a FIFO fails when no reader is waiting, so this call never
    // blocks. When a reader does wait, closing the write end gives it end of file.
    const int end = ::open(QFile::encodeName(folder + QStringLiteral("pipe")).constData(), O_WRONLY | O_NONBLOCK);
    if (end >= 0)
        ::close(end);
}

QStringList tst_Archive::stagingFolders(const QString& dataPath) {
    // Only entries carrying the staging prefix count, including hidden ones.
    return QDir(dataPath).entryList({QStringLiteral("Mnemora-staging-*")}, QDir::AllEntries | QDir::Hidden);
}

// Packs the files (names relative to the folder) with the tool as a package run does.
QString tst_Archive::makePackage(const QString& folder, const QMap<QString, QByteArray>& files,
                                 const QString& password) {
    // The source folder is removed on return, which happens only after wait has finished the run.
    QTemporaryDir source;
    QString list;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        writeFile(source.path() + QLatin1Char('/') + it.key(), it.value());
        list += it.key() + QLatin1Char('\n');
    }
    writeFile(source.path() + QStringLiteral("/list.txt"), list.toUtf8());
    const QString target = folder + QStringLiteral("made.Mnemora");
    // Removes any previous archive at the target, so each call starts without an archive there.
    QFile::remove(target);
    platform::ArchiveRun run;
    // Returns the empty text if the start fails, the wait fails, or the tool exits non-zero.
    // Callers then fail at the rename or size check that uses the result.
    if (!run.start(tool(), PackageFormat::PackArguments(target, password, source.path() + QStringLiteral("/list.txt")),
                   source.path()) ||
        !run.wait() || run.exitCode() != 0)
        return QString();
    return target;
}

void tst_Archive::parsesTheProgressLog_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("done");
    // Only the final line is read: "45%" after "Scanning" gives 45. In the next row, an earlier
    // percentage does not count once the last text line has none.
    QTest::newRow("blanks, number, percent, text") << QByteArray("Scanning\n  45% 3 + a.mp3") << true << 45.0 << false;
    QTest::newRow("no percent") << QByteArray("  45% 3\nEverything is Ok\n") << false << 0.0 << false;
    QTest::newRow("not a number") << QByteArray("abc% done") << false << 0.0 << false;
    // A DoneMnemora line sets done and gives 100, even though the last percentage written was 99.
    QTest::newRow("marker") << QByteArray("  99%\b\b\b   \b\b\b\nEverything is Ok\nDoneMnemora\n") << true << 100.0
                            << true;
    QTest::newRow("empty log") << QByteArray() << false << 0.0 << false;
    // Backspaces erase what they step back over: "5% + a" is rewritten as "12% + a", and the
    // trailing blanks and backspaces leave 12.
    QTest::newRow("backspace rewrites") << QByteArray(
                                               "  5% + a\b\b\b\b\b\b\b\b 12% + a\b\b\b\b\b\b\b\b        \b\b\b\b")
                                        << true << 12.0 << false;
    // Text after the last carriage return replaces the line, so 31 wins over 10 and 20.
    QTest::newRow("carriage return rewrites") << QByteArray(" 10%\r 20%\r 31% x") << true << 31.0 << false;
}

void tst_Archive::parsesTheProgressLog() {
    QFETCH(QByteArray, log);
    QFETCH(bool, hasValue);
    QFETCH(double, value);
    QFETCH(bool, done);
    const platform::LogProgress progress = platform::ParseProgressLog(log);
    QCOMPARE(progress.hasValue, hasValue);
    if (hasValue)
        QCOMPARE(progress.value, value);
    QCOMPARE(progress.done, done);
}

void tst_Archive::packsAndExtractsAwkwardNamesWithoutRunningThem() {
    testsupport::TempDataFolder data;
    // Names that would run something if they were ever pasted into shell text.
    const QString awkward = QStringLiteral("a b 'q' \"d\" $HOME `touch pwned` $(touch pwned) كلمة");
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("Import.db.Quillet"), QByteArray("exchange database bytes")},
        {QStringLiteral("J/") + awkward + QStringLiteral(".mp3.Quillet"), QByteArray(70000, 'm')},
        {QStringLiteral("J/picture ") + awkward + QStringLiteral(".png.Quillet"), QByteArray("\x89PNG\0\1", 6)},
    };
    QString list;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY(writeFile(data.dataPath() + it.key(), it.value()));
        list += it.key() + QLatin1Char('\n');
    }
    // stray.txt is in the folder but not in list.txt. The listing compare below requires that it
    // was not packed.
    QVERIFY(writeFile(data.dataPath() + QStringLiteral("stray.txt"), "not packed"));
    QVERIFY(writeFile(data.dataPath() + QStringLiteral("list.txt"), list.toUtf8()));
    const QString targetFolder = data.root() + awkward + QLatin1Char('/');
    QVERIFY(QDir().mkpath(targetFolder));
    const QString target = targetFolder + awkward + QStringLiteral(".Mnemora");
    const QString password = GraphicsModule::ArchivePassPhrase();

    platform::ArchiveRun run;
    QList<double> ticks;
    // Collects every progress value, and the last one must be exactly 100.
    connect(&run, &platform::ArchiveRun::progressChanged, this, [&](double value) { ticks.append(value); });
    QVERIFY2(run.start(tool(), PackageFormat::PackArguments(target, password, data.dataPath() + "list.txt"),
                       data.dataPath()),
             qPrintable(run.error()));
    QVERIFY(run.wait());
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(!ticks.isEmpty());
    QCOMPARE(ticks.last(), 100.0);
    QVERIFY(readFile(run.logPath()).endsWith("DoneMnemora\n"));
    const QByteArray script = readFile(data.dataPath() + QStringLiteral("cmd.sh"));
    // The run's script must not hold the pass phrase or the string "ZorvekData", and must not
    // contain carriage returns.
    QVERIFY(!script.contains(password.toUtf8()) && !script.contains("ZorvekData") && !script.contains('\r'));

    // Exactly the listed files, each encrypted.
    QProcess lister;
    // "-slt" gives the tool's technical listing. It is parsed into entry paths, and every entry
    // must be marked "Encrypted = +".
    lister.start(QStringLiteral("/usr/bin/7zz"), {QStringLiteral("l"), QStringLiteral("-slt"), target});
    QVERIFY(lister.waitForFinished(60000));
    const QByteArray listing = lister.readAllStandardOutput();
    QStringList listed;
    for (const platform::ArchiveEntry& entry : platform::ParseTechnicalListing(listing))
        listed.append(entry.path);
    listed.sort();
    QStringList expected = files.keys();
    expected.sort();
    QCOMPARE(listed, expected);
    QCOMPARE(listing.count("Encrypted = +"), qsizetype(files.size()));

    // Extracted through the package checks, byte for byte.
    StagedPackage staged = PackageExtraction::ExtractPackage(run, target, data.dataPath(), {});
    QVERIFY2(staged.outcome == StagedPackage::Staged, qPrintable(staged.reason));
    QVERIFY(staged.stagingFolder.startsWith(data.dataPath()));
    QStringList accepted = staged.acceptedEntries;
    accepted.sort();
    QCOMPARE(accepted, expected);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QCOMPARE(readFile(staged.stagingFolder + it.key()), it.value());
    // Discard must remove the staging folder, so none is left afterwards.
    PackageExtraction::Discard(staged);
    QVERIFY(stagingFolders(data.dataPath()).isEmpty());

    QDirIterator everything(data.root(), QDir::AllEntries | QDir::Hidden, QDirIterator::Subdirectories);
    while (everything.hasNext())
        QVERIFY2(everything.next().section(QLatin1Char('/'), -1) != QLatin1String("pwned"), "a name was run");
}

void tst_Archive::startFailsAtOnce_data() {
    QTest::addColumn<QString>("toolPath");
    QTest::addColumn<QString>("folder");
    // An empty field means the default: tool() for the program, and a fresh temporary folder for
    // the working folder.
    QTest::newRow("missing tool") << "missing"
                                  << "";
    QTest::newRow("missing working folder") << ""
                                            << "/nonexistent-mnemora-folder/";
    // The run writes its script into the working folder, and /proc/ does not accept that.
    QTest::newRow("working folder not writable") << ""
                                                 << "/proc/";
}

void tst_Archive::startFailsAtOnce() {
    QFETCH(QString, toolPath);
    QFETCH(QString, folder);
    QTemporaryDir work;
    const QString program = toolPath.isEmpty() ? tool() : work.path() + QLatin1Char('/') + toolPath;
    const QString workingFolder = folder.isEmpty() ? work.path() + QLatin1Char('/') : folder;
    platform::ArchiveRun run;
    // The start itself says it failed (no run to wait for); how long its look for a leftover tool takes
    // is the machine's load, not the point.
    QVERIFY(!run.start(program, {QStringLiteral("i")}, workingFolder));
    QVERIFY(!run.error().isEmpty());
    // After a failed start the run counts as done and not running, and wait returns true at once.
    QVERIFY(run.isDone());
    QVERIFY(!run.isRunning());
    QVERIFY(run.wait()); // nothing to wait for
}

void tst_Archive::cancelKillsToolAndScriptTogether() {
    QTemporaryDir work;
    const QString folder = work.path() + QLatin1Char('/');
    // The tool waits on a pipe until the cancel. A tool packing a large file instead once ended before a
    // loaded machine's slow look through the process list had found it.
    QVERIFY(listAPipe(folder));
    // A tool that the kill missed does not wait for ever.
    const auto release = qScopeGuard([&] { letThePipeGo(folder); });
    platform::ArchiveRun run;
    QVERIFY(run.start(tool(), PackageFormat::PackArguments(folder + "pipe.Mnemora", "secret", folder + "list.txt"),
                      folder));
    // Waits up to 60 seconds for the tool process. On timeout it shows the last 300 bytes of the
    // run's log.
    QTRY_VERIFY2_WITH_TIMEOUT(platform::IsFileRunning(tool()), readFile(run.logPath()).right(300).constData(), 60000);
    bool cancelProcess = false;
    // Kills the run from a timer 200 ms into wait and sets the flag that the wait's check reads.
    QTimer::singleShot(200, &run, [&] {
        run.kill();
        cancelProcess = true;
    });
    QVERIFY(!run.wait([&] { return cancelProcess; }));
    QVERIFY(run.wasKilled());
    QVERIFY(!run.isRunning());
    // A killed run reports exit code -1, not the tool's own code.
    QCOMPARE(run.exitCode(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!platform::IsFileRunning(tool()), 5000);
    // The script died with the tool: it never got to mark the log.
    QTest::qWait(300);
    QVERIFY(!readFile(run.logPath()).contains("DoneMnemora"));
}

void tst_Archive::endsALeftoverToolFirst() {
    QTemporaryDir work;
    const QString folder = work.path() + QLatin1Char('/');
    // Tools reading their input until the end, which never comes: one left by this program folder,
    // and one of another program folder's copy, at work beside it.
    QTemporaryDir otherProgram;
    const QString otherTool = otherProgram.path() + QStringLiteral("/Mnemora_7z");
    QVERIFY(QFile::link(QStringLiteral("/usr/bin/7zz"), otherTool));
    // "a -tzip <name> -si" packs standard input. QProcess keeps that input open and never closes
    // it, so both tools wait for ever.
    const auto endless = [&](const QString& name) {
        return QStringList{QStringLiteral("a"), QStringLiteral("-tzip"), folder + name, QStringLiteral("-si")};
    };
    QProcess leftover;
    leftover.start(tool(), endless(QStringLiteral("left.zip")));
    QProcess others;
    others.start(otherTool, endless(QStringLiteral("others.zip")));
    QVERIFY(leftover.waitForStarted(10000));
    QVERIFY(others.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(platform::IsFileRunning(tool()), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(platform::IsFileRunning(otherTool), 20000);
    QVERIFY(writeFile(folder + QStringLiteral("small.txt"), "small"));
    QVERIFY(writeFile(folder + QStringLiteral("list.txt"), "small.txt\n"));
    // An old log in the folder. The new run must replace it, not add to it.
    QVERIFY(writeFile(folder + QStringLiteral("logger.txt"), "an old log\n"));
    platform::ArchiveRun run;
    QVERIFY2(
        run.start(tool(), PackageFormat::PackArguments(folder + "new.Mnemora", "secret", folder + "list.txt"), folder),
        qPrintable(run.error()));
    // The leftover started from this program folder's path must have ended because of the start.
    QVERIFY(leftover.state() == QProcess::NotRunning || leftover.waitForFinished(5000));
    QVERIFY(run.wait());
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(!readFile(run.logPath()).contains("an old log"));
    // The copy from the other program folder must still be running, so only the tool at this
    // program folder's path is ended.
    QCOMPARE(others.state(), QProcess::Running);
    others.kill();
    QVERIFY(others.waitForFinished(5000));
}

void tst_Archive::aFailedWatchStopsTheRun() {
    // How an extraction that outgrows its listed size is stopped: the watch fails at its first look. The
    // tool waits on a pipe, so that it is still at work then, however late that look comes.
    QTemporaryDir work;
    const QString folder = work.path() + QLatin1Char('/');
    QVERIFY(listAPipe(folder));
    platform::ArchiveRun run;
    int looks = 0;
    // The check returns ++looks < 1, so its first call makes looks 1 and returns false. The run
    // must stop at that first look.
    run.tickCheck = [&] { return ++looks < 1; };
    QVERIFY(run.start(tool(), PackageFormat::PackArguments(folder + "pipe.Mnemora", "secret", folder + "list.txt"),
                      folder));
    // A run that the watch failed to stop ends, and the test with it, rather than waiting for ever.
    const auto release = qScopeGuard([&] { letThePipeGo(folder); });
    // A 60-second backstop that releases the pipe even if the failed check never stops the tool.
    QTimer::singleShot(60000, &run, [&] { letThePipeGo(folder); });
    QVERIFY(!run.wait());
    QVERIFY(run.wasKilled());
    // Exactly one look: no further checks follow the one that failed.
    QCOMPARE(looks, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!platform::IsFileRunning(tool()), 5000);
}

void tst_Archive::refusesHostilePackages_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<QString>("because"); // a piece of the reason: the check that must refuse it
    // Most rows keep the exchange database, so their refusal must come from the other entry. The
    // "no exchange database" row leaves it out.
    const ZipEntry database{"Import.db.Quillet", "database"};
    QTest::newRow("parent folder") << "zip" << QList<ZipEntry>{database, {"../x", "escaped"}} << QString("leave");
    QTest::newRow("absolute name") << "zip" << QList<ZipEntry>{database, {"/etc/mnemora-test-x", "escaped"}}
                                   << QString("leave");
    QTest::newRow("up out of J") << "zip" << QList<ZipEntry>{database, {"J/../../x", "escaped"}} << QString("leave");
    QTest::newRow("backslash") << "zip" << QList<ZipEntry>{database, {"J\\..\\..\\x", "escaped"}} << QString("leave");
    // Mode 0120777 turns the entry into a symbolic link whose target is /etc/passwd.
    QTest::newRow("symbolic link") << "zip" << QList<ZipEntry>{database, {"J/link.mp3.Quillet", "/etc/passwd", 0120777}}
                                   << QString("is a link");
    QTest::newRow("one name twice") << "zip"
                                    << QList<ZipEntry>{database, {"J/a.mp3.Quillet", "one"}, {"J/a.mp3.Quillet", "two"}}
                                    << QString("occurs twice");
    QTest::newRow("line break in a name")
        << "zip" << QList<ZipEntry>{database, {"J/a\nb.mp3.Quillet", "x"}} << QString("was not listed");
    // A name the tool writes as other bytes than it lists could never be removed by name again.
    QTest::newRow("name not UTF-8") << "zip"
                                    << QList<ZipEntry>{database, {"J/\xff\xfe.mp3.Quillet", QByteArray(300000, 'n')}}
                                    << QString("not UTF-8");
    // "J/" plus twenty "d/" plus "x" is twenty-two levels deep.
    QTest::newRow("too deep") << "zip"
                              << QList<ZipEntry>{database,
                                                 {QByteArray("J/") + QByteArray("d/").repeated(20) + "x", "x"}}
                              << QString("too deep");
    QTest::newRow("no exchange database")
        << "zip" << QList<ZipEntry>{{"J/a.mp3.Quillet", "media"}} << QString("no exchange database");
    // The free space given is kFreeSpaceMargin + 2048, while the entry holds 4096 bytes, so it
    // exceeds the space by 2048 bytes.
    QTest::newRow("past the free space") << "space"
                                         << QList<ZipEntry>{database, {"J/a.mp3.Quillet", QByteArray(4096, 'x')}}
                                         << QString("free space");
    QTest::newRow("wrong password") << "password" << QList<ZipEntry>{} << QString("tool failed (2)");
    // The tool's own words follow: an archive cut short it reports in its listing, not on its error output.
    QTest::newRow("cut in half") << "truncated" << QList<ZipEntry>{}
                                 << QString("cannot be read: Unexpected end of archive.");
    QTest::newRow("not an archive") << "text" << QList<ZipEntry>{} << QString("Cannot open the file as archive.");
}

void tst_Archive::refusesHostilePackages() {
    QFETCH(QString, kind);
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(QString, because);
    testsupport::TempDataFolder data;
    // Existing files in the data folder and media folder make any overwrite or removal show in the
    // snapshots.
    QVERIFY(writeFile(data.dataPath() + QStringLiteral("ConfigDB.db"), "the card database"));
    QVERIFY(writeFile(data.mediaFolder() + QStringLiteral("a.mp3"), "the learner's own file"));
    QTemporaryDir outside;
    // The package lies outside the data folder, and its name holds "$x" and backticks.
    const QString package = outside.path() + QStringLiteral("/hostile $x `y`.Mnemora");
    QByteArray noise(50000, Qt::Uninitialized);
    // Deterministic pseudo-random bytes from seed 99. With 70000 of them packed, the archive must
    // exceed 60000 bytes before it is cut in half.
    quint32 state = 99;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    const QMap<QString, QByteArray> goodFiles = {{"Import.db.Quillet", noise}, {"J/a.mp3.Quillet", noise.left(20000)}};
    // "zip" and "space" rows are written raw with writeZip, so the tool never shapes their
    // entries.
    if (kind == QLatin1String("zip") || kind == QLatin1String("space")) {
        QVERIFY(testsupport::writeZip(package, entries));
    } else if (kind == QLatin1String("password")) {
        // Packed with another pass phrase, so extracting with the program's own pass phrase fails
        // in the tool.
        QVERIFY(
            QFile::rename(makePackage(outside.path() + "/", goodFiles, QStringLiteral("another password")), package));
    } else if (kind == QLatin1String("truncated")) {
        const QByteArray whole =
            readFile(makePackage(outside.path() + "/", goodFiles, GraphicsModule::ArchivePassPhrase()));
        QVERIFY(whole.size() > 60000);
        QVERIFY(writeFile(package, whole.left(whole.size() / 2)));
    } else {
        QVERIFY(writeFile(package, "PK but not really an archive"));
    }
    // Snapshots of the data folder and of the whole root. Each must come out identical after every
    // refused extraction.
    const QMap<QString, QByteArray> before = snapshot(data.dataPath());
    const QMap<QString, QByteArray> outsideBefore = snapshot(data.root());

    // Extracted whole, and with the exchange database taken out first by a tool of its own.
    for (const bool databaseFirst : {false, true}) {
        platform::ArchiveRun run;
        // Only the "space" kind passes a free-space figure, and every other kind passes -1.
        const qint64 space = kind == QLatin1String("space") ? platform::kFreeSpaceMargin + 2048 : -1;
        PackageExtraction::ExchangeDatabaseUse use;
        if (databaseFirst) {
            use.target = data.dataPath() + QStringLiteral("Import.db");
            // The database-first case uses a callback that only reports whether the extracted
            // database file exists.
            use.use = [](const QString& path, QString*) { return QFile::exists(path); };
        }
        StagedPackage staged = PackageExtraction::ExtractPackage(run, package, data.dataPath(), {}, space, use);
        QCOMPARE(staged.outcome, StagedPackage::Refused);
        QVERIFY2(staged.reason.contains(because), qPrintable(staged.reason));
        // A refusal leaves no staging folder, neither in the result nor on disk.
        QVERIFY(staged.stagingFolder.isEmpty());
        QCOMPARE(stagingFolders(data.dataPath()), QStringList());
        QCOMPARE(snapshot(data.dataPath()), before);
        QCOMPARE(snapshot(data.root()), outsideBefore);
        // The absolute-name entry must not have been written under /etc.
        QVERIFY(!QFile::exists(QStringLiteral("/etc/mnemora-test-x")));
        // No tool process may outlive a refused extraction.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::IsFileRunning(tool()), 5000);
    }
}

void tst_Archive::acceptsOnlyThePackagesOwnEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");
    // Going by these rows, an accepted entry is the exchange database at the top or directly in
    // J/, or a file one level under J/ with a non-empty name and a single ".Quillet" suffix.
    // Built-in icon and sound names are refused.
    QTest::newRow("exchange database") << "Import.db.Quillet" << true;
    QTest::newRow("media file") << "J/word 12.mp3.Quillet" << true;
    QTest::newRow("subtitle copy") << "J/video_2.txt.Quillet" << true;
    QTest::newRow("exchange database in J") << "J/Import.db.Quillet" << true;
    QTest::newRow("suffix twice") << "J/a.mp3.Quillet.Quillet" << false;
    QTest::newRow("built-in icon") << "J/audio.png.Quillet" << false;
    QTest::newRow("built-in sound") << "J/_1sec.mp3.Quillet" << false;
    QTest::newRow("no suffix") << "J/a.mp3" << false;
    QTest::newRow("deeper folder") << "J/K/a.mp3.Quillet" << false;
    QTest::newRow("card database") << "ConfigDB.db" << false;
    QTest::newRow("root media") << "a.mp3.Quillet" << false;
    QTest::newRow("suffix only") << "J/.Quillet" << false;
}

void tst_Archive::acceptsOnlyThePackagesOwnEntries() {
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    QCOMPARE(PackageFormat::IsAcceptedEntry(entry), accepted);
}

void tst_Archive::stagingFoldersArePrivateAndLeftoversGo() {
    testsupport::TempDataFolder data;
    // The staging folder is created inside the data folder, and its path ends with a slash.
    const QString staging = platform::CreateStagingFolder(data.dataPath());
    QVERIFY(staging.startsWith(data.dataPath()) && staging.endsWith(QLatin1Char('/')));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(staging).constData(), &info), 0);
    // Only the owner may read, write or enter the folder.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    // A link inside is removed, never followed.
    QVERIFY(writeFile(data.mediaFolder() + QStringLiteral("kept.mp3"), "kept"));
    // J inside the staging folder is a link to the media folder. Removal must delete the link
    // without touching kept.mp3 through it.
    QVERIFY(QFile::link(data.mediaFolder(), staging + QStringLiteral("J")));
    // Names that are not UTF-8, also in a folder, go as well.
    const QByteArray second = QFile::encodeName(platform::CreateStagingFolder(data.dataPath()));
    QVERIFY(!second.isEmpty());
    // A folder and files with names that are not valid UTF-8, created with raw system calls.
    // Removing leftovers must handle them too.
    QCOMPARE(::mkdir(second + "J\xff", 0700), 0);
    for (const QByteArray& name : {second + "\xff\xfe.mp3", second + "J\xff/\xc3(.png"}) {
        // O_EXCL makes creation fail if a file of that name already exists.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // Both staging folders exist before the cleanup, so the empty list after it shows that both
    // were removed.
    QCOMPARE(stagingFolders(data.dataPath()).size(), 2);
    platform::RemoveLeftoverStagingFolders(data.dataPath());
    QCOMPARE(stagingFolders(data.dataPath()), QStringList());
    QCOMPARE(readFile(data.mediaFolder() + QStringLiteral("kept.mp3")), QByteArray("kept"));
}

// Supplies main with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_Archive)
#include "tst_archive.moc"
