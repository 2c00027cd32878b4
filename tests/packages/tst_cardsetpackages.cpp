/*
 * Exercises card-set export and import end to end against the archive tool, each test in a fresh
 * Store whose settings, data folder and card database last only for that test. The test program
 * folder holds a link named Mnemora_7z, which init points at /usr/bin/7zz before every test; some
 * rows repoint it at small shell scripts that wrap the tool to hold, fail or alter a package.
 * TestWindow stands in for the progress window: the runs report steps and progress through it, and
 * its hooks let a test cancel at a chosen moment. Checks compare database dumps, folder listings
 * and package entries before and after a run, so a test sees both what changed and that nothing
 * else did.
 */
#include "packages/CardSetExport.h"
#include "packages/CardSetImport.h"
#include "packages/ExchangeDatabase.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Database.h"
#include "platform/DoEvents.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "tests/packages/ExchangePackage.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using NewDBFunctionsMod::CardDb;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The runs' view of a window, with a hook on every message pump (where a test cancels).
struct TestWindow : ImportExportCheckMediaMod::MediaCheckWindow {
    // Mutable because cancelProcess is const yet latches the flag; once true it stays true for the
    // rest of the run.
    mutable bool cancel = false;
    // Last value given to setProgressValue; the "cancel build" row reads it to decide when to
    // cancel.
    int progress = 0;
    // Called after every progress update and after every message pump, so a test can act at either
    // point.
    std::function<void(TestWindow&)> onMessages;
    // Only consulted while cancel is still false, because of the short-circuit in cancelProcess.
    std::function<bool()> cancelWhen; // asked at every look at the cancel flag; true cancels
    QStringList steps;                // what the step line (status line 1) showed, in order
    void setStatusText(int index, const QString& text) override {
        if (index == 1)
            steps << text;
    }
    void setStatusVisible(int, bool) override {}
    // The value is stored before the hook runs, so the hook sees the new progress.
    void setProgressValue(int value) override {
        progress = value;
        if (onMessages)
            onMessages(*this);
    }
    bool cancelProcess() const override {
        // ORs with the old value so a cancel sticks even if cancelWhen would later answer false,
        // e.g. after the card count falls back on rollback.
        cancel = cancel || (cancelWhen && cancelWhen());
        return cancel;
    }
    void processMessages() override {
        // The hook runs after the pump, so it sees what the pumped events changed.
        platform::DoEvents();
        if (onMessages)
            onMessages(*this);
    }
};

// A card store of its own: settings, data folder and card database, for the life of the object.
struct Store {
    // Members are built before the constructor body runs, so the temporary settings and folder
    // exist before anything below uses them.
    testsupport::TempSettings settings;
    testsupport::TempDataFolder folder;
    Store() {
        // Written before the connection is opened, so it is already in place when ConnectListsRS
        // runs.
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                              QStringLiteral("Yes"));
        // The data path is set before connecting, and cleared again only after the connection is
        // closed.
        BaseMod::SetDataPath(folder.dataPath());
        NewDBFunctionsMod::ConnectListsRS();
    }
    // Runs before the members are destroyed, so the connection is closed before the temporary
    // folder and settings go away.
    ~Store() {
        NewDBFunctionsMod::CloseListsRS();
        BaseMod::SetDataPath(QString());
    }
    QString media() const { return folder.mediaFolder(); }
};

// Logs the database's last error and returns false on failure; seedSet ignores the result, so a
// bad insert shows only as a warning.
bool exec(const QString& sql) {
    if (CardDb().execute(sql))
        return true;
    qWarning() << CardDb().lastError();
    return false;
}

// Every row of the card database's tables, values in order.
QString dump() {
    QString text;
    // Each table is read in ID order, so two dumps of unchanged data compare equal.
    for (const char* table : {"CardSets", "Table1", "StatisticsTable"}) {
        platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY ID").arg(table));
        for (; !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const QVariant v = rs.value(i);
                text += v.isNull() ? QStringLiteral("<null>") : v.toString();
                text += QLatin1Char('|');
            }
            text += QLatin1Char('\n');
        }
    }
    return text;
}

// Names of the files under a folder, relative to it.
QStringList filesUnder(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder.size());
    // Sorted so comparisons do not depend on the order the file system returns.
    names.sort();
    return names;
}

// Lists a package with the program's pass phrase, keeps only file entries (folder entries are
// skipped) and sorts their paths.
QStringList packageEntries(const QString& package) {
    const platform::ArchiveListing listing =
        platform::ListArchive(platform::ArchiveToolPath(), package, GraphicsModule::ArchivePassPhrase());
    QStringList names;
    for (const platform::ArchiveEntry& entry : listing.entries) {
        if (!entry.folder)
            names << entry.path;
    }
    names.sort();
    return names;
}

