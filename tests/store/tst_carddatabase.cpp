/*
 * Tests how the card store opens, creates, upgrades and refuses its database file, and how it
 * waits on another process's lock. Each test builds a Store, calls ConnectListsRS and reads
 * CardDatabaseStatus and CardDatabaseErrorMessage; the Store's destructor closes the connection.
 * main doubles as a helper: with --open it opens the store and prints three lines that openInChild
 * parses, and with --hold it keeps a transaction that OtherProgram starts and waits on. Permission
 * and mount cases run the --open helper under setpriv or unshare, so that root's rights do not
 * hide the refusal.
 */
#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardCounts.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"
#include "store/GraphicsModule.h"
#include "store/NewCards.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using NewDBFunctionsMod::CardDatabaseState;
using NewDBFunctionsMod::CardDb;

namespace {

// The "<missing>" fallback lets a test tell a key that was never written (no defaults made yet)
// from any stored value such as "Yes" or "no".
QString defaultsSetting() {
    return platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                                QStringLiteral("<missing>"));
}

// Counts the rows of a query on the shared card connection; when the store is closed, the count
// comes from a recordset that could not open.
qint32 count(const QString& sql) {
    return CardDb().openRecordset(sql).recordCount();
}

// Each test gets a fresh settings store and data folder, and leaves the store closed.
struct Store {
    testsupport::TempSettings settings;
    testsupport::TempDataFolder folder;
    // The data path is set before any ConnectListsRS, so the store looks for ConfigDB.db inside
    // this test's own temporary folder.
    Store() { BaseMod::SetDataPath(folder.dataPath()); }
    // The destructor body runs before the members are destroyed, so the connection is closed while
    // the settings file and data folder still exist.
    ~Store() { NewDBFunctionsMod::CloseListsRS(); }
    QString file() const { return folder.dataPath() + QStringLiteral("ConfigDB.db"); }
};

// ---- children: this same program started with a mode word --------------------------------

void say(const QByteArray& line) {
    // The flush matters for --hold: its "held" line must reach the parent's pipe while the helper
    // sleeps or waits, not when it exits.
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// --open <settings> <data folder>: opens the card store as the program does, says the status and
// the message, and whether a write then went through.
int openAndReport(const QStringList& args) {
    // The settings file is chosen before the data path and the open, so the open reads and writes
    // the parent's CreateDefaultCardsets setting.
    platform::SetSettingsFile(args.value(2));
    BaseMod::SetDataPath(args.value(3));
    NewDBFunctionsMod::ConnectListsRS();
    // Three lines in a fixed order (status number, message, wrote or refused); openInChild reads
    // them by position, so a message holding a newline would shift the third line.
    say(QByteArray::number(int(NewDBFunctionsMod::CardDatabaseStatus())));
    say(NewDBFunctionsMod::CardDatabaseErrorMessage().toUtf8());
    // The write shows whether a refused open also refuses writes; the tests expect "refused"
    // whenever the status is CannotWrite.
    say(CardDb().execute(QStringLiteral("INSERT INTO CardSets (Name) VALUES ('written')")) ? "wrote" : "refused");
    // Exit code 0 is what openInChild needs before it parses the output at all.
    return 0;
}

// --hold <file> read|write <ms>: holds a read or a write transaction on the card database for ms
// milliseconds, or until a line arrives on standard input when ms is 0.
int holdTransaction(const QStringList& args) {
    platform::Database db;
    // Exit codes 2 and 3 mean no "held" line is printed, so OtherProgram::holds returns false once
    // the helper ends.
    if (!db.openDatabase(args.value(2), GraphicsModule::CardDatabasePassPhrase()))
        return 2;
    const bool write = args.value(3) == QLatin1String("write");
    // BEGIN IMMEDIATE takes the write lock at once; the plain BEGIN only holds a read transaction
    // from the SELECT on. The inserted row is never committed.
    if (!db.execute(write ? QStringLiteral("BEGIN IMMEDIATE; INSERT INTO CardSets (Name) VALUES ('other program')")
                          : QStringLiteral("BEGIN; SELECT count(*) FROM Table1")))
        return 3;
    // Printed only after the transaction is in place, so the parent knows the lock exists when it
    // sees this line.
    say("held");
    // With ms above 0 the lock ends by itself after that time; with 0 it lasts until a line or end
    // of input arrives from the parent.
    if (const int ms = args.value(4).toInt(); ms > 0) {
        QThread::msleep(ms);
    } else {
        char line[16];
        // fgets also returns at end of input, so closing the parent's write channel ends the wait
        // even if no line was sent.
        std::fgets(line, sizeof line, stdin);
    }
    // Rolling back drops the "other program" row, so counts of CardSets in later checks (such as
    // 21) are not changed by the helper.
    db.execute(QStringLiteral("ROLLBACK"));
    return 0;
}

// Another program holding a transaction on the card database until it ends.
struct OtherProgram {
    QProcess process;
    // Starts the helper without waiting; callers must call holds() before relying on the lock
    // being in place.
    OtherProgram(const QString& file, const char* kind, int ms) {
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--hold"), file, QLatin1String(kind), QString::number(ms)});
    }
    // Gathers standard output until the "held" line; false if 20 seconds pass without output or
    // the helper ends first.
    bool holds() {
        QByteArray output;
        while (!output.contains("held\n")) {
            if (!process.waitForReadyRead(20000))
                return false;
            output += process.readAllStandardOutput();
        }
        return true;
    }
    // Only the ms-0 mode reads standard input; in the timed mode the line is written but never
    // read.
    void letGo() { process.write("done\n"); }
    // Sends the line again and closes the channel so a helper still waiting on input ends, then
    // waits for it, so the rollback is done before the test goes on past the scope.
    ~OtherProgram() {
        process.write("done\n");
        process.closeWriteChannel();
        process.waitForFinished(20000);
    }
};

// The card store opened by a child process, run as the given user when we are root.
struct ChildOpen {
    // Stays -1, with wrote false, when the helper failed or timed out; message then holds its
    // standard error instead.
    int status = -1;
    QString message;
    bool wrote = false;
};

// The prefix is a command put before this program, such as setpriv or unshare; takeFirst makes its
// first word the executable and the rest its arguments. An empty prefix runs this program
// directly.
ChildOpen openInChild(const QString& settings, const QString& dataPath, const QStringList& prefix) {
    QStringList command = prefix;
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--open") << settings << dataPath;
    QProcess child;
    child.start(command.takeFirst(), command);
    ChildOpen result;
    // A timeout of 60 seconds or any nonzero exit skips parsing, leaving status at -1 so the
    // caller's comparison fails with the error text in message.
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        result.message = QString::fromUtf8(child.readAllStandardError());
        return result;
    }
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    result.status = lines.value(0).toInt();
    result.message = lines.value(1);
    result.wrote = lines.value(2) == QLatin1String("wrote");
    return result;
}

