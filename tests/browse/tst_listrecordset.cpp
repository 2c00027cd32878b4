/*
 * Tests ListRecordset, the list's own copy of a statement's rows, against the shared card
 * database, and MakeIdOnlySelect, which rewrites a select into one that reads IDs only. A copy is
 * filled by loadCards or loadRows from SQL or from an open host recordset. It then answers
 * position, find, value, add, delete and requery itself, reading shown columns from the database
 * when a row is first shown and keeping values it wrote. initTestCase runs first, opening the
 * store under a fixed clock and seeding the rows later statements count on. Tests that close the
 * card database reconnect it.
 */
#include "browse/IdOnlySelect.h"
#include "browse/ListRecordset.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "tests/store/CardStoreFixture.h"
#include "tools/seed_cards/SeedCards.h"

#include <QtTest>
#include <memory>

namespace {

// kShown is the select list of most card statements, and kColumns holds the same five names,
// compared column by column between copy and host.
const QString kShown = QStringLiteral("ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others");
const char* const kColumns[] = {"ID", "CardSetID", "Card_Front_Plain_Text", "SuspendedCard", "others"};

// Every statement and insert goes through this card database, which is checked open right after
// the store is made.
platform::Database& db() {
    return NewDBFunctionsMod::CardDb();
}

// Inserts one card with bound parameters, so fronts with apostrophes need no quoting. The others
// column gets "o:" plus the front, so it differs per card. Returns the new row's ID, or -1 if the
// insert fails, which initTestCase's > 0 check catches.
qint64 addCard(qint32 set, const QString& front, bool suspended = false) {
    platform::Command insert = db().createCommand(QStringLiteral(
        "INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, SuspendedCard, others) VALUES (?,?,?,?)"));
    insert.bindInt32(1, set);
    insert.bindText(2, front);
    insert.bindBool(3, suspended);
    insert.bindText(4, QStringLiteral("o:") + front);
    return insert.execute() ? db().lastInsertId() : -1;
}

qint32 addCardSet(const QString& name) {
    return NewDBFunctionsMod::CreateNewCardSet(name);
}

// Walks the copy from the first row to past the end, so it leaves the copy at eof; callers that go
// on reposition it.
QList<qint64> ids(ListRecordset& rs) {
    QList<qint64> list;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        list << rs.currentId();
    return list;
}

QString front(ListRecordset& rs) {
    return rs.value(QStringLiteral("Card_Front_Plain_Text")).toString();
}

} // namespace

class tst_ListRecordset : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void idOnlySelect_data();
    void idOnlySelect();
    void cardStatementsKeepTheirOrderAndColumns_data();
    void cardStatementsKeepTheirOrderAndColumns();
    void hotStatementsReadIdsFromAnIndex();
    void navigation();
    void findAddChangeDeleteAndRequery();
    void findStaysRightWhenTheOrderIsNotById();
    void deletingASetIsAllOrNothing();
    void ownChangesWinAndReadRowsAreKept();
    void cardGoneFromTheDatabaseOrDatabaseClosed();
    void cardSetsByRank();
    void languagesFromARecordset();
    void failingSourcesGiveAnEmptyCopy();

private:
    std::unique_ptr<testsupport::FixedClock> m_clock;
    std::unique_ptr<testsupport::CardDatabaseStore> m_store;
    qint32 m_set = 0; // a seeded set of 400 cards, with fronts holding apostrophes added
    QString m_today;
};

void tst_ListRecordset::initTestCase() {
    // The clock is fixed before the store is made, so m_today is the same known day in every run.
    m_clock = std::make_unique<testsupport::FixedClock>(QDateTime(QDate(2026, 3, 14), QTime(15, 30)));
    m_store = std::make_unique<testsupport::CardDatabaseStore>();
    QVERIFY(db().isOpen());
    seedcards::Options options;
    options.cardSets = 3;
    options.cards = 1200;
    options.backBytes = 0;
    const seedcards::Result seeded = seedcards::Seed(db(), options);
    QVERIFY2(seeded.ok, qPrintable(seeded.error));
    // This is the set after the first seeded one. Per the field's note it holds 400 cards, the
    // count the by-ID statement requires at least.
    m_set = seeded.firstCardSetId + 1;
    // Five fronts with apostrophes, two of them the same text and one capitalised, give the ranked
    // "don''t" search five matches with ties, since SQLite's LIKE ignores ASCII case.
    for (const char* text : {"don't", "don't take", "I don't know", "don't", "Don't look"})
        QVERIFY(addCard(m_set, QString::fromUtf8(text)) > 0);
    m_today = platform::Clock::Now().toString(QStringLiteral("yyyyMMdd"));
}