// Writes mb blocks of 1 << 20 = 1048576 bytes each. Every byte is the top byte of a linear
// congruential state seeded with 777, so each call produces the same content.
bool writeNoise(const QString& path, int mb) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 state = 777;
    for (int i = 0; i < mb; ++i) {
        for (char& c : block) {
            state = state * 1664525u + 1013904223u;
            c = char(state >> 24);
        }
        file.write(block);
    }
    return true;
}

} // namespace

// Export and import with the real tool, "Mnemora_7z" in a program folder of the test's own.
class tst_CardSetPackages : public QObject {
    Q_OBJECT
private slots:
    // Runs once: requires the tool to be installed and makes the program folder the application
    // folder.
    void initTestCase();
    void cleanupTestCase();
    // Runs before every test and test row.
    void init();
    void exportPacksTheSetsMediaOnce();
    void exportOutcomes_data();
    void exportOutcomes();
    void importRoundTrip();
    void importMatchesSetsByName();
    void importNeverReplacesTheLearnersMedia();
    void importRefusesHostileExchangeDatabases_data();
    void importRefusesHostileExchangeDatabases();
    void importCleansCardsFromStrangers();
    void importCancel_data();
    void importCancel();
    void repairsAnInterruptedImport_data();
    void repairsAnInterruptedImport();

private:
    // A set "Words" with cards naming a picture, an audio file, a video with both subtitle copies,
    // a file two cards share, a name whose file is gone and a name that is not plain.
    qint32 seedSet(const Store& store);
    // Points the Mnemora_7z link in the program folder at toolPath; returns whether the link was
    // made.
    bool useTool(const QString& toolPath);
    // Packs an exchange database (and media files, name -> bytes) as a package with the program's
    // password.
    QString packExchange(const QString& name, const std::function<bool(platform::Database&)>& fill,
                         const QMap<QString, QByteArray>& media = {});

    // Serves as the application folder for the whole run and holds the tool link.
    QTemporaryDir m_program;
    // Holds packages, wrapper scripts and per-row folders named by data tag.
    QTemporaryDir m_work;
};

bool tst_CardSetPackages::useTool(const QString& toolPath) {
    const QString link = m_program.path() + QStringLiteral("/Mnemora_7z");
    // QFile::link does not overwrite an existing entry, so the old link has to go first.
    QFile::remove(link);
    return QFile::link(toolPath, link);
}

void tst_CardSetPackages::initTestCase() {
    // Every test drives this binary, directly or through a wrapper script, so without it nothing
    // can run.
    QVERIFY(QFile::exists(QStringLiteral("/usr/bin/7zz")));
    // The trailing slash keeps paths built from the application folder well formed.
    platform::Paths::SetAppFolder(m_program.path() + QLatin1Char('/'));
}

void tst_CardSetPackages::cleanupTestCase() {
    platform::Paths::SetAppFolder(QString());
}

void tst_CardSetPackages::init() {
    // Each test starts with the plain tool, which undoes any wrapper script that a previous row
    // linked in.
    QVERIFY(useTool(QStringLiteral("/usr/bin/7zz")));
}

// Puts the set's media in the store's media folder and returns the new set's ID.
qint32 tst_CardSetPackages::seedSet(const Store& store) {
    const QString m = store.media();
    writeFile(m + "pic.png", "png bytes");
    writeFile(m + "say.mp3", "mp3 bytes");
    writeFile(m + "clip.mp4", "mp4 bytes");
    writeFile(m + "clip.txt", "subtitle 1");
    writeFile(m + "clip_2.txt", "subtitle 2");
    writeFile(m + "shared.jpg", "jpg bytes");
    // Named by no card, so it must not be packed.
    writeFile(m + "other.png", "not in the set");
    // Lies in the folder above media and is reached only through the '../outside.png' card name,
    // which must never travel.
    writeFile(store.folder.root() + "outside.png", "outside");
    exec("INSERT INTO CardSets (Name, CardFrontFS, others, Link) VALUES ('Words', 20, NULL, '')");
    const qint32 id = qint32(CardDb().lastInsertId());
    // A second set whose presence shows that only the chosen set's rows are exported.
    exec("INSERT INTO CardSets (Name) VALUES ('Other')");
    const QString insert = QStringLiteral(
        "INSERT INTO Table1 (CardSetID, Card_Front_Plain_Text, Card_Back, Due_Date, Stars, Card_Files, SuspendedCard, "
        "others) VALUES (%1, '%2', '%3', '202601%4', %5, %6, %7, %8)");
    // One card per entry, six in all. Entry 3 names a missing file followed by an empty name, and
    // entry 4 has no file list.
    const QStringList files = {"'pic.png|shared.jpg'", "'say.mp3'", "'clip.mp4|shared.jpg'",
                               "'gone.png|'",          "NULL",      "'../outside.png'"};
    // Worked example for i = 2: front2, back2, Due_Date '20260112', Stars 2, files
    // 'clip.mp4|shared.jpg', SuspendedCard 0, others 'x'. Each chained arg fills the lowest
    // remaining placeholder.
    for (int i = 0; i < files.size(); ++i)
        exec(insert.arg(id)
                 .arg("front" + QString::number(i))
                 .arg("back" + QString::number(i))
                 .arg(10 + i)
                 .arg(i % 4)
                 .arg(files[i])
                 .arg(i % 2)
                 .arg(i == 2 ? "'x'" : "NULL"));
    // The first row's NULL DueCards is what importRoundTrip later expects to arrive as 0.
    exec(QStringLiteral("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES "
                        "(%1, '20260101', 3, NULL), (%1, '20260102', 4, 5)")
             .arg(id));
    return id;
}

