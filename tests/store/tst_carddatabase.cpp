#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using NewDBFunctionsMod::CardDatabaseState;
using NewDBFunctionsMod::CardDb;

namespace {

QString defaultsSetting() {
    return platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                                QStringLiteral("<missing>"));
}

qint32 count(const QString& sql) {
    return CardDb().openRecordset(sql).recordCount();
}

// Each test gets a fresh settings store and data folder, and leaves the store closed.
struct Store {
    testsupport::TempSettings settings;
    testsupport::TempDataFolder folder;
    Store() { BaseMod::SetDataPath(folder.dataPath()); }
    ~Store() { NewDBFunctionsMod::CloseListsRS(); }
    QString file() const { return folder.dataPath() + QStringLiteral("ConfigDB.db"); }
};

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
    void missingDataFolder();
    void upgradeAddsLinkAndIsHarmlessTwice();
    void openPurgesOldStatistics();
    void failedCreationLeavesNoFile();
    void closeIsHarmless();
    void hotQueriesUseTheirIndexes();
};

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
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT * FROM [CardSets] ORDER BY ID"));
    QCOMPARE(rs.recordCount(), 21);
    QCOMPARE(rs.fieldNames(),
             QStringList({"ID", "Rank", "Name", "CardFrontFS", "CardFrontFC", "CardFrontBC", "CardBackFS", "CardBackFC",
                          "CardBackBC", "CheckAnswes", "AutoPlay1stMediaFile", "NumberOfCardsToStudyTxt",
                          "NumberOfCardsToRevisionTxt", "others", "Link"}));
    QSet<QString> names, links;
    for (int id = 1; !rs.eof(); ++id, rs.moveNext()) {
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), id);
        QCOMPARE(rs.value(QStringLiteral("Rank")).toInt(), id);
        QList<int> values;
        for (int column = 3; column <= 12; ++column)
            values << rs.value(column).toInt();
        QCOMPARE(values, expected.at(id - 1));
        QCOMPARE(rs.value(QStringLiteral("CardFrontBC")).typeId(), QMetaType::QString); // colours are texts
        QCOMPARE(rs.value(QStringLiteral("others")).toString(), QString(""));
        QVERIFY(!rs.value(QStringLiteral("others")).isNull());
        names << rs.value(QStringLiteral("Name")).toString();
        links << rs.value(QStringLiteral("Link")).toString();
    }
    QCOMPARE(names.size(), 21);
    QCOMPARE(links.size(), 21);
    QVERIFY(names.contains(QStringLiteral("Video Teacher's Full Lessons"))); // apostrophe kept single

    QVERIFY(CardDb().execute(QStringLiteral("Insert Into [CardSets] (Name) VALUES('Mine')")));
    QCOMPARE(CardDb().lastInsertId(), 22);
    QCOMPARE(count(QStringLiteral("SELECT * FROM Table1")), 0);
    QCOMPARE(count(QStringLiteral("SELECT * FROM StatisticsTable")), 0);
}

void tst_CardDatabase::laterDatabasesAreEmpty_data() {
    QTest::addColumn<QString>("setting");
    QTest::newRow("Yes") << "Yes";
    QTest::newRow("no in other case") << "no";
    QTest::newRow("other text") << "maybe";
}

void tst_CardDatabase::laterDatabasesAreEmpty() {
    QFETCH(QString, setting);
    Store store;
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
    QVERIFY(!CardDb().execute(QStringLiteral("INSERT INTO Table1 (CardSetID, SuspendedCard) VALUES (1, NULL)")));
}

