/*
 * Checks the exchange database that ExchangeDatabase::Create builds and ExchangeDatabase::Writer
 * fills. Each table's columns must read back in a fixed order, with fixed types and defaults. Rows
 * written one after another must take no value from the row before. The file must open only under
 * the key that Create and Open share. All tests write into one temporary folder, each under a file
 * name of its own, so no two tests share a database.
 */
#include "packages/ExchangeDatabase.h"
#include "store/GraphicsModule.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

// The exchange database as the package format fixes it: tables, column order and defaults, the key,
// and rows that never take a value from the row before.
class tst_ExchangeDb : public QObject {
    Q_OBJECT
private slots:
    // One data row per table, each with the columns expected in declaration order.
    void schemaReadsBackInOrder_data();
    void schemaReadsBackInOrder();
    void rowsNeverInheritValues();
    void keyedWithTheCardDatabasePassPhrase();

private:
    // Lives as long as the test object, so every test and data row puts files in the same folder
    // and must pick a distinct name.
    QTemporaryDir m_dir;
};

void tst_ExchangeDb::schemaReadsBackInOrder_data() {
    QTest::addColumn<QString>("table");
    // Name, declared type and default are joined by single spaces; a column without a default ends
    // in a trailing space, because its null dflt_value converts to an empty string, e.g. "ID
    // INTEGER ".
    QTest::addColumn<QStringList>("columns"); // "name type default"
    QTest::newRow("SettingsT") << "SettingsT"
                               << QStringList{"ID INTEGER ",
                                              "Name TEXT ",
                                              "CardFrontFS INTEGER 18",
                                              "CardFrontFC TEXT 0",
                                              "CardFrontBC TEXT 16777215",
                                              "CardBackFS INTEGER 14",
                                              "CardBackFC TEXT 0",
                                              "CardBackBC TEXT 16250871",
                                              "CheckAnswes BOOLEAN 1",
                                              "AutoPlay1stMediaFile BOOLEAN 1",
                                              "NumberOfCardsToStudyTxt INTEGER 5",
                                              "NumberOfCardsToRevisionTxt INTEGER 10",
                                              "others TEXT "};
    QTest::newRow("StatisticsTable") << "StatisticsTable"
                                     << QStringList{"ID INTEGER ", "StudyDate TEXT ", "NewCards INTEGER 0",
                                                    "DueCards INTEGER 0", "others TEXT "};
    QTest::newRow("Table1") << "Table1"
                            << QStringList{"ID INTEGER ",
                                           "Card_Front_Plain_Text TEXT ",
                                           "Card_Back TEXT ",
                                           "Last_Study_Date TEXT 0",
                                           "Due_Date TEXT 0",
                                           "Addition_Date TEXT 0",
                                           "xAttemptNumber INTEGER 1",
                                           "Stars INTEGER 0",
                                           "Card_Files TEXT ",
                                           "SuspendedCard BOOLEAN 0",
                                           "others TEXT "};
}

void tst_ExchangeDb::schemaReadsBackInOrder() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // Naming the file after the table gives each data row a fresh file; Create refuses a path that
    // already exists.
    const QString path = m_dir.path() + QStringLiteral("/schema-") + table + QStringLiteral(".db");
    platform::Database db;
    QVERIFY2(ExchangeDatabase::Create(db, path), qPrintable(db.lastError()));
    // table_info yields one row per column in declaration order, so the list comparison checks
    // order as well as content.
    platform::Recordset info = db.openRecordset(QStringLiteral("PRAGMA table_info([%1])").arg(table));
    QVERIFY(info.isValid());
    QStringList found;
    for (; !info.eof(); info.moveNext())
        found.append(info.value("name").toString() + QLatin1Char(' ') + info.value("type").toString() +
                     QLatin1Char(' ') + info.value("dflt_value").toString());
    QCOMPARE(found, columns);
    // sqlite_sequence is left out because SQLite adds it on its own for AUTOINCREMENT keys; any
    // table beyond the three checked ones fails the count.
    const platform::Recordset tables = db.openRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'"));
    QCOMPARE(tables.recordCount(), 3);
}