void tst_CardSetPackages::exportPacksTheSetsMediaOnce() {
    Store store;
    const qint32 id = seedSet(store);
    const QString before = dump();
    const QStringList mediaBefore = filesUnder(store.media());
    const QString target = m_work.path() + QStringLiteral("/words.Mnemora");
    TestWindow window;
    platform::ArchiveRun run;
    QCOMPARE(CardSetExport::Run(window, run, target, id), CardSetExport::Outcome::Exported);

    // shared.jpg is packed once although two cards name it. Both subtitle files come with clip.mp4
    // without being listed on any card, and other.png, gone.png and outside.png are absent.
    QCOMPARE(packageEntries(target),
             QStringList({"Import.db.Quillet", "J/clip.mp4.Quillet", "J/clip.txt.Quillet", "J/clip_2.txt.Quillet",
                          "J/pic.png.Quillet", "J/say.mp3.Quillet", "J/shared.jpg.Quillet"}));
    // The export must leave the database and the media folder exactly as they were.
    QCOMPARE(dump(), before);
    QCOMPARE(filesUnder(store.media()), mediaBefore);
    // No working files from the build may remain in the data folder.
    for (const QString& name : filesUnder(store.folder.dataPath()))
        QVERIFY2(!name.endsWith(".Quillet") && !name.startsWith("Import.db") && !name.contains("packlist") &&
                     name != "cmd.sh",
                 qPrintable(name));
    // Only the finished package remains in the work folder.
    QCOMPARE(filesUnder(m_work.path() + "/"), QStringList({"words.Mnemora"}));
}

void tst_CardSetPackages::exportOutcomes_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("outcome");
    QTest::newRow("empty set") << "empty" << int(CardSetExport::Outcome::Exported);
    QTest::newRow("cancel during the build") << "cancel build" << int(CardSetExport::Outcome::Cancelled);
    QTest::newRow("cancel during packing") << "cancel pack" << int(CardSetExport::Outcome::Cancelled);
    QTest::newRow("tool fails") << "tool fails" << int(CardSetExport::Outcome::Failed);
    QTest::newRow("package lacks a name") << "tool drops" << int(CardSetExport::Outcome::Failed);
}