// The same number the asNobody prefix gives setpriv as --reuid and --regid, so files chowned to it
// belong to the user the helper runs as.
constexpr uid_t kNobody = 65534;

// Reads the inode flags, sets or clears only FS_IMMUTABLE_FL and writes them back, keeping every
// other flag; false if the open or either ioctl fails, as on a file system without the flag or
// without the privilege.
bool setImmutable(const QString& file, bool on) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

bool chownPath(const QString& path, uid_t uid) {
    // The same number is used as user and group.
    return ::chown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

bool chmodPath(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class tst_CardDatabase : public QObject {
    Q_OBJECT
private slots:
    void firstDatabaseHasDefaultCardSets();
    void laterDatabasesAreEmpty_data();
    void laterDatabasesAreEmpty();
    void passPhrasesHaveTheirLengths();
    void badFilesAreRefusedWithAMessage_data();
    void badFilesAreRefusedWithAMessage();
    void filesThatAreNoFilesAreNoCardDatabase_data();
    void filesThatAreNoFilesAreNoCardDatabase();
    void unwritableDatabaseIsRefusedWithItsCause_data();
    void unwritableDatabaseIsRefusedWithItsCause();
    void writesWaitForAnotherProgramsTransaction();
    void openWaitsForAnotherProgramsWrite();
    void openSaysWhenItsUpgradeCannotRun();
    void missingDataFolder();
    void upgradeAddsLinkAndIsHarmlessTwice();
    void openPurgesOldStatistics();
    void failedCreationLeavesNoFile();
    void closeIsHarmless();
    void hotQueriesUseTheirIndexes();
};

// A fresh settings store counts as the first database: the open must create the file, leave no
// ".new" file behind, store "Yes" for the setting and add the 21 default card sets.
void tst_CardDatabase::firstDatabaseHasDefaultCardSets() {
    Store store;
    NewDBFunctionsMod::ConnectListsRS();
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Open);
    QVERIFY(NewDBFunctionsMod::CardDatabaseErrorMessage().isEmpty());
    QVERIFY(QFile::exists(store.file()));
    QVERIFY(!QFile::exists(store.file() + QStringLiteral(".new")));
    QCOMPARE(defaultsSetting(), QStringLiteral("Yes"));

    // ID = Rank, then the ten values per set as stored.
    const QList<QList<int>> expected = {
        {36, 0, 16777215, 18, 0, 16250871, 1, 1, 5, 15},     {24, 65535, 8421504, 24, 0, 8454143, 0, 0, 1, 1},
        {24, 0, 16744703, 18, 0, 16250871, 0, 0, 1, 1},      {24, 0, 16744703, 18, 0, 16250871, 0, 0, 1, 1},
        {24, 0, 16744703, 18, 0, 16250871, 0, 0, 1, 1},      {24, 0, 16744703, 18, 0, 16250871, 0, 0, 1, 1},
        {24, 128, 12632256, 18, 0, 16777215, 0, 0, 1, 1},    {24, 0, 16777215, 24, 0, 16250871, 0, 0, 2, 1},
        {24, 0, 16777215, 24, 0, 16250871, 0, 0, 1, 1},      {24, 0, 16777215, 24, 0, 16250871, 0, 0, 2, 1},
        {24, 0, 16777215, 24, 0, 16250871, 0, 0, 1, 1},      {24, 128, 12632256, 18, 0, 16777215, 0, 0, 1, 1},
        {24, 128, 12632256, 18, 0, 16777215, 0, 0, 1, 1},    {24, 128, 12632256, 18, 0, 16777215, 0, 0, 1, 1},
        {24, 128, 12632256, 18, 0, 16777215, 0, 0, 1, 1},    {24, 128, 12632256, 18, 0, 16777215, 0, 0, 1, 1},
        {24, 16777215, 8421504, 14, 0, 8454143, 0, 0, 1, 1}, {24, 128, 12632256, 18, 0, 16777215, 0, 0, 1, 1},
        {24, 16777215, 8421504, 14, 0, 8454143, 0, 0, 1, 1}, {24, 16777215, 8421504, 14, 0, 8454143, 0, 0, 1, 1},
        {24, 16777215, 8421504, 14, 0, 8454143, 0, 0, 1, 1},
    };
    // Ordered by ID so that row n is compared with expected[n - 1].
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT * FROM [CardSets] ORDER BY ID"));
    QCOMPARE(rs.recordCount(), 21);
    QCOMPARE(rs.fieldNames(),
             QStringList({"ID", "Rank", "Name", "CardFrontFS", "CardFrontFC", "CardFrontBC", "CardBackFS", "CardBackFC",
                          "CardBackBC", "CheckAnswes", "AutoPlay1stMediaFile", "NumberOfCardsToStudyTxt",
                          "NumberOfCardsToRevisionTxt", "others", "Link"}));
    QSet<QString> names, links;
    // id counts from 1 with the rows, so ID and Rank must both run 1 to 21 with no gap.
    for (int id = 1; !rs.eof(); ++id, rs.moveNext()) {
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), id);
        QCOMPARE(rs.value(QStringLiteral("Rank")).toInt(), id);
        QList<int> values;
        // Columns 3 to 12 by position are CardFrontFS through NumberOfCardsToRevisionTxt in the
        // field list above; toInt also reads the colours, which are stored as text.
        for (int column = 3; column <= 12; ++column)
            values << rs.value(column).toInt();
        QCOMPARE(values, expected.at(id - 1));
        QCOMPARE(rs.value(QStringLiteral("CardFrontBC")).typeId(), QMetaType::QString); // colours are texts
        QCOMPARE(rs.value(QStringLiteral("others")).toString(), QString(""));
        // others must be an empty text, not NULL; toString alone cannot tell the two apart.
        QVERIFY(!rs.value(QStringLiteral("others")).isNull());
        names << rs.value(QStringLiteral("Name")).toString();
        links << rs.value(QStringLiteral("Link")).toString();
    }
    // A set of 21 from 21 rows means no two default sets share a name or a link.
    QCOMPARE(names.size(), 21);
    QCOMPARE(links.size(), 21);
    QVERIFY(names.contains(QStringLiteral("Video Teacher's Full Lessons"))); // apostrophe kept single

    QVERIFY(CardDb().execute(QStringLiteral("Insert Into [CardSets] (Name) VALUES('Mine')")));
    // 22 shows the defaults took IDs 1 to 21 and that the next insert follows straight on.
    QCOMPARE(CardDb().lastInsertId(), 22);
    QCOMPARE(count(QStringLiteral("SELECT * FROM Table1")), 0);
    QCOMPARE(count(QStringLiteral("SELECT * FROM StatisticsTable")), 0);
}