// A fully filled row is written before a sparse one, so any value carried over from a previous
// write would show up in the second row.
void tst_ExchangeDb::rowsNeverInheritValues() {
    const QString path = m_dir.path() + QStringLiteral("/rows.db");
    platform::Database db;
    QVERIFY(ExchangeDatabase::Create(db, path));
    ExchangeDatabase::Writer writer(db);
    QVERIFY2(writer.isValid(), qPrintable(writer.error()));

    ExchangeDatabase::CardRow withFiles;
    withFiles.front = QStringLiteral("first");
    withFiles.cardFiles = QStringLiteral("a.mp3|b.png");
    withFiles.others = QStringLiteral("extra");
    withFiles.suspended = true;
    ExchangeDatabase::CardRow plain;
    plain.front = QStringLiteral("second");
    QVERIFY(writer.addCard(withFiles));
    QVERIFY(writer.addCard(plain));

    QVERIFY(writer.addStatistics({QStringLiteral("20260101"), 3, 4, QStringLiteral("x")}));
    // Null QVariant fields must reach the table as NULL, not as the column default 0 of NewCards
    // and DueCards, as the checks below show.
    QVERIFY(writer.addStatistics({QStringLiteral("20260102"), QVariant(), QVariant(), QVariant()}));

    ExchangeDatabase::SettingsRow settings;
    settings.name = QStringLiteral("Set");
    settings.checkAnswes = false;
    QVERIFY(writer.writeSettings(settings));

    platform::Recordset cards = db.openRecordset(QStringLiteral("SELECT * FROM Table1 ORDER BY ID"));
    QCOMPARE(cards.recordCount(), 2);
    // IDs start at 1 and follow the order of addCard calls.
    QCOMPARE(cards.value("ID").toInt(), 1);
    QCOMPARE(cards.value("Card_Files").toString(), QStringLiteral("a.mp3|b.png"));
    QCOMPARE(cards.value("SuspendedCard").toInt(), 1);
    cards.moveNext();
    QCOMPARE(cards.value("ID").toInt(), 2);
    QCOMPARE(cards.value("Card_Front_Plain_Text").toString(), QStringLiteral("second"));
    // Card_Files and others have no default, so fields left unset must read back null rather than
    // the first row's values.
    QVERIFY(cards.value("Card_Files").isNull());
    QVERIFY(cards.value("others").isNull());
    // The first row's suspended flag must not carry over.
    QCOMPARE(cards.value("SuspendedCard").toInt(), 0);

    platform::Recordset stats = db.openRecordset(QStringLiteral("SELECT * FROM StatisticsTable ORDER BY ID"));
    QCOMPARE(stats.value("NewCards").toInt(), 3);
    stats.moveNext();
    QCOMPARE(stats.value("StudyDate").toString(), QStringLiteral("20260102"));
    QVERIFY(stats.value("NewCards").isNull());
    QVERIFY(stats.value("DueCards").isNull());
    QVERIFY(stats.value("others").isNull());

    const platform::Recordset set = db.openRecordset(QStringLiteral("SELECT * FROM SettingsT"));
    // writeSettings leaves exactly one settings row.
    QCOMPARE(set.recordCount(), 1);
    QCOMPARE(set.value("CheckAnswes").toInt(), 0);
    // A field not touched in SettingsRow reads back as 1, the column's default.
    QCOMPARE(set.value("AutoPlay1stMediaFile").toInt(), 1);
}

// Create and Open must use the same key, a different pass phrase must be refused, and Create must
// never overwrite an existing file.
void tst_ExchangeDb::keyedWithTheCardDatabasePassPhrase() {
    const QString path = m_dir.path() + QStringLiteral("/keyed.db");
    {
        // Scoped so the database closes before the same file is opened again.
        platform::Database db;
        QVERIFY(ExchangeDatabase::Create(db, path));
    }
    platform::Database reopened;
    QVERIFY(ExchangeDatabase::Open(reopened, path));
    reopened.close();
    platform::Database wrongKey;
    // Failing under another known pass phrase shows the file is keyed and not plain.
    QVERIFY(!wrongKey.openDatabase(path, GraphicsModule::ArchivePassPhrase()));

    // Another key: the import cannot read it; an existing file is never overwritten.
    const QString foreign = m_dir.path() + QStringLiteral("/foreign.db");
    {
        platform::Database db;
        // A database under a foreign key stands in for a file that the import cannot read.
        QVERIFY(db.createDatabase(foreign, QStringLiteral("some other key")));
    }
    platform::Database import;
    QVERIFY(!ExchangeDatabase::Open(import, foreign));
    platform::Database again;
    // Create refuses the existing file and leaves it readable, as the Open that follows shows.
    QVERIFY(!ExchangeDatabase::Create(again, path));
    QVERIFY(ExchangeDatabase::Open(again, path));
}

QTEST_GUILESS_MAIN(tst_ExchangeDb)
#include "tst_exchangedb.moc"