void tst_CardSetPackages::exportOutcomes() {
    QFETCH(QString, how);
    QFETCH(int, outcome);
    Store store;
    qint32 id = seedSet(store);
    // Each row works in a folder of its own, so rows cannot see each other's packages.
    const QString targetFolder = m_work.path() + "/" + QTest::currentDataTag() + "/";
    const QString target = targetFolder + QStringLiteral("old.Mnemora");
    // An existing package at the target: failed or cancelled runs must leave it byte for byte, and
    // success must replace it.
    QVERIFY(writeFile(target, "the old package"));
    TestWindow window;
    platform::ArchiveRun run;
    if (how == "empty") {
        // A set with no cards, so its package can only hold the exchange database.
        exec("INSERT INTO CardSets (Name) VALUES ('Empty')");
        id = qint32(CardDb().lastInsertId());
    } else if (how == "cancel build") {
        // Cancels once progress lies strictly between 30 and 100, i.e. while the set is being
        // built and before completion.
        window.onMessages = [](TestWindow& w) { w.cancel = w.cancel || (w.progress > 30 && w.progress < 100); };
    } else if (how == "cancel pack") {
        // Makes say.mp3 64 blocks of 1048576 bytes, so the set has a large file to pack.
        QVERIFY(writeNoise(store.media() + "say.mp3", 64));
        // The packing tool packs, says so and stays until it is ended, so that the learner's click
        // arrives while the run waits for the tool however fast the packing went.
        QVERIFY(writeFile(m_work.path() + "/hold.sh", "#!/bin/sh\n[ \"$1\" = a ] || exec /usr/bin/7zz \"$@\"\n"
                                                      "/usr/bin/7zz \"$@\" || exit $?\necho ' 99%'\nexec sleep 300\n"));
        QVERIFY(QFile::setPermissions(m_work.path() + "/hold.sh", QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(useTool(m_work.path() + "/hold.sh"));
        // Parented to run, so the timer is destroyed along with it.
        auto* watch = new QTimer(&run);
        // Cancels only once the tool is running and has reported some progress, which here happens
        // after the packing is done.
        connect(watch, &QTimer::timeout, &run, [&run, &window] {
            if (run.isRunning() && run.progress() > 0)
                window.cancel = true;
        });
        watch->start(20);
    } else if (how == "tool fails") {
        QVERIFY(writeFile(m_work.path() + "/fail.sh",
                          "#!/bin/sh\n[ \"$1\" = a ] || exec /usr/bin/7zz \"$@\"\n/usr/bin/7zz \"$@\"; exit 2\n"));
        QVERIFY(QFile::setPermissions(m_work.path() + "/fail.sh", QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(useTool(m_work.path() + "/fail.sh"));
    } else if (how == "tool drops") {
        // Packs, then takes one media entry out of the new package again.
        QVERIFY(writeFile(m_work.path() + "/drop.sh",
                          "#!/bin/sh\n[ \"$1\" = a ] || exec /usr/bin/7zz \"$@\"\n/usr/bin/7zz \"$@\" || exit "
                          "$?\n/usr/bin/7zz d \"$4\" \"$7\" J/pic.png.Quillet "
                          ">/dev/null\n"));
        QVERIFY(QFile::setPermissions(m_work.path() + "/drop.sh", QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(useTool(m_work.path() + "/drop.sh"));
    }
    const QString before = dump();
    const QStringList mediaBefore = filesUnder(store.media());

    QCOMPARE(int(CardSetExport::Run(window, run, target, id)), outcome);

    QCOMPARE(dump(), before);
    QCOMPARE(filesUnder(store.media()), mediaBefore);
    // Only the old package remains in the target folder, whatever the outcome.
    QCOMPARE(filesUnder(targetFolder), QStringList({"old.Mnemora"}));
    for (const QString& name : filesUnder(store.folder.dataPath()))
        QVERIFY2(!name.endsWith(".Quillet") && !name.startsWith("Import.db") && name != "cmd.sh", qPrintable(name));
    // An exported empty set holds just the exchange database; every other outcome keeps the old
    // package unchanged.
    if (outcome == int(CardSetExport::Outcome::Exported))
        QCOMPARE(packageEntries(target), QStringList({"Import.db.Quillet"}));
    else
        QCOMPARE(readFile(target), QByteArray("the old package"));
}

QString tst_CardSetPackages::packExchange(const QString& name, const std::function<bool(platform::Database&)>& fill,
                                          const QMap<QString, QByteArray>& media) {
    // Builds the package in a subfolder of m_work named after name; the tests treat an empty
    // return value as failure.
    return packagetest::PackExchange(m_work.path(), name, fill, media);
}

namespace {

// The minimal exchange content the tests rely on: one settings row and one card that names a.png.
bool fillGood(platform::Database& db) {
    return db.execute("INSERT INTO SettingsT (Name) VALUES ('Strangers');"
                      "INSERT INTO Table1 (Card_Front_Plain_Text, Card_Back, Card_Files, SuspendedCard) VALUES "
                      "('f', 'b', 'a.png', 0)");
}

// After each import run, the tests expect this setting to be empty again.
QString settingValue() {
    return platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("ExportImport"));
}

// Rows of a table without their IDs and set IDs, in order.
QStringList rowsOf(const QString& table, qint32 setId) {
    QStringList rows;
    platform::Recordset rs = CardDb().openRecordset(
        QStringLiteral("SELECT * FROM [%1] WHERE CardSetID=%2 ORDER BY ID").arg(table).arg(setId));
    for (; !rs.eof(); rs.moveNext()) {
        QString row;
        for (int i = 2; i < rs.fieldCount(); ++i)
            row += (rs.value(i).isNull() ? QStringLiteral("<null>") : rs.value(i).toString()) + '|';
        rows << row;
    }
    return rows;
}

} // namespace

void tst_CardSetPackages::importRoundTrip() {
    const QString package = m_work.path() + QStringLiteral("/trip.Mnemora");
    QStringList cards, statistics;
    QMap<QString, QByteArray> media;
    {
        Store store;
        const qint32 id = seedSet(store);
        TestWindow window;
        platform::ArchiveRun run;
        QCOMPARE(CardSetExport::Run(window, run, package, id), CardSetExport::Outcome::Exported);
        cards = rowsOf("Table1", id);
        statistics = rowsOf("StatisticsTable", id);
        for (const char* name : {"pic.png", "say.mp3", "clip.mp4", "clip.txt", "clip_2.txt", "shared.jpg"})
            media.insert(name, readFile(store.media() + name));
    }
    Store store;
    // Occupies ID 1, so the imported set must become ID 2.
    exec("INSERT INTO CardSets (Name) VALUES ('Mine')");
    // An existing file under a name the package also carries.
    QVERIFY(writeFile(store.media() + "say.mp3", "an older file of that name"));
    TestWindow window;
    platform::ArchiveRun run;
    const CardSetImport::Result result = CardSetImport::Run(window, run, package);
    QCOMPARE(result.outcome, CardSetImport::Outcome::Imported);
    QCOMPARE(window.steps, QStringList({"Preparing...", "Extracting...", "Finishing..."}));
    QCOMPARE(result.set.Name, QStringLiteral("Words"));
    QVERIFY(!result.set.MatchedDownloadableSet);
    QCOMPARE(result.set.ID, 2);
    // The new set's Rank equals its ID here, both being 2.
    QCOMPARE(CardDb().openRecordset("SELECT Rank FROM CardSets WHERE ID=2").value(0).toInt(), 2);
    // The name that was not plain is dropped from its card's list; a name taken here comes under a
    // new one; everything else travels.
    cards.replace(5, cards[5].replace("../outside.png", ""));
    // Card 1's say.mp3 clashes with the file written above, so it arrives as say-1.mp3.
    cards.replace(1, cards[1].replace("say.mp3", "say-1.mp3"));
    QCOMPARE(rowsOf("Table1", 2), cards);
    // A count without a value arrives as the column's default.
    statistics[0].replace("|3|<null>|", "|3|0|");
    QCOMPARE(rowsOf("StatisticsTable", 2), statistics);
    // Moves the exported bytes under the new name, so the loop checks say-1.mp3 against the packed
    // audio.
    media.insert("say-1.mp3", media.take("say.mp3"));
    for (auto it = media.begin(); it != media.end(); ++it)
        QCOMPARE(readFile(store.media() + it.key()), it.value());
    // The existing file with the clashing name keeps its own bytes.
    QCOMPARE(readFile(store.media() + "say.mp3"), QByteArray("an older file of that name"));
    for (const QString& name : filesUnder(store.folder.dataPath()))
        QVERIFY2(!name.endsWith(".Quillet") && !name.startsWith("Import") && !name.contains("staging") &&
                     name != "cmd.sh",
                 qPrintable(name));
    QCOMPARE(settingValue(), QString());
}

void tst_CardSetPackages::importMatchesSetsByName() {
    Store store;
    // The doubled apostrophe is SQL quoting; the set's name is It's mine.
    const QString package = packExchange("apostrophe", [](platform::Database& db) {
        return db.execute("INSERT INTO SettingsT (Name, CardFrontFS) VALUES ('It''s mine', 30);"
                          "INSERT INTO Table1 (Card_Front_Plain_Text, SuspendedCard) VALUES ('new', 0);"
                          "INSERT INTO StatisticsTable (StudyDate, NewCards) VALUES ('20260101', 7)");
    });
    QVERIFY(!package.isEmpty());
    // A set with a link, which makes it the downloadable set the import may reuse.
    exec("INSERT INTO CardSets (Name, Rank, Link) VALUES ('It''s mine', 9, 'http://127.0.0.1/set')");
    exec("INSERT INTO Table1 (CardSetID, Card_Front_Plain_Text) VALUES (1, 'kept')");
    TestWindow window;
    platform::ArchiveRun run;
    // A downloadable set of that name is reused: its ID, Rank and cards stay, its link goes.
    CardSetImport::Result first = CardSetImport::Run(window, run, package);
    QCOMPARE(first.outcome, CardSetImport::Outcome::Imported);
    QCOMPARE(first.set.ID, 1);
    QVERIFY(first.set.MatchedDownloadableSet);
    platform::Recordset set = CardDb().openRecordset("SELECT Rank, Link, CardFrontFS FROM CardSets WHERE ID=1");
    QCOMPARE(set.value(0).toInt(), 9);
    QCOMPARE(set.value(1).toString(), QString());
    QCOMPARE(set.value(2).toInt(), 30);
    // Two cards: the kept one and the imported one.
    QCOMPARE(CardDb().openRecordset("SELECT * FROM Table1 WHERE CardSetID=1").recordCount(), 2);
    // Without a link, each import makes a set of its own.
    for (qint32 expected : {2, 3}) {
        const CardSetImport::Result again = CardSetImport::Run(window, run, package);
        QCOMPARE(again.set.ID, expected);
        QVERIFY(!again.set.MatchedDownloadableSet);
    }
    QCOMPARE(CardDb().openRecordset("SELECT * FROM CardSets WHERE Name='It''s mine'").recordCount(), 3);
}

// A package file named like a file of the learner's (another set's picture, a video's base name)
// comes in under a new name with its card pointing there; the learner's cards keep their files.
void tst_CardSetPackages::importNeverReplacesTheLearnersMedia() {
    Store store;
    // Occupies the package's s2_0.png name.
    QVERIFY(writeFile(store.media() + "s2_0.png", "the learner's picture"));
    // Shares the base name clip with the package's clip.mp4, so the video and its subtitles are
    // renamed too.
    QVERIFY(writeFile(store.media() + "clip.avi", "the learner's video"));
    // Holds the name s2_0-1.png in deleted form, so the first renamed picture skips to -2.
    QVERIFY(writeFile(store.media() + "s2_0-1.png.Deleted", "a deleted picture"));
    exec("INSERT INTO CardSets (Name) VALUES ('Mine')");
    exec("INSERT INTO Table1 (CardSetID, Card_Front_Plain_Text, Card_Back, Card_Files) VALUES "
         "(1, 'mine', '<img src=\"./J/s2_0.png\" alt = \"J\">', 's2_0.png'),"
         "(1, 'film', '<img src=\"./J/video.png\" alt = \"M, clip.avi\">', 'clip.avi')");
    const QStringList learnersCards = rowsOf("Table1", 1);
    const QString package = packExchange(
        "clash",
        [](platform::Database& db) {
            return db.execute("INSERT INTO SettingsT (Name) VALUES ('Strangers');"
                              "INSERT INTO Table1 (Card_Front_Plain_Text, Card_Back, Card_Files, SuspendedCard) VALUES "
                              "('theirs', '<img src=\"./J/s2_0.png\" alt = \"J\"><img src=\"./J/video.png\" alt = \"M, "
                              "clip.mp4\"><img src=\"./J/fresh.png\" alt = \"J\">', 's2_0.png|clip.mp4|fresh.png', 0)");
        },
        {{"s2_0.png", "their picture"},
         {"clip.mp4", "their video"},
         {"clip.txt", "track 1"},
         {"clip_2.txt", "track 2"},
         {"fresh.png", "a name nobody has"}});
    QVERIFY(!package.isEmpty());
    TestWindow window;
    platform::ArchiveRun run;
    // Worked example: the first run gives s2_0-2.png, clip-1.mp4 and fresh.png; the second finds
    // these taken and gives s2_0-3.png, clip-2.mp4 and fresh-1.png.
    for (const QString& picture : {QStringLiteral("s2_0-2.png"), QStringLiteral("s2_0-3.png")}) {
        const CardSetImport::Result result = CardSetImport::Run(window, run, package);
        QCOMPARE(result.outcome, CardSetImport::Outcome::Imported);
        const QString video = picture == "s2_0-2.png" ? "clip-1" : "clip-2";
        const QString fresh = picture == "s2_0-2.png" ? "fresh.png" : "fresh-1.png";
        // The card's HTML and its file list both point at the new names.
        QCOMPARE(rowsOf("Table1", result.set.ID),
                 QStringList({QStringLiteral("theirs|<img src=\"./J/%1\" alt = \"J\"><img src=\"./J/video.png\" "
                                             "alt = \"M, %2.mp4\"><img src=\"./J/%3\" alt = \"J\">|0|0|0|1|0|"
                                             "%1|%2.mp4|%3|0|<null>|")
                                  .arg(picture, video, fresh)}));
        QCOMPARE(readFile(store.media() + picture), QByteArray("their picture"));
        QCOMPARE(readFile(store.media() + video + ".mp4"), QByteArray("their video"));
        QCOMPARE(readFile(store.media() + video + ".txt"), QByteArray("track 1"));
        QCOMPARE(readFile(store.media() + video + "_2.txt"), QByteArray("track 2"));
        QCOMPARE(readFile(store.media() + fresh), QByteArray("a name nobody has"));
    }
    QCOMPARE(readFile(store.media() + "s2_0.png"), QByteArray("the learner's picture"));
    QCOMPARE(readFile(store.media() + "clip.avi"), QByteArray("the learner's video"));
    QCOMPARE(readFile(store.media() + "s2_0-1.png.Deleted"), QByteArray("a deleted picture"));
    // The subtitles came in only under the renamed video's base name.
    QVERIFY(!QFile::exists(store.media() + "clip.txt") && !QFile::exists(store.media() + "clip_2.txt"));
    // The learner's cards are unchanged.
    QCOMPARE(rowsOf("Table1", 1), learnersCards);
}

void tst_CardSetPackages::importRefusesHostileExchangeDatabases_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("extra table") << "CREATE TABLE Extra (x)";
    QTest::newRow("trigger") << "CREATE TRIGGER t AFTER INSERT ON Table1 BEGIN DELETE FROM Table1; END";
    QTest::newRow("view") << "CREATE VIEW v AS SELECT * FROM Table1";
    QTest::newRow("index") << "CREATE INDEX i ON Table1 (Stars)";
    QTest::newRow("text in Stars") << "UPDATE Table1 SET Stars='abc'";
    QTest::newRow("blob back") << "UPDATE Table1 SET Card_Back=x'00ff'";
    QTest::newRow("too many cards") << "INSERT INTO Table1 (SuspendedCard) VALUES (0), (0), (0)";
    QTest::newRow("no settings") << "DELETE FROM SettingsT";
    QTest::newRow("damaged") << "damage";
}

void tst_CardSetPackages::importRefusesHostileExchangeDatabases() {
    QFETCH(QString, sql);
    Store store;
    // The limit is lowered to 3, so "too many cards" (fillGood's card plus three more) exceeds it.
    const qint64 limit = ImportExportCheckMediaMod::MaxImportCardRows;
    ImportExportCheckMediaMod::MaxImportCardRows = 3;
    const QString package =
        packExchange(QTest::currentDataTag(),
                     [&](platform::Database& db) { return fillGood(db) && (sql == "damage" || db.execute(sql)); },
                     {{"a.png", "picture"}});
    QVERIFY(!package.isEmpty());
    if (sql == "damage") {
        // Rebuilt with a damaged exchange database in place of the good one.
        const QString folder = m_work.path() + "/" + QTest::currentDataTag() + "/";
        QFile db(folder + "Import.db.Quillet");
        QVERIFY(db.open(QIODevice::ReadWrite));
        // Overwrites 2048 bytes starting at offset 2048 with a fixed byte.
        QVERIFY(db.seek(2048));
        db.write(QByteArray(2048, '\x5a'));
        db.close();
        QFile::remove(package);
        platform::ArchiveRun pack;
        // Repacks the folder from the list file already there, so the package differs from the
        // good one only in the damaged database.
        QVERIFY(pack.start(
            platform::ArchiveToolPath(),
            PackageFormat::PackArguments(package, GraphicsModule::ArchivePassPhrase(), folder + "list.txt"), folder));
        QVERIFY(pack.wait() && pack.exitCode() == 0);
    }
    exec("INSERT INTO CardSets (Name) VALUES ('Mine')");
    const QString before = dump();
    TestWindow window;
    platform::ArchiveRun run;
    const CardSetImport::Result result = CardSetImport::Run(window, run, package);
    // Restored before the checks below, since a failing QCOMPARE returns from the test straight
    // away.
    ImportExportCheckMediaMod::MaxImportCardRows = limit;
    QCOMPARE(result.outcome, CardSetImport::Outcome::CannotImport);
    // A refused package leaves the database, media folder, working files and setting exactly as
    // before.
    QCOMPARE(dump(), before);
    QCOMPARE(filesUnder(store.media()), QStringList());
    QCOMPARE(filesUnder(BaseMod::DataPath).filter(QRegularExpression("^Import|Quillet$|staging|^cmd.sh$")),
             QStringList());
    QCOMPARE(settingValue(), QString());
}

void tst_CardSetPackages::importCleansCardsFromStrangers() {
    Store store;
    // Selects the Spanish column, which the exchange database adds below; it is reset before the
    // checks.
    GraphicsModule::UserLang = "Spanish";
    const QString package = packExchange(
        "strangers",
        [](platform::Database& db) {
            return db.execute(
                "ALTER TABLE Table1 ADD COLUMN Spanish TEXT;"
                "INSERT INTO SettingsT (Name, CardFrontFS) VALUES ('Strangers', NULL);"
                "INSERT INTO Table1 (Card_Front_Plain_Text, Card_Back, Card_Files, SuspendedCard, Spanish, "
                "Stars, xAttemptNumber, Due_Date) VALUES "
                "('one', '<b onclick=\"steal()\">hi</b><a href=\"javascript:x()\">l</a>', "
                "'a.png|/etc/passwd|../a.png|b.png', 0, 'hola', NULL, NULL, NULL),"
                "('two', NULL, NULL, 1, '', 2, 3, '20260105'),"
                "('three', '<iframe srcdoc=\"<script>parent.x()</script>\"></iframe><body onload=\"x()\"><meta "
                "http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1/\"><img src=\"http://127.0.0.1/p.png\" "
                "alt=\"J\"><a href=\"file:///etc/passwd\">p</a>', NULL, 0, '<script>x()</script><img src=a.png "
                "onerror=x()><iframe src=\"http://127.0.0.1/\"></iframe>adi&oacute;s', NULL, NULL, NULL)");
        },
        {{"a.png", "picture"}});
    QVERIFY(!package.isEmpty());
    TestWindow window;
    platform::ArchiveRun run;
    const CardSetImport::Result result = CardSetImport::Run(window, run, package);
    GraphicsModule::UserLang = "English";
    QCOMPARE(result.outcome, CardSetImport::Outcome::Imported);
    // Handlers, script, iframe, meta and remote or file links are stripped, and only a.png and
    // b.png stay in the file list. The Spanish text is put before the back, and &oacute; is
    // decoded.
    QCOMPARE(rowsOf("Table1", result.set.ID),
             QStringList({"one|<P>hola</P><br><b>hi</b><a>l</a>|0|0|0|1|0|a.png|b.png|0|<null>|",
                          "two||0|20260105|0|3|2|<null>|1|<null>|",
                          "three|<P><img src=\"./J/a.png\">adiós</P><br><a>p</a>|0|0|0|1|0|<null>|0|<null>|"}));
    // The exchange's NULL font size arrives as 18 in the new set, which is ID 1 in this empty
    // store.
    QCOMPARE(CardDb().openRecordset("SELECT CardFrontFS FROM CardSets WHERE ID=1").value(0).toInt(), 18);
    QCOMPARE(readFile(store.media() + "a.png"), QByteArray("picture"));
}

void tst_CardSetPackages::importCancel_data() {
    // Compared with the card count before the run: 1 cancels after the first card, and 50 after
    // all of them.
    QTest::addColumn<int>("cardsIn"); // cancel once this many of the package's cards are in
    QTest::addColumn<bool>("imported");
    QTest::newRow("during the cards") << 1 << false;
    QTest::newRow("once every card is in") << 50 << true;
}

// The cards go in while the tool still extracts the media: a cancel during them leaves nothing; once
// they are all in, the import completes.
void tst_CardSetPackages::importCancel() {
    QFETCH(int, cardsIn);
    QFETCH(bool, imported);
    Store store;
    const QString package = packExchange(
        QTest::currentDataTag(),
        [](platform::Database& db) {
            bool ok = db.execute("INSERT INTO SettingsT (Name) VALUES ('Strangers');"
                                 "INSERT INTO StatisticsTable (StudyDate, NewCards) VALUES ('20260101', 7)");
            // 50 cards, matching the "once every card is in" row.
            for (int i = 0; ok && i < 50; ++i)
                ok = db.execute(QStringLiteral("INSERT INTO Table1 (Card_Front_Plain_Text, Card_Back, Card_Files, "
                                               "SuspendedCard) VALUES ('f%1', 'b', 'a.png', 0)")
                                    .arg(i));
            return ok;
        },
        {{"a.png", "picture"}});
    QVERIFY(!package.isEmpty());
    const QString before = dump();
    const qint64 cardsBefore = CardDb().openRecordset("SELECT count(*) FROM Table1").value(0).toLongLong();
    TestWindow window;
    // The merge's transaction is on this connection: its cards count before the commit.
    window.cancelWhen = [&] {
        return CardDb().openRecordset("SELECT count(*) FROM Table1").value(0).toLongLong() >= cardsBefore + cardsIn;
    };
    // Every pump calls cancelProcess, so cancelWhen is asked during the whole run, not only when
    // the import code checks the flag.
    window.onMessages = [](TestWindow& w) { w.cancelProcess(); };
    platform::ArchiveRun run;
    const CardSetImport::Result result = CardSetImport::Run(window, run, package);
    // Confirms that the cancel condition was actually reached, so both outcomes come from a real
    // cancel.
    QVERIFY(window.cancel);
    QCOMPARE(settingValue(), QString());
    if (imported) {
        QCOMPARE(result.outcome, CardSetImport::Outcome::Imported);
        QCOMPARE(rowsOf("Table1", result.set.ID).size(), 50);
        QCOMPARE(rowsOf("StatisticsTable", result.set.ID).size(), 1);
        QCOMPARE(filesUnder(store.media()), QStringList({"a.png"}));
    } else {
        QCOMPARE(result.outcome, CardSetImport::Outcome::Cancelled);
        // A cancel during the cards rolls everything back: the database and media are as before.
        QCOMPARE(dump(), before);
        QCOMPARE(filesUnder(store.media()), QStringList());
    }
    QCOMPARE(filesUnder(BaseMod::DataPath).filter(QRegularExpression("^Import|Quillet$|staging|^cmd.sh$")),
             QStringList());
}

void tst_CardSetPackages::repairsAnInterruptedImport_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("manifest");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("import with manifest") << "Import" << true << QStringList({"keep.png", "old.png.Quillet"});
    QTest::newRow("import without manifest") << "Import" << false << QStringList({"keep.png"});
    // The rows differ in what the repair does to the staged .Quillet files: left alone for an
    // empty setting, deleted when named in the manifest, all deleted without one, renamed into
    // place once merged.
    QTest::newRow("merged") << "ImportMerged" << true << QStringList({"keep.png", "new.png", "old.png"});
    QTest::newRow("empty") << "" << true << QStringList({"keep.png", "new.png.Quillet", "old.png.Quillet"});
}

void tst_CardSetPackages::repairsAnInterruptedImport() {
    QFETCH(QString, setting);
    QFETCH(bool, manifest);
    QFETCH(QStringList, after);
    Store store;
    writeFile(store.media() + "keep.png", "k");
    writeFile(store.media() + "new.png.Quillet", "n");
    writeFile(store.media() + "old.png.Quillet", "o");
    // A stale exchange database that the repair should remove.
    writeFile(store.folder.dataPath() + "Import.db", "x");
    if (manifest)
        writeFile(CardSetImport::ManifestPath(), "new.png.Quillet\n../keep.png\n");
    CardSetImport::RepairInterruptedImport(setting);
    QCOMPARE(filesUnder(store.media()), after);
    // With any setting, the manifest and the stale Import.db are removed; with an empty setting,
    // these files are not checked.
    if (!setting.isEmpty()) {
        QVERIFY(!QFile::exists(CardSetImport::ManifestPath()));
        QVERIFY(!QFile::exists(store.folder.dataPath() + "Import.db"));
    }
}

QTEST_MAIN(tst_CardSetPackages)
#include "tst_cardsetpackages.moc"