// Any value already in the setting, not only "Yes", marks a later database that gets no default
// sets.
void tst_CardDatabase::laterDatabasesAreEmpty_data() {
    QTest::addColumn<QString>("setting");
    QTest::newRow("Yes") << "Yes";
    QTest::newRow("no in other case") << "no";
    QTest::newRow("other text") << "maybe";
}

void tst_CardDatabase::laterDatabasesAreEmpty() {
    QFETCH(QString, setting);
    Store store;
    // Saved before the open, so the open sees a store that has made a database before.
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"), setting);
    NewDBFunctionsMod::ConnectListsRS();
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Open);
    QCOMPARE(count(QStringLiteral("SELECT * FROM CardSets")), 0);
    QCOMPARE(count(QStringLiteral("SELECT * FROM Table1")), 0);
    QCOMPARE(count(QStringLiteral("SELECT * FROM StatisticsTable")), 0);
    QCOMPARE(defaultsSetting(), setting);
    // Column defaults of a card row, as a bare insert gets them.
    QVERIFY(CardDb().execute(QStringLiteral("INSERT INTO Table1 (CardSetID) VALUES (1)")));
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT * FROM Table1"));
    QCOMPARE(rs.value(QStringLiteral("Last_Study_Date")).toString(), QStringLiteral("0"));
    QCOMPARE(rs.value(QStringLiteral("Due_Date")).toString(), QStringLiteral("0"));
    QCOMPARE(rs.value(QStringLiteral("xAttemptNumber")).toInt(), 1);
    QCOMPARE(rs.value(QStringLiteral("SuspendedCard")).toInt(), 0);
    // SuspendedCard is NOT NULL, so an explicit NULL is refused rather than replaced by the
    // default.
    QVERIFY(!CardDb().execute(QStringLiteral("INSERT INTO Table1 (CardSetID, SuspendedCard) VALUES (1, NULL)")));
}