// Released in the reverse order of creation: the store first, then the clock.
void tst_ListRecordset::cleanupTestCase() {
    m_store.reset();
    m_clock.reset();
}

// Each row gives a select, the ID-only statement expected back, and whether the copy sorts by ID
// itself. An ORDER BY ID ASC is dropped and sortById is set, while any other order is kept.
// Refused shapes compare sql to a default QString, with sortById false.
void tst_ListRecordset::idOnlySelect_data() {
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("idOnly");
    QTest::addColumn<bool>("sortById");
    QTest::newRow("by ID") << "SELECT ID,CardSetID,others FROM [Table1] WHERE CardSetID=3 ORDER BY ID ASC"
                           << "SELECT ID FROM [Table1] WHERE CardSetID=3" << true;
    // Lower case and a star are rewritten to SELECT ID, and the trailing semicolon goes. ORDER BY
    // [id] counts as the ID order despite its brackets and case.
    QTest::newRow("star, lower case, semicolon") << "select * from Table1 order by [id];"
                                                 << "SELECT ID FROM Table1" << true;
    QTest::newRow("two keys")
        << "SELECT ID,Last_Study_Date FROM [Table1] WHERE x=1 ORDER BY Last_Study_Date ASC, ID ASC"
        << "SELECT ID FROM [Table1] WHERE x=1 ORDER BY Last_Study_Date ASC, ID ASC" << false;
    // A descending ID order is kept in the SQL, so sortById stays false.
    QTest::newRow("descending") << "SELECT ID FROM [Table1] ORDER BY ID DESC"
                                << "SELECT ID FROM [Table1] ORDER BY ID DESC" << false;
    // The "ORDER BY ID" inside the quoted literal, with its doubled quote, must not be taken as
    // the statement's own clause; only the real CASE order is kept.
    QTest::newRow("quoted text that looks like SQL")
        << "SELECT ID,Card_Front_Plain_Text FROM [Table1] WHERE Card_Front_Plain_Text Like '%it''s ORDER BY ID%' "
           "ORDER BY CASE WHEN Card_Front_Plain_Text like 'it''s' THEN 1 ELSE 3 END"
        << "SELECT ID FROM [Table1] WHERE Card_Front_Plain_Text Like '%it''s ORDER BY ID%' "
           "ORDER BY CASE WHEN Card_Front_Plain_Text like 'it''s' THEN 1 ELSE 3 END"
        << false;
    // A LIMIT inside a sub-select is kept, while a LIMIT on the outer statement, in the refused
    // rows below, is not.
    QTest::newRow("limit inside a sub-select")
        << "SELECT ID FROM T WHERE ID IN (SELECT ID FROM T ORDER BY 1 LIMIT 3)"
        << "SELECT ID FROM T WHERE ID IN (SELECT ID FROM T ORDER BY 1 LIMIT 3)" << false;
    const QString refused;
    QTest::newRow("alias") << "SELECT ID, Card_Front_Plain_Text AS f FROM [Table1]" << refused << false;
    QTest::newRow("expression") << "SELECT ID, upper(Name) FROM [Table1]" << refused << false;
    QTest::newRow("distinct") << "SELECT DISTINCT ID FROM [Table1]" << refused << false;
    QTest::newRow("column number") << "SELECT ID,CardSetID FROM [Table1] ORDER BY CardSetID, 2" << refused << false;
    QTest::newRow("limit") << "SELECT ID FROM [Table1] ORDER BY ID LIMIT 5" << refused << false;
    QTest::newRow("join") << "SELECT ID FROM [Table1] JOIN CardSets ON 1" << refused << false;
    QTest::newRow("sub-select as table") << "SELECT ID FROM (SELECT * FROM Table1)" << refused << false;
    QTest::newRow("group by") << "SELECT ID FROM [Table1] WHERE 1 GROUP BY CardSetID" << refused << false;
    QTest::newRow("no ID column") << "SELECT CardSetID FROM [Table1]" << refused << false;
    QTest::newRow("open quote") << "SELECT ID FROM [Table1] WHERE a = 'open" << refused << false;
    QTest::newRow("not a select") << "DELETE FROM [Table1]" << refused << false;
}