void tst_CardDatabase::passPhrasesHaveTheirLengths() {
    QCOMPARE(GraphicsModule::CardDatabasePassPhrase().size(), 14);
    QCOMPARE(GraphicsModule::LanguageDatabasePassPhrase().size(), 14);
    QCOMPARE(GraphicsModule::ArchivePassPhrase().size(), 16);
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

void tst_CardDatabase::badFilesAreRefusedWithAMessage() {
    QFETCH(QString, kind);
    Store store;
    if (kind == QLatin1String("text")) {
        QVERIFY(testsupport::writeFile(store.file(), QByteArray("not a database\r\n").repeated(500)));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(store.folder.root() + QStringLiteral("elsewhere/ConfigDB.db"), store.file()));
    } else {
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
    QVERIFY(NewDBFunctionsMod::CardDatabaseConnection); // present but not open
    QVERIFY(!CardDb().isOpen());
    QVERIFY(!CardDb().execute(QStringLiteral("DELETE FROM CardSets"))); // writes are refused
    QCOMPARE(testsupport::readFile(store.file()), before);              // the file is left as it was
    QCOMPARE(QFileInfo(store.file()).isSymLink(), kind == QLatin1String("link"));
    QCOMPARE(defaultsSetting(), QStringLiteral("<missing>"));
}

void tst_CardDatabase::missingDataFolder() {
    Store store;
    BaseMod::DataPath = store.folder.root() + QStringLiteral("gone/");
    NewDBFunctionsMod::ConnectListsRS();
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::NoDataFolder);
    QVERIFY(NewDBFunctionsMod::CardDatabaseErrorMessage().contains(QStringLiteral("gone")));
    QVERIFY(!QDir(BaseMod::DataPath).exists());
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
    for (int run = 0; run < 2; ++run) {
        NewDBFunctionsMod::ConnectListsRS();
        QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Open);
        platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT Name, Link FROM CardSets ORDER BY ID"));
        QVERIFY(rs.isValid());
        QCOMPARE(rs.recordCount(), 2);
        QVERIFY(rs.value(QStringLiteral("Link")).isNull());
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("old one"));
        QCOMPARE(count(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'IX_%'")), 5);
        NewDBFunctionsMod::CloseListsRS();
    }
}

void tst_CardDatabase::openPurgesOldStatistics() {
    Store store;
    testsupport::FixedClock clock(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    NewDBFunctionsMod::ConnectListsRS();
    for (const char* day : {"20240229", "20240301", "20240315", "20240331", "20231231"})
        QVERIFY(CardDb().execute(
            QStringLiteral("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards) VALUES (1, '%1', 1)")
                .arg(day)));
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
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 6000;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    NewDBFunctionsMod::ConnectListsRS();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::CannotCreate);
    QVERIFY(!NewDBFunctionsMod::CardDatabaseErrorMessage().isEmpty());
    QCOMPARE(QDir(store.folder.dataPath()).entryList(QDir::Files), QStringList());
    QCOMPARE(defaultsSetting(), QStringLiteral("<missing>")); // the defaults are still to come
    QVERIFY(!CardDb().execute(QStringLiteral("INSERT INTO CardSets (Name) VALUES ('x')")));

    NewDBFunctionsMod::ConnectListsRS(); // the next start tries again
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Open);
    QCOMPARE(count(QStringLiteral("SELECT * FROM CardSets")), 21);
    QCOMPARE(defaultsSetting(), QStringLiteral("Yes"));
}

void tst_CardDatabase::closeIsHarmless() {
    Store store;
    NewDBFunctionsMod::CloseListsRS();
    NewDBFunctionsMod::CloseListsRS();
    QVERIFY(!NewDBFunctionsMod::CardDatabaseConnection);
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), CardDatabaseState::Closed);
    NewDBFunctionsMod::ConnectListsRS();
    QVERIFY(CardDb().isOpen());
    NewDBFunctionsMod::CloseListsRS();
    NewDBFunctionsMod::CloseListsRS();
    QVERIFY(!CardDb().isOpen());
    QVERIFY(!CardDb().execute(QStringLiteral("SELECT 1")));
}

void tst_CardDatabase::hotQueriesUseTheirIndexes() {
    Store store;
    NewDBFunctionsMod::ConnectListsRS();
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
    const QString today =
        plan(QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=3 AND StudyDate=20240101"));
    QVERIFY2(today.contains(QStringLiteral("IX_StatisticsTable_SetDay")), qPrintable(today));
}

QTEST_GUILESS_MAIN(tst_CardDatabase)
#include "tst_carddatabase.moc"