void tst_CardDatabase::passPhrasesHaveTheirLengths() {
    QCOMPARE(GraphicsModule::CardDatabasePassPhrase().size(), 14);
    QCOMPARE(GraphicsModule::LanguageDatabasePassPhrase().size(), 14);
    QCOMPARE(GraphicsModule::ArchivePassPhrase().size(), 16);
    // Two calls give the same phrase, and the card and language phrases differ; only lengths and
    // equality are checked.
    QCOMPARE(GraphicsModule::CardDatabasePassPhrase(), GraphicsModule::CardDatabasePassPhrase());
    QVERIFY(GraphicsModule::CardDatabasePassPhrase() != GraphicsModule::LanguageDatabasePassPhrase());
}

void tst_CardDatabase::badFilesAreRefusedWithAMessage_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("other key") << "key";
    QTest::newRow("not a database") << "text";
    QTest::newRow("database without card tables") << "tables";
    // A link to a file that is not there now (a drive not mounted) is not replaced by a new database.
    QTest::newRow("link to a missing file") << "link";
}

// The file's bytes are taken before the open and compared after it: a refused file is never
// rewritten, replaced or removed, and the setting is never written.
void tst_CardDatabase::badFilesAreRefusedWithAMessage() {
    QFETCH(QString, kind);
    Store store;
    if (kind == QLatin1String("text")) {
        QVERIFY(testsupport::writeFile(store.file(), QByteArray("not a database\r\n").repeated(500)));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(store.folder.root() + QStringLiteral("elsewhere/ConfigDB.db"), store.file()));
    } else {
        // "key" writes a database with a different pass phrase, "tables" one with the right phrase
        // but only a table Other, so the open must reject on content, not on the phrase alone.
        platform::Database db;
        QVERIFY(db.createDatabase(store.file(), kind == QLatin1String("key")
                                                    ? QStringLiteral("another pass phrase")
                                                    : GraphicsModule::CardDatabasePassPhrase()));
        QVERIFY(db.execute(QStringLiteral("CREATE TABLE Other (x)")));
    }
    const QByteArray before = testsupport::readFile(store.file());
    NewDBFunctionsMod::ConnectListsRS();
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::CannotOpen);
    QVERIFY(NewDBFunctionsMod::CardDatabaseErrorMessage().contains(QStringLiteral("ConfigDB.db")));
    // The connection object exists after a refused open while CardDb reports it closed.
    QVERIFY(NewDBFunctionsMod::CardDatabaseConnection); // present but not open
    QVERIFY(!CardDb().isOpen());
    QVERIFY(!CardDb().execute(QStringLiteral("DELETE FROM CardSets"))); // writes are refused
    QCOMPARE(testsupport::readFile(store.file()), before);              // the file is left as it was
    // Only the link case may be a symbolic link afterwards; the dangling link must not have been
    // replaced by a new regular file.
    QCOMPARE(QFileInfo(store.file()).isSymLink(), kind == QLatin1String("link"));
    QCOMPARE(defaultsSetting(), QStringLiteral("<missing>"));
}

void tst_CardDatabase::filesThatAreNoFilesAreNoCardDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("link to a device") << "device";
}

// The card path is made a folder, a named pipe or a link to a character device; each must be
// refused as not a card database.
void tst_CardDatabase::filesThatAreNoFilesAreNoCardDatabase() {
    QFETCH(QString, kind);
    Store store;
    const QByteArray native = QFile::encodeName(store.file());
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(store.file()));
    else if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), store.file()));
    NewDBFunctionsMod::ConnectListsRS(); // a pipe must not block the open
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::CannotOpen);
    const QString message = NewDBFunctionsMod::CardDatabaseErrorMessage();
    QVERIFY2(message.contains(QStringLiteral("ConfigDB.db")) &&
                 message.contains(QStringLiteral("is not a card database")),
             qPrintable(message));
    QVERIFY(!CardDb().isOpen());
    struct stat after;
    // lstat, not stat, so the link itself is checked rather than the device it points to; each
    // kind must still be the same kind of entry after the open.
    QVERIFY(::lstat(native.constData(), &after) == 0);
    QVERIFY(kind == QLatin1String("folder") ? S_ISDIR(after.st_mode)
            : kind == QLatin1String("fifo") ? S_ISFIFO(after.st_mode)
                                            : S_ISLNK(after.st_mode));
}

// cause is a text that the refusal message must contain, naming why the file cannot be written.
void tst_CardDatabase::unwritableDatabaseIsRefusedWithItsCause_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("file read-only (0444)") << "0444"
                                           << "read-only for this user";
    QTest::newRow("file of another user") << "owner"
                                          << "read-only for this user";
    QTest::newRow("folder read-only") << "folder"
                                      << "folder is read-only";
    QTest::newRow("immutable file") << "immutable"
                                    << "immutable";
    QTest::newRow("read-only mount") << "mount"
                                     << "file system that holds it is read-only";
}