void tst_ListRecordset::idOnlySelect() {
    QFETCH(QString, select);
    QFETCH(QString, idOnly);
    QFETCH(bool, sortById);
    const listcopy::IdOnlySelect result = listcopy::MakeIdOnlySelect(select);
    QCOMPARE(result.sql, idOnly);
    QCOMPARE(result.sortById, sortById);
}

// Each statement shape the lists load: the copy has the host's rows, in the host's order, with the
// host's shown columns, whether it reads the IDs itself or takes the host's recordset.
void tst_ListRecordset::cardStatementsKeepTheirOrderAndColumns_data() {
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("atLeast");
    const QString set = QString::number(m_set);
    // Builds the CASE order of a search: a front like q as a whole ranks 1, a front containing q
    // ranks 2, and the rest rank 3. So many cards tie on a rank, and the copy must keep the host's
    // order among them.
    const auto ranked = [](const QString& q) {
        return QStringLiteral(" ORDER BY CASE WHEN Card_Front_Plain_Text like '%1' THEN 1 WHEN Card_Front_Plain_Text "
                              "like '%1%' THEN 2 ELSE 3 END")
            .arg(q);
    };
    QTest::newRow("a set's cards by ID")
        << QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 ORDER BY ID ASC").arg(kShown, set) << 400;
    QTest::newRow("added today")
        << QStringLiteral("SELECT ID,CardSetID,Addition_Date,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] "
                          "WHERE CardSetID=%1 AND Addition_Date = %2 ORDER BY ID ASC")
               .arg(set, m_today)
        << 5;
    QTest::newRow("rated today by study date, then ID")
        << QStringLiteral("SELECT ID,CardSetID,Last_Study_Date,Card_Front_Plain_Text,SuspendedCard,others FROM "
                          "[Table1] WHERE CardSetID=%1 AND Last_Study_Date = %2 ORDER BY Last_Study_Date ASC, ID ASC")
               .arg(set, m_today)
        << 5;
    QTest::newRow("ranked search with an apostrophe")
        << QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 AND Card_Front_Plain_Text Like '%don''t%'")
                   .arg(kShown, set) +
               ranked(QStringLiteral("don''t"))
        << 5;
    QTest::newRow("ranked search, many ties")
        << QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 AND Card_Front_Plain_Text Like '%r%'")
                   .arg(kShown, set) +
               ranked(QStringLiteral("r"))
        << 50;
    QTest::newRow("search of every set, many ties")
        << QStringLiteral("SELECT %1 FROM [Table1] WHERE Card_Front_Plain_Text Like '%r%' ").arg(kShown) +
               ranked(QStringLiteral("r"))
        << 150;
    // There is no space before the literal and the case is mixed. SQLite's LIKE ignores ASCII
    // case, so the search matches regardless of it.
    QTest::newRow("front text search")
        << QStringLiteral("SELECT %1 FROM [Table1] WHERE Card_Front_Plain_Text Like'TAKE look%'").arg(kShown) << 2;
}

void tst_ListRecordset::cardStatementsKeepTheirOrderAndColumns() {
    QFETCH(QString, select);
    QFETCH(int, atLeast);
    platform::Recordset host = db().openRecordset(select);
    QVERIFY2(host.isValid(), qPrintable(host.error()));
    QVERIFY2(host.recordCount() >= atLeast, qPrintable(QString::number(host.recordCount())));

    // bySelect reads the IDs through its own statement, while byRecordset takes them from the
    // already open host. Both must match the host row for row.
    ListRecordset bySelect, byRecordset;
    QVERIFY2(bySelect.loadCards(select), qPrintable(bySelect.error()));
    QVERIFY(byRecordset.loadCards(host));
    for (ListRecordset* copy : {&bySelect, &byRecordset}) {
        QCOMPARE(copy->recordCount(), host.recordCount());
        qint32 position = 1;
        // The page size of 7 is set before the walk, so values are read a few rows at a time
        // across the whole list. The 1-based position is checked at every step.
        copy->setPageSize(7);
        for (host.moveFirst(), copy->moveFirst(); !host.eof(); host.moveNext(), copy->moveNext(), ++position) {
            QCOMPARE(copy->absolutePosition(), position);
            for (const char* column : kColumns)
                QCOMPARE(copy->value(QLatin1String(column)), host.value(QLatin1String(column)));
        }
        QVERIFY(copy->eof());
        // Finding each card gives its own position, also where the order is not by ID.
        for (host.moveFirst(), position = 1; !host.eof(); host.moveNext(), ++position) {
            QVERIFY(copy->findId(host.value(QStringLiteral("ID")).toLongLong()));
            QCOMPARE(copy->absolutePosition(), position);
        }
    }
}

// The IDs of the hot statements come from an index, never from the cards' rows or a sort in SQLite.
void tst_ListRecordset::hotStatementsReadIdsFromAnIndex() {
    const QString set = QString::number(m_set);
    struct Shape {
        QString select;
        bool sortById;
    };
    const Shape shapes[] = {
        {QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 ORDER BY ID ASC").arg(kShown, set), true},
        {QStringLiteral("SELECT ID,CardSetID,Addition_Date,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] "
                        "WHERE CardSetID=%1 AND Addition_Date = %2 ORDER BY ID ASC")
             .arg(set, m_today),
         true},
        {QStringLiteral("SELECT ID,CardSetID,Last_Study_Date,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] "
                        "WHERE CardSetID=%1 AND Last_Study_Date = %2 ORDER BY Last_Study_Date ASC, ID ASC")
             .arg(set, m_today),
         false},
    };
    // Each shape's ID-only statement is run through EXPLAIN QUERY PLAN. A single step naming a
    // covering index means SQLite neither reads the table rows nor adds a sort step. The third
    // shape keeps its ORDER BY, so the index must also give that order.
    for (const Shape& shape : shapes) {
        const listcopy::IdOnlySelect idOnly = listcopy::MakeIdOnlySelect(shape.select);
        QCOMPARE(idOnly.sortById, shape.sortById);
        platform::Recordset plan = db().openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + idOnly.sql);
        QVERIFY2(plan.isValid(), qPrintable(plan.error()));
        QStringList steps;
        for (; !plan.eof(); plan.moveNext())
            steps << plan.value(QStringLiteral("detail")).toString();
        QVERIFY2(steps.size() == 1 && steps.first().contains(QLatin1String("USING COVERING INDEX")),
                 qPrintable(idOnly.sql + QLatin1String(": ") + steps.join(QLatin1String("; "))));
    }
}