// Root may write where others may not: the cases of permissions run as the user nobody, the
// immutable file and the read-only mount as root (a bind mount in a mount namespace of the child).
void tst_CardDatabase::unwritableDatabaseIsRefusedWithItsCause() {
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    Store store;
    // Opened and closed once so that ConfigDB.db exists before its mode, owner or flags are
    // changed.
    NewDBFunctionsMod::ConnectListsRS();
    NewDBFunctionsMod::CloseListsRS();
    const QString data = store.folder.dataPath();
    const bool root = ::geteuid() == 0;
    QStringList prefix;
    const QStringList asNobody = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    // Every folder on the way must be open to the child.
    QVERIFY(chmodPath(store.folder.root(), 0755) && chmodPath(data, 0755));
    QVERIFY(chmodPath(QFileInfo(store.settings.file()).absolutePath(), 0755));
    // Undoes the immutable flag, the folder mode and the folder owner at any exit, including QSKIP
    // and failed checks.
    auto cleanUp = qScopeGuard([&] {
        setImmutable(store.file(), false);
        chmodPath(data, 0755);
        chownPath(data, ::geteuid());
    });
    if (kind == QLatin1String("0444")) {
        // Without root, a 0444 file already refuses the test's own user. As root, permissions do
        // not bind, so file and folder go to nobody and the helper runs as nobody.
        QVERIFY(chmodPath(store.file(), 0444));
        if (root) {
            QVERIFY(chownPath(store.file(), kNobody) && chownPath(data, kNobody));
            prefix = asNobody;
        }
    } else if (kind == QLatin1String("owner")) {
        if (!root)
            QSKIP("needs root to give the file to another user");
        // nobody owns the folder, so the folder is not the cause; the file stays root's with 0644,
        // readable but not writable for nobody.
        QVERIFY(chownPath(data, kNobody) && chmodPath(store.file(), 0644));
        prefix = asNobody;
    } else if (kind == QLatin1String("folder")) {
        // The file itself stays writable; only the folder refuses new entries, so the cause must
        // name the folder.
        QVERIFY(chmodPath(data, 0555));
        if (root) {
            QVERIFY(chownPath(store.file(), kNobody) && chownPath(data, kNobody));
            prefix = asNobody;
        }
    } else if (kind == QLatin1String("immutable")) {
        // An immutable file refuses even root, so no user change is needed; file systems without
        // the flag make setImmutable fail and the case is skipped.
        if (!root || !setImmutable(store.file(), true))
            QSKIP("needs root and a file system with the immutable flag");
    } else {
        if (!root || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("needs root and unshare for a read-only mount");
        // The folder is mounted read-only over itself, seen by the child alone.
        prefix = {QStringLiteral("unshare"),
                  QStringLiteral("--mount"),
                  QStringLiteral("--propagation"),
                  QStringLiteral("private"),
                  QStringLiteral("sh"),
                  QStringLiteral("-c"),
                  QStringLiteral("mount --bind -o ro \"$0\" \"$0\" && exec \"$@\""),
                  data};
    }
    const QByteArray before = testsupport::readFile(store.file());
    const ChildOpen opened = openInChild(store.settings.file(), data, prefix);
    // The helper must report CannotWrite, name the file and its cause, refuse the write, and leave
    // the bytes as they were.
    QCOMPARE(opened.status, int(CardDatabaseState::CannotWrite));
    QVERIFY2(opened.message.contains(QStringLiteral("ConfigDB.db")) &&
                 opened.message.contains(QStringLiteral("cannot be written")) && opened.message.contains(cause),
             qPrintable(opened.message));
    QVERIFY(!opened.wrote);
    QCOMPARE(testsupport::readFile(store.file()), before);
}

void tst_CardDatabase::writesWaitForAnotherProgramsTransaction() {
    Store store;
    // With the clock at 2024-03-31, the statistics row of 20240101 is old enough for the purge
    // that runs on open, which is why none is left at the end.
    testsupport::FixedClock clock(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    NewDBFunctionsMod::ConnectListsRS();
    QVERIFY(CardDb().execute(
        QStringLiteral("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards) VALUES (1, '20240101', 1)")));
    {
        // A new card is saved while another program reads; it waits for the read to end.
        OtherProgram reader(store.file(), "read", 1500);
        // holds() makes sure the read transaction exists before the save is tried; the scope's end
        // waits for the helper to finish.
        QVERIFY(reader.holds());
        QVERIFY2(NewDBFunctionsMod::CreateNewCard(1, QStringLiteral("while read"), QString(), QStringLiteral("0"), 1, 0,
                                                  QString()) > 0,
                 qPrintable(CardDb().lastError()));
    }
    NewDBFunctionsMod::CloseListsRS();
    {
        // The open's purge of old statistics waits in the same way.
        OtherProgram reader(store.file(), "read", 1500);
        QVERIFY(reader.holds());
        // The reopen runs its purge while the second reader still holds its transaction for 1500
        // ms.
        NewDBFunctionsMod::ConnectListsRS();
    }
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Open);
    QCOMPARE(count(QStringLiteral("SELECT * FROM StatisticsTable")), 0);
    QCOMPARE(count(QStringLiteral("SELECT * FROM Table1 WHERE Card_Front_Plain_Text='while read'")), 1);
}

void tst_CardDatabase::openWaitsForAnotherProgramsWrite() {
    Store store;
    NewDBFunctionsMod::ConnectListsRS();
    NewDBFunctionsMod::CloseListsRS();
    // The events run as the program has them run.
    NewDBFunctionsMod::WhileFileLocked = [] { QCoreApplication::processEvents(); };
    const auto unwire = qScopeGuard([] { NewDBFunctionsMod::WhileFileLocked = {}; });
    // Within one statement's wait, and for longer than that: the open's upgrade step waits for the
    // other program to let go instead of giving up. The other program lets go only once the window's
    // events have run during the wait, well after one statement's wait is over.
    for (const int held : {1500, 0}) {
        // The previous round left the connection open; closing it makes each round a fresh open.
        NewDBFunctionsMod::CloseListsRS();
        OtherProgram writer(store.file(), "write", held);
        QVERIFY(writer.holds());
        QElapsedTimer waiting;
        waiting.start();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The lock is given back only after one statement's busy wait plus a second, so an
            // open that stopped after one wait would fail.
            if (waiting.elapsed() > platform::Database::kBusyTimeoutMs + 1000)
                writer.letGo();
        });
        // The timer only fires while the open runs the hook, so in the 0 round the lock is
        // released only if the open keeps waiting and keeps running events.
        ticker.start(200);
        NewDBFunctionsMod::ConnectListsRS();
        ticker.stop();
        QVERIFY2(NewDBFunctionsMod::CardDatabaseStatus() == CardDatabaseState::Open,
                 qPrintable(NewDBFunctionsMod::CardDatabaseErrorMessage()));
        // The write after the open shows the connection holds no leftover lock of its own.
        QVERIFY(CardDb().execute(QStringLiteral("INSERT INTO CardSets (Name) VALUES ('after')")));
    }
}