// An empty copy comes first: it is not loaded and sits at eof with no rows. moveLast changes
// nothing, and findId and addRow fail.
void tst_ListRecordset::navigation() {
    ListRecordset rs;
    QVERIFY(!rs.isLoaded());
    QVERIFY(rs.eof());
    QCOMPARE(rs.recordCount(), 0);
    rs.moveLast();
    QVERIFY(rs.eof());
    QVERIFY(!rs.findId(1));
    QVERIFY(!rs.addRow(1));

    QVERIFY(rs.loadCards(
        QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 ORDER BY ID ASC").arg(kShown).arg(m_set)));
    const qint32 count = rs.recordCount();
    QCOMPARE(rs.absolutePosition(), 1);
    // Positions at or below 0 clamp to the first row, while count lands on the last.
    rs.setAbsolutePosition(0);
    QCOMPARE(rs.absolutePosition(), 1);
    rs.setAbsolutePosition(-5);
    QCOMPARE(rs.absolutePosition(), 1);
    rs.setAbsolutePosition(count);
    QCOMPARE(rs.absolutePosition(), count);
    // Moving past the last row gives eof, position 0, ID -1, and a null value with ok false.
    // Further moves, and positions past the count, stay at eof.
    rs.moveNext();
    QVERIFY(rs.eof());
    QCOMPARE(rs.absolutePosition(), 0);
    QCOMPARE(rs.currentId(), -1);
    bool ok = true;
    QVERIFY(rs.value(QStringLiteral("ID"), &ok).isNull());
    QVERIFY(!ok);
    rs.moveNext();
    QVERIFY(rs.eof());
    rs.setAbsolutePosition(count + 10);
    QVERIFY(rs.eof());
    rs.moveLast();
    QCOMPARE(rs.absolutePosition(), count);
    // Column names match regardless of case. A column outside the select, such as Due_Date, gives
    // null with ok false even on a real row.
    QVERIFY(rs.value(QStringLiteral("card_front_plain_TEXT"), &ok).isValid());
    QVERIFY(ok);
    QVERIFY(rs.value(QStringLiteral("Due_Date"), &ok).isNull());
    QVERIFY(!ok);
}

// A fresh set of five cards makes the IDs and their order known.
void tst_ListRecordset::findAddChangeDeleteAndRequery() {
    const qint32 set = addCardSet(QStringLiteral("Edits"));
    QList<qint64> cards;
    for (int i = 0; i < 5; ++i)
        cards << addCard(set, QStringLiteral("card %1").arg(i));
    ListRecordset rs;
    QVERIFY(rs.loadCards(
        QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 ORDER BY ID ASC").arg(kShown).arg(set)));
    QCOMPARE(ids(rs), cards);

    // Find by ID.
    QVERIFY(rs.findId(cards[3]));
    QCOMPARE(rs.absolutePosition(), 4);
    QCOMPARE(front(rs), QStringLiteral("card 3"));
    // A failed find leaves the copy at eof rather than on the old row.
    QVERIFY(!rs.findId(cards[4] + 1000));
    QVERIFY(rs.eof());

    // Change: the columns the list writes; never the ID.
    QVERIFY(rs.findId(cards[1]));
    QVERIFY(rs.setValue(QStringLiteral("Card_Front_Plain_Text"), QStringLiteral("renamed")));
    QVERIFY(rs.setValue(QStringLiteral("SuspendedCard"), true));
    // Only list-written columns take setValue, so the ID and a column outside the select are
    // refused.
    QVERIFY(!rs.setValue(QStringLiteral("ID"), 99));
    QVERIFY(!rs.setValue(QStringLiteral("Due_Date"), 1));
    QCOMPARE(front(rs), QStringLiteral("renamed"));
    QCOMPARE(rs.value(QStringLiteral("SuspendedCard")), QVariant(true));
    QCOMPARE(rs.value(QStringLiteral("CardSetID")).toLongLong(), set); // still read from the database

    // Add: at the end whatever its ID, holding only what the list writes.
    QVERIFY(!rs.addRow(cards[2]));
    QVERIFY(rs.addRow(7));
    QCOMPARE(rs.absolutePosition(), 6);
    QVERIFY(rs.setValue(QStringLiteral("Card_Front_Plain_Text"), QStringLiteral("added")));
    // The added row holds only what the list wrote, so CardSetID is null while ID is the one
    // given.
    QVERIFY(rs.value(QStringLiteral("CardSetID")).isNull());
    QCOMPARE(rs.value(QStringLiteral("ID")).toLongLong(), 7);
    QVERIFY(rs.findId(7));
    QCOMPARE(rs.absolutePosition(), 6);

    // Delete one row; the first row becomes current.
    rs.moveLast();
    // Deleting from the last row moves the copy to row 1. Deleting the same ID again fails, and
    // the card can no longer be found.
    QVERIFY(rs.deleteId(cards[0]));
    QCOMPARE(rs.absolutePosition(), 1);
    QVERIFY(!rs.deleteId(cards[0]));
    QVERIFY(!rs.findId(cards[0]));

    // Requery keeps the order of the load, added rows last.
    rs.requery();
    QCOMPARE(ids(rs), (QList<qint64>{cards[1], cards[2], cards[3], cards[4], 7}));
    QVERIFY(rs.findId(cards[1]));
    QCOMPARE(front(rs), QStringLiteral("renamed"));
}

// Rows not in ID order (by study date, ranked searches, lower IDs added) are still found at once.
void tst_ListRecordset::findStaysRightWhenTheOrderIsNotById() {
    // The CASE order puts fronts starting with "ta" first, so IDs come out of order, which
    // is_sorted confirms before any edit.
    const QString select =
        QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 AND Card_Front_Plain_Text Like '%ta%' ORDER BY CASE "
                       "WHEN Card_Front_Plain_Text like 'ta%' THEN 1 ELSE 2 END")
            .arg(kShown)
            .arg(m_set);
    ListRecordset rs;
    QVERIFY(rs.loadCards(select));
    QList<qint64> expected = ids(rs);
    QVERIFY(expected.size() > 20);
    QVERIFY(!std::is_sorted(expected.begin(), expected.end()));

    // deleteIds takes IDs as text. Index 10 is removed from the expected list before index 3, so
    // index 3 still names the same card.
    QVERIFY(rs.deleteIds({QString::number(expected[3]), QString::number(expected[10])}));
    expected.removeAt(10);
    expected.removeAt(3);
    // ID 1 is appended and then the first row is deleted, so every position shifts before findId
    // is checked for each remaining ID.
    QVERIFY(rs.addRow(1));
    expected << 1;
    QVERIFY(rs.deleteId(expected[0]));
    expected.removeFirst();
    QCOMPARE(ids(rs), expected);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QVERIFY(rs.findId(expected[i]));
        QCOMPARE(rs.absolutePosition(), qint32(i + 1));
    }
}

void tst_ListRecordset::deletingASetIsAllOrNothing() {
    ListRecordset rs;
    QVERIFY(rs.loadCards(
        QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 ORDER BY ID ASC").arg(kShown).arg(m_set)));
    const QList<qint64> before = ids(rs);
    const QString a = QString::number(before[2]), b = QString::number(before[5]), c = QString::number(before[9]);

    // A list with any entry that is not a number, such as "5x" or a null QString, fails as a whole
    // and deletes nothing, not even the valid a and b.
    QVERIFY(!rs.deleteIds({a, QStringLiteral("5x"), b}));
    QVERIFY(!rs.deleteIds({a, QString(), b}));
    QCOMPARE(ids(rs), before);

    rs.setAbsolutePosition(20);
    // Unknown IDs (999999) and repeats (c twice) do not fail the call. c and a go once each, the
    // rest stays, and the copy returns to row 1.
    QVERIFY(rs.deleteIds({c, QStringLiteral("999999"), a, c}));
    QCOMPARE(rs.absolutePosition(), 1);
    QList<qint64> expected = before;
    expected.removeAt(9);
    expected.removeAt(2);
    QCOMPARE(ids(rs), expected);
    // An empty list succeeds and leaves the row count unchanged.
    QVERIFY(rs.deleteIds({}));
    QCOMPARE(rs.recordCount(), expected.size());
}

// Columns the list wrote win over the card database; what was read is kept; what was never read
// comes from the database as it is when the row is first shown.
void tst_ListRecordset::ownChangesWinAndReadRowsAreKept() {
    const qint32 set = addCardSet(QStringLiteral("Own changes"));
    QList<qint64> cards;
    for (int i = 0; i < 4; ++i)
        cards << addCard(set, QStringLiteral("front %1").arg(i));
    ListRecordset rs;
    // With a page size of 1, no neighbouring row is read along with row 1, so rows 2 and 3 are
    // still unread when the database changes.
    rs.setPageSize(1);
    QVERIFY(rs.loadCards(
        QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 ORDER BY ID ASC").arg(kShown).arg(set)));
    rs.setAbsolutePosition(1);
    QCOMPARE(front(rs), QStringLiteral("front 0"));
    rs.setAbsolutePosition(2);
    QVERIFY(rs.setValue(QStringLiteral("Card_Front_Plain_Text"), QStringLiteral("mine")));

    // Every card in the set gets a new front, "db " plus its ID, and others set to "x", written
    // directly in the database and not through the copy.
    QVERIFY(db().execute(QStringLiteral("UPDATE [Table1] SET Card_Front_Plain_Text='db ' || ID, others='x' WHERE "
                                        "CardSetID=%1")
                             .arg(set)));
    rs.setAbsolutePosition(1);
    QCOMPARE(front(rs), QStringLiteral("front 0")); // read before the change
    rs.setAbsolutePosition(2);
    QCOMPARE(front(rs), QStringLiteral("mine")); // the list's own
    // others on row 2 is "x": moving to the row and writing its front did not read its other
    // columns before the update.
    QCOMPARE(rs.value(QStringLiteral("others")).toString(), QStringLiteral("x"));
    rs.setAbsolutePosition(3);
    // Row 3 was never read, so it shows the updated front, "db " followed by its ID.
    QCOMPARE(front(rs), QStringLiteral("db %1").arg(cards[2]));
}

void tst_ListRecordset::cardGoneFromTheDatabaseOrDatabaseClosed() {
    const qint32 set = addCardSet(QStringLiteral("Gone"));
    QList<qint64> cards;
    for (int i = 0; i < 5; ++i)
        cards << addCard(set, QStringLiteral("gone %1").arg(i));
    ListRecordset rs;
    // Page size 1 again, so each row is read only when it is reached.
    rs.setPageSize(1);
    QVERIFY(rs.loadCards(
        QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 ORDER BY ID ASC").arg(kShown).arg(set)));
    QCOMPARE(front(rs), QStringLiteral("gone 0"));
    // Cards 0 and 1 are deleted from the database after only row 1 has been read.
    QVERIFY(db().execute(QStringLiteral("DELETE FROM [Table1] WHERE ID IN (%1,%2)").arg(cards[0]).arg(cards[1])));

    QCOMPARE(front(rs), QStringLiteral("gone 0"));
    rs.moveNext();
    // A row whose card is gone keeps its ID, and its columns give null with ok true, unlike an
    // unknown column, which gives ok false.
    QCOMPARE(rs.currentId(), cards[1]);
    bool ok = false;
    QVERIFY(rs.value(QStringLiteral("Card_Front_Plain_Text"), &ok).isNull());
    QVERIFY(ok);
    QVERIFY(rs.value(QStringLiteral("CardSetID")).isNull());
    rs.moveNext();
    QCOMPARE(front(rs), QStringLiteral("gone 2"));

    // Without a card database the unread rows show nothing, and are read once it is open again.
    NewDBFunctionsMod::CloseListsRS();
    // Row 4 is unread while the database is closed, so its front is empty. That failed read is not
    // kept: after reconnecting, the same row shows "gone 3" without moving.
    rs.moveNext();
    QVERIFY(front(rs).isEmpty());
    NewDBFunctionsMod::ConnectListsRS();
    QVERIFY(db().isOpen());
    QCOMPARE(front(rs), QStringLiteral("gone 3"));
    rs.moveNext();
    QCOMPARE(front(rs), QStringLiteral("gone 4"));
}

// Card sets: ordered by Rank, ties in the order the rows came; the order is made again at requery,
// so a row added or re-ranked keeps its place until then.
void tst_ListRecordset::cardSetsByRank() {
    // Three new sets get ranks -5, -9 and -5, low ranks that the test expects to come first, with
    // the two -5 rows tied.
    const qint32 first = addCardSet(QStringLiteral("Rank A"));
    const qint32 second = addCardSet(QStringLiteral("Rank B"));
    const qint32 third = addCardSet(QStringLiteral("Rank C"));
    QVERIFY(
        db().execute(QStringLiteral("UPDATE [CardSets] SET Rank=-5 WHERE ID=%1; UPDATE [CardSets] SET Rank=-9 WHERE "
                                    "ID=%2; UPDATE [CardSets] SET Rank=-5 WHERE ID=%3")
                         .arg(first)
                         .arg(second)
                         .arg(third)));
    const QString select = QStringLiteral("SELECT ID,Rank,Name,others,Link FROM [CardSets] ORDER BY Rank ASC");
    ListRecordset rs;
    // loadRows takes the column to order by, and the copy's count must equal the statement's.
    QVERIFY2(rs.loadRows(select, QStringLiteral("Rank")), qPrintable(rs.error()));
    const qint32 count = rs.recordCount();
    QCOMPARE(count, db().openRecordset(select).recordCount());
    // second (-9) comes first, while first and third tie at -5 and keep the order the rows came
    // in.
    QCOMPARE(ids(rs).mid(0, 3), (QList<qint64>{second, first, third}));
    QVERIFY(rs.findId(first));
    QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("Rank A"));
    QVERIFY(rs.value(QStringLiteral("Link")).isNull());

    // Swap the ranks of the first two; add a set with a low rank and one without a rank.
    QVERIFY(rs.setValue(QStringLiteral("Rank"), -9));
    QVERIFY(rs.findId(second));
    QVERIFY(rs.setValue(QStringLiteral("Rank"), -5));
    QVERIFY(!rs.addRow(third));
    // Negative IDs are accepted for added rows. -1 gets rank -100 and -2 gets none, and both go
    // after every loaded row.
    QVERIFY(rs.addRow(-1));
    QVERIFY(rs.setValue(QStringLiteral("Rank"), -100));
    QVERIFY(rs.addRow(-2));
    QCOMPARE(ids(rs).mid(0, 3), (QList<qint64>{second, first, third}));
    QCOMPARE(ids(rs).mid(count), (QList<qint64>{-1, -2}));

    // Requery sorts again by Rank and returns to row 1. -2, without a rank, comes first, then -1
    // at -100, then first at -9, then second before third at -5.
    rs.requery();
    QCOMPARE(rs.absolutePosition(), 1);
    QCOMPARE(ids(rs).mid(0, 5), (QList<qint64>{-2, -1, first, second, third}));
    QVERIFY(rs.deleteId(first));
    QCOMPARE(ids(rs).mid(0, 4), (QList<qint64>{-2, -1, second, third}));
}

// A private in-memory database shows that loadRows also works on a recordset from another
// database.
void tst_ListRecordset::languagesFromARecordset() {
    platform::Database mem;
    QVERIFY(mem.createInMemory());
    QVERIFY(mem.execute(QStringLiteral(
        "CREATE TABLE [LangNamesT] ([ID] INTEGER PRIMARY KEY NOT NULL, [langEn] TEXT, [CC] TEXT, [langName] TEXT);"
        "INSERT INTO LangNamesT VALUES (3, 'German', 'de', 'Deutsch');"
        "INSERT INTO LangNamesT VALUES (1, 'English', 'en', 'English');"
        "INSERT INTO LangNamesT VALUES (2, 'Arabic', 'ar', 'x')")));
    // The host is ordered by langEn descending, giving IDs 3, 1, 2, yet the copy, ordered by its
    // ID column, gives 1, 2, 3.
    platform::Recordset source = mem.openRecordset(QStringLiteral("SELECT * FROM [LangNamesT] ORDER BY langEn DESC"));
    QVERIFY(source.setFilter(QStringLiteral("ID = 3"))); // a filter of the host's does not narrow the copy
    ListRecordset rs;
    QVERIFY(rs.loadRows(source, QStringLiteral("ID")));
    QCOMPARE(ids(rs), (QList<qint64>{1, 2, 3}));
    rs.moveLast();
    QCOMPARE(rs.value(QStringLiteral("langName")).toString(), QStringLiteral("Deutsch"));
    QVERIFY(rs.deleteId(1));
    QCOMPARE(ids(rs), (QList<qint64>{2, 3}));
}

void tst_ListRecordset::failingSourcesGiveAnEmptyCopy() {
    const QString good =
        QStringLiteral("SELECT %1 FROM [Table1] WHERE CardSetID=%2 ORDER BY ID ASC").arg(kShown).arg(m_set);
    // Checks that a failed load leaves an empty copy with an error: nothing loaded, eof, an
    // invalid value, and addRow and deleteIds refused. Requery is then called on that empty copy.
    const auto expectFailure = [](ListRecordset& rs, bool loaded, const char* what) {
        QVERIFY2(!loaded, what);
        QVERIFY2(!rs.isLoaded(), what);
        QVERIFY2(!rs.error().isEmpty(), what);
        QCOMPARE(rs.recordCount(), 0);
        QVERIFY(rs.eof());
        QVERIFY(!rs.value(QStringLiteral("ID")).isValid());
        QVERIFY(!rs.addRow(5));
        QVERIFY(!rs.deleteIds({QStringLiteral("5")}));
        rs.requery();
    };
    // The copy is loaded first, so the first failure must also clear a loaded copy.
    ListRecordset rs;
    QVERIFY(rs.loadCards(good));
    expectFailure(rs, rs.loadCards(QStringLiteral("SELEC ID FROM [Table1]")), "bad SQL");
    // The error passes on text naming the syntax problem.
    QVERIFY(rs.error().contains(QLatin1String("syntax")));
    expectFailure(rs, rs.loadRows(QStringLiteral("SELECT * FROM [NoSuchTable]"), QStringLiteral("Rank")), "no table");
    expectFailure(rs, rs.loadCards(QStringLiteral("SELECT CardSetID FROM [Table1]")), "cards without IDs");
    const platform::Recordset noId = db().openRecordset(QStringLiteral("SELECT CardSetID, Name FROM [CardSets]"));
    expectFailure(rs, rs.loadCards(noId), "recordset without ID");
    expectFailure(rs, rs.loadRows(noId, QStringLiteral("Name")), "rows without ID");
    expectFailure(rs,
                  rs.loadRows(db().openRecordset(QStringLiteral("SELECT ID FROM [CardSets]")), QStringLiteral("Rank")),
                  "no order column");
    expectFailure(rs, rs.loadCards(platform::Recordset()), "recordset not open");
    // UNION ALL yields every ID twice, which the copy refuses.
    expectFailure(rs, rs.loadCards(QStringLiteral("SELECT ID FROM [Table1] UNION ALL SELECT ID FROM [Table1]")),
                  "an ID twice");
    // 4294967296 is 2^32, one past the largest unsigned 32-bit value, so it cannot be held as a
    // 32-bit ID.
    expectFailure(rs, rs.loadCards(QStringLiteral("SELECT 4294967296 AS ID")), "ID beyond 32 bits");

    // With the card database closed, both loads fail. After reconnecting, the same copy loads
    // again and clears its error.
    NewDBFunctionsMod::CloseListsRS();
    expectFailure(rs, rs.loadCards(good), "no card database");
    expectFailure(rs, rs.loadRows(QStringLiteral("SELECT ID,Rank FROM [CardSets]"), QStringLiteral("Rank")),
                  "no card database (rows)");
    NewDBFunctionsMod::ConnectListsRS();
    QVERIFY(rs.loadCards(good));
    QVERIFY(rs.isLoaded());
    QVERIFY(rs.error().isEmpty());
}

// A QCoreApplication without a GUI is created before the tests run.
QTEST_GUILESS_MAIN(tst_ListRecordset)
#include "tst_listrecordset.moc"