void tst_CardDatabase::openSaysWhenItsUpgradeCannotRun() {
    Store store;
    NewDBFunctionsMod::ConnectListsRS();
    // Three cards: a new one with dates "0", one due 202403011200 with 3 stars, one due
    // 209901011200 with 4 stars; their counts are kept in counted to compare after the failed
    // upgrade.
    QVERIFY(CardDb().execute(
        QStringLiteral("INSERT INTO Table1 (CardSetID, Last_Study_Date, Due_Date, Addition_Date, Stars, SuspendedCard) "
                       "VALUES (1, '0', '0', '20240101', 0, 0), (1, '20240301', '202403011200', '20240101', 3, 0), "
                       "(1, '20240301', '209901011200', '20240101', 4, 0)")));
    const NewDBFunctionsMod::CardSetInfo counted = NewDBFunctionsMod::GetCardSetInfo(1, false);
    QCOMPARE(counted.TotalCards, 3);
    NewDBFunctionsMod::CloseListsRS();
    {
        // Holds its write transaction longer than the step's wait.
        const int usualWait = NewDBFunctionsMod::UpgradeLockWaitMs;
        const auto putBack = qScopeGuard([usualWait] { NewDBFunctionsMod::UpgradeLockWaitMs = usualWait; });
        // Shortened to 1000 ms so the upgrade gives up while the helper, started with 0, still
        // holds its write transaction; putBack restores the value at the scope's end.
        NewDBFunctionsMod::UpgradeLockWaitMs = 1000;
        OtherProgram writer(store.file(), "write", 0);
        QVERIFY(writer.holds());
        NewDBFunctionsMod::ConnectListsRS();
        // A lock that outlasts the upgrade's wait gives NotUpgraded, not CannotOpen: the
        // connection stays open for reading.
        QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::NotUpgraded);
        const QString message = NewDBFunctionsMod::CardDatabaseErrorMessage();
        QVERIFY2(message.contains(QStringLiteral("ConfigDB.db")) && message.contains(QStringLiteral("locked")),
                 qPrintable(message));
        QVERIFY(CardDb().isOpen());
        QCOMPARE(count(QStringLiteral("SELECT * FROM CardSets")), 21); // reading goes on
        // The counts kept by the upgrade step are not trusted: each class is counted on its index.
        QVERIFY(!CardCounts::Ready());
        // The counts must match the ones taken before, computed without the kept counts that
        // CardCounts::Ready reports as not ready.
        QVERIFY(NewDBFunctionsMod::GetCardSetInfo(1, false) == counted);
    }
    // Once the other program let go, saves go through on the same connection.
    QVERIFY(CardDb().execute(QStringLiteral("INSERT INTO CardSets (Name) VALUES ('after')")));
}

void tst_CardDatabase::missingDataFolder() {
    Store store;
    // Set directly, not through SetDataPath, to a folder that does not exist; the open must report
    // it by name and must not create it.
    BaseMod::DataPath = store.folder.root() + QStringLiteral("gone/");
    NewDBFunctionsMod::ConnectListsRS();
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::NoDataFolder);
    QVERIFY(NewDBFunctionsMod::CardDatabaseErrorMessage().contains(QStringLiteral("gone")));
    QVERIFY(!QDir(BaseMod::DataPath).exists());
    // An empty data path is treated the same way: NoDataFolder and no open connection.
    BaseMod::DataPath.clear();
    NewDBFunctionsMod::ConnectListsRS();
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::NoDataFolder);
    QVERIFY(!CardDb().isOpen());
}

void tst_CardDatabase::upgradeAddsLinkAndIsHarmlessTwice() {
    Store store;
    {
        platform::Database db;
        QVERIFY(db.createDatabase(store.file(), GraphicsModule::CardDatabasePassPhrase()));
        // An older layout made by hand: CardSets without Link or the display columns, and two
        // rows, so the open's upgrade has columns and indexes to add.
        QVERIFY(db.execute(QStringLiteral(
            "CREATE TABLE [CardSets] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, [Rank] INTEGER DEFAULT 0,"
            " [Name] TEXT, [others] TEXT);"
            "CREATE TABLE [StatisticsTable] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, [CardSetID] INTEGER NOT "
            "NULL, [StudyDate] TEXT, [NewCards] INTEGER DEFAULT 0, [DueCards] INTEGER DEFAULT 0, [others] TEXT);"
            "CREATE TABLE [Table1] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, [CardSetID] INTEGER NOT NULL,"
            " [Card_Front_Plain_Text] TEXT, [Card_Back] TEXT, [Last_Study_Date] TEXT DEFAULT 0, [Due_Date] TEXT "
            "DEFAULT 0, [Addition_Date] TEXT DEFAULT 0, [xAttemptNumber] INTEGER DEFAULT 1, [Stars] INTEGER DEFAULT "
            "0, [Card_Files] TEXT, [SuspendedCard] BOOLEAN DEFAULT 0 NOT NULL, [others] TEXT);"
            "INSERT INTO CardSets (Name) VALUES ('old one'); INSERT INTO CardSets (Name) VALUES ('old two')")));
    }
    // Two rounds: the second open must find the upgrade already done and neither fail nor add
    // anything twice.
    for (int run = 0; run < 2; ++run) {
        NewDBFunctionsMod::ConnectListsRS();
        QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Open);
        platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT Name, Link FROM CardSets ORDER BY ID"));
        // The query names Link, so it is valid only if the upgrade added that column; old rows get
        // NULL there.
        QVERIFY(rs.isValid());
        QCOMPARE(rs.recordCount(), 2);
        QVERIFY(rs.value(QStringLiteral("Link")).isNull());
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("old one"));
        // Six indexes named IX_ after either round; a repeated upgrade must not add more.
        QCOMPARE(count(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'IX_%'")), 6);
        NewDBFunctionsMod::CloseListsRS();
    }
}

void tst_CardDatabase::openPurgesOldStatistics() {
    Store store;
    testsupport::FixedClock clock(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    NewDBFunctionsMod::ConnectListsRS();
    // With the clock at 2024-03-31, 20240229 and 20231231 are dropped on reopen and 20240301,
    // 20240315 and 20240331 stay.
    for (const char* day : {"20240229", "20240301", "20240315", "20240331", "20231231"})
        QVERIFY(CardDb().execute(
            QStringLiteral("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards) VALUES (1, '%1', 1)")
                .arg(day)));
    // Closed and reopened because the purge runs on open, not on insert.
    NewDBFunctionsMod::CloseListsRS();
    NewDBFunctionsMod::ConnectListsRS();
    platform::Recordset rs =
        CardDb().openRecordset(QStringLiteral("SELECT StudyDate FROM StatisticsTable ORDER BY StudyDate"));
    QStringList days;
    for (; !rs.eof(); rs.moveNext())
        days << rs.value(0).toString();
    QCOMPARE(days, QStringList({"20240301", "20240315", "20240331"}));
}

void tst_CardDatabase::failedCreationLeavesNoFile() {
    Store store;
    // A file-size limit makes writing fail half-way through the script, as a full disk would.
    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    // SIGXFSZ is ignored so that passing the size limit makes the write fail with an error instead
    // of ending this process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // A soft limit of 6000 bytes lets the database file start but not finish, so creation fails
    // part-way.
    small.rlim_cur = 6000;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    NewDBFunctionsMod::ConnectListsRS();
    // Limit and handler are restored right after the open, before any check can return early and
    // leave them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::CannotCreate);
    QVERIFY(!NewDBFunctionsMod::CardDatabaseErrorMessage().isEmpty());
    // No file is left in the data folder, neither ConfigDB.db nor a ".new" file, so the next open
    // starts from nothing.
    QCOMPARE(QDir(store.folder.dataPath()).entryList(QDir::Files), QStringList());
    QCOMPARE(defaultsSetting(), QStringLiteral("<missing>")); // the defaults are still to come
    QVERIFY(!CardDb().execute(QStringLiteral("INSERT INTO CardSets (Name) VALUES ('x')")));

    NewDBFunctionsMod::ConnectListsRS(); // the next start tries again
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Open);
    // The retry without a limit creates the database fully, with the 21 default sets and the
    // setting now "Yes".
    QCOMPARE(count(QStringLiteral("SELECT * FROM CardSets")), 21);
    QCOMPARE(defaultsSetting(), QStringLiteral("Yes"));
}

void tst_CardDatabase::closeIsHarmless() {
    Store store;
    // Closing twice before any open must not fail; the connection stays null and the status
    // Closed.
    NewDBFunctionsMod::CloseListsRS();
    NewDBFunctionsMod::CloseListsRS();
    QVERIFY(!NewDBFunctionsMod::CardDatabaseConnection);
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Closed);
    NewDBFunctionsMod::ConnectListsRS();
    QVERIFY(CardDb().isOpen());
    NewDBFunctionsMod::CloseListsRS();
    // A second close after an open is equally harmless, and afterwards every statement is refused.
    NewDBFunctionsMod::CloseListsRS();
    QVERIFY(!CardDb().isOpen());
    QVERIFY(!CardDb().execute(QStringLiteral("SELECT 1")));
}

void tst_CardDatabase::hotQueriesUseTheirIndexes() {
    Store store;
    NewDBFunctionsMod::ConnectListsRS();
    // EXPLAIN QUERY PLAN returns one row per plan step with its text in detail; the steps are
    // joined with newlines so one contains() can look across them.
    auto plan = [](const QString& sql) {
        platform::Recordset rs = CardDb().openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QStringList lines;
        for (; !rs.eof(); rs.moveNext())
            lines << rs.value(QStringLiteral("detail")).toString();
        return lines.join(u'\n');
    };
    const QString front = plan(QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM "
                                              "[Table1] WHERE Card_Front_Plain_Text Like'apple'"));
    QVERIFY2(front.contains(QStringLiteral("IX_Table1_Front")), qPrintable(front));
    const QString next = plan(QStringLiteral("SELECT ID,CardSetID,SuspendedCard,Stars,Due_Date,Addition_Date,"
                                             "Last_Study_Date FROM [Table1] WHERE CardSetID=3 AND SuspendedCard=0 "
                                             "ORDER BY Due_Date ASC, Addition_Date DESC"));
    QVERIFY2(next.contains(QStringLiteral("COVERING INDEX IX_Table1_SetSchedule")), qPrintable(next));
    // No TEMP B-TREE means the ORDER BY is served by the index order, with no sort step.
    QVERIFY2(!next.contains(QStringLiteral("TEMP B-TREE")), qPrintable(next));
    const QString counts = plan(QStringLiteral(
        "SELECT SuspendedCard,Last_Study_Date,Addition_Date,Stars,Due_Date FROM [Table1] WHERE CardSetID=3"));
    QVERIFY2(counts.contains(QStringLiteral("COVERING INDEX IX_Table1_SetSchedule")), qPrintable(counts));
    const QString dueOfType = plan(QStringLiteral(
        "SELECT ID FROM [Table1] WHERE CardSetID=3 AND SuspendedCard=0 AND Stars > 1 AND Due_Date <= 202401011200 "
        "AND Due_Date > 0 ORDER BY Due_Date ASC, Addition_Date DESC LIMIT 1"));
    QVERIFY2(dueOfType.contains(QStringLiteral("COVERING INDEX IX_Table1_SetSchedule")), qPrintable(dueOfType));
    QVERIFY2(!dueOfType.contains(QStringLiteral("TEMP B-TREE")), qPrintable(dueOfType));
    // The recount of every set's marks reads all unsuspended cards: the narrow index, not the backs.
    const QString all = plan(QStringLiteral(
        "SELECT CardSetID,Last_Study_Date,Addition_Date,Stars,Due_Date FROM [Table1] WHERE SuspendedCard=0"));
    QVERIFY2(all.contains(QStringLiteral("COVERING INDEX IX_Table1_SetSchedule")), qPrintable(all));
    // The kept counts: a range of the set's rows, and today's cards of a class as a range of its index.
    using CardCounts::CardClass;
    for (const CardClass cardClass :
         {CardClass::All, CardClass::Studied, CardClass::New, CardClass::Due, CardClass::Again, CardClass::Ahead}) {
        // Each class's kept-count query must read a range of CardClassCounts_Rows by set and
        // class, and never scan.
        const QString kept = plan(CardCounts::CountSql(cardClass));
        QVERIFY2(kept.contains(QStringLiteral(
                     "CardClassCounts USING COVERING INDEX CardClassCounts_Rows (CardSetID=? AND Class=?")),
                 qPrintable(kept));
        QVERIFY2(!kept.contains(QStringLiteral("SCAN")), qPrintable(kept));
        const bool byMinute =
            cardClass == CardClass::Due || cardClass == CardClass::Again || cardClass == CardClass::Ahead;
        // Due, Again and Ahead are counted by time, so their range must also bound Due_Date on
        // both sides.
        QVERIFY2(!byMinute || kept.contains(QStringLiteral("Due_Date>? AND Due_Date<?)")), qPrintable(kept));
    }
    const QString today =
        plan(QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=3 AND StudyDate=20240101"));
    // Today's statistics row for a set is found through the set-and-day index.
    QVERIFY2(today.contains(QStringLiteral("IX_StatisticsTable_SetDay")), qPrintable(today));
}

int main(int argc, char** argv) {
    // Built before the mode check so the helpers can use app.arguments() and QThread; the helpers
    // are this same program, started through applicationFilePath.
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--open") == 0)
        return openAndReport(app.arguments());
    if (argc > 1 && qstrcmp(argv[1], "--hold") == 0)
        return holdTransaction(app.arguments());
    tst_CardDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_carddatabase.moc"
