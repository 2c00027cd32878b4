/*
 * Tests how NewDBFunctionsMod creates and searches cards, each test against a fresh card database
 * from CardDatabaseStore. CreateNewCard is checked column by column, along with the ID it returns.
 * The two searches are checked for their matching rules, which differ: the duplicate check
 * compares the whole text as given, while the front search trims it. Both searches are also
 * checked for how they answer once CloseListsRS has closed the database.
 */
#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/NewCards.h"
#include "tests/store/CardStoreFixture.h"

#include <QtTest>

using namespace NewDBFunctionsMod;

namespace {

using Store = testsupport::CardDatabaseStore;

// Reads the front text of every row and sorts it, so the comparisons do not depend on the order in
// which the query returns rows.
QStringList fronts(platform::Recordset rs) {
    QStringList list;
    for (; !rs.eof(); rs.moveNext())
        list << rs.value(QStringLiteral("Card_Front_Plain_Text")).toString();
    list.sort();
    return list;
}

} // namespace

class tst_NewCards : public QObject {
    Q_OBJECT
private slots:
    void newCardRowIsStoredAsGiven();
    void newCardNeedsAnOpenDatabase();
    void duplicateCheck_data();
    void duplicateCheck();
    void searchByFront_data();
    void searchByFront();
    void searchesWithTheDatabaseClosed();
};

void tst_NewCards::newCardRowIsStoredAsGiven() {
    Store store;
    // The clock is fixed so that Addition_Date is known: 9 July 2024 becomes "20240709", the date
    // part only.
    testsupport::FixedClock clock(QDateTime(QDate(2024, 7, 9), QTime(14, 30)));
    const qint32 first = CreateNewCard(3, QStringLiteral("It's raining"), QStringLiteral("<p>back</p>"),
                                       QStringLiteral("202407091440"), 2, 1, QStringLiteral("a.jpg|b.mp3"));
    // IDs start at 1 in the fresh table, and the second card gets 2.
    QCOMPARE(first, 1);
    QCOMPARE(CreateNewCard(3, QStringLiteral("next"), QString(), QStringLiteral("202407100000"), 1, 0, QString()), 2);
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT * FROM Table1 WHERE ID=1"));
    QCOMPARE(rs.value(QStringLiteral("CardSetID")).toInt(), 3);
    QCOMPARE(rs.value(QStringLiteral("Card_Front_Plain_Text")).toString(), QStringLiteral("It's raining"));
    QCOMPARE(rs.value(QStringLiteral("Card_Back")).toString(), QStringLiteral("<p>back</p>"));
    // Last_Study_Date is set to "0" rather than taken from an argument, while the due date is
    // stored as given.
    QCOMPARE(rs.value(QStringLiteral("Last_Study_Date")).toString(), QStringLiteral("0"));
    QCOMPARE(rs.value(QStringLiteral("Due_Date")).toString(), QStringLiteral("202407091440"));
    QCOMPARE(rs.value(QStringLiteral("Addition_Date")).toString(), QStringLiteral("20240709"));
    QCOMPARE(rs.value(QStringLiteral("xAttemptNumber")).toInt(), 2);
    QCOMPARE(rs.value(QStringLiteral("Stars")).toInt(), 1);
    QCOMPARE(rs.value(QStringLiteral("Card_Files")).toString(), QStringLiteral("a.jpg|b.mp3"));
    QCOMPARE(rs.value(QStringLiteral("SuspendedCard")).toInt(), 0);
    QVERIFY(rs.value(QStringLiteral("others")).isNull());
    platform::Recordset second =
        CardDb().openRecordset(QStringLiteral("SELECT Card_Back, Card_Files FROM Table1 WHERE ID=2"));
    QVERIFY(!second.value(0).isNull()); // an empty back is an empty text, not NULL
    QCOMPARE(second.value(1).toString(), QString());
}

void tst_NewCards::newCardNeedsAnOpenDatabase() {
    Store store;
    CloseListsRS();
    // With the database closed, CreateNewCard returns 0; reopening it shows that no row was
    // written.
    QCOMPARE(CreateNewCard(1, QStringLiteral("x"), QString(), QStringLiteral("0"), 1, 0, QString()), 0);
    ConnectListsRS();
    QCOMPARE(CardDb().openRecordset(QStringLiteral("SELECT * FROM Table1")).recordCount(), 0);
}

void tst_NewCards::duplicateCheck_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("found");
    // Matching works on the whole text, LIKE-style: ASCII letters ignore case, "%" and "_" act as
    // wildcards, accented letters must match case, and surrounding spaces are not trimmed.
    QTest::newRow("other letter case") << "apple" << true;
    QTest::newRow("same") << "Apple" << true;
    QTest::newRow("longer text") << "Apple pie" << false;
    QTest::newRow("shorter text") << "Appl" << false;
    QTest::newRow("apostrophe") << "it's mine" << true;
    QTest::newRow("percent is a wildcard") << "a%e" << true;
    QTest::newRow("underscore is a wildcard") << "appl_" << true;
    QTest::newRow("only ASCII letters ignore case") << "ÉCLAIR" << false;
    QTest::newRow("accented, same case") << "éclair" << true;
    // An empty pattern matches no front.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("surrounding spaces are kept") << " apple" << false;
}

void tst_NewCards::duplicateCheck() {
    QFETCH(QString, pattern);
    QFETCH(bool, found);
    Store store;
    for (const char* front : {"Apple", "It's mine", "éclair", "pear"})
        QVERIFY(CreateNewCard(1, QString::fromUtf8(front), QString(), QStringLiteral("0"), 1, 0, QString()) > 0);
    QCOMPARE(SearchAllCardSetsByCardFrontText(pattern), found);
}

void tst_NewCards::searchByFront_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("matches");
    QTest::newRow("letter case") << "APPLE" << QStringList({"Apple", "apple"});
    // This search trims the word, ignores letter case and accepts wildcards.
    QTest::newRow("surrounding spaces trimmed") << "  pear  " << QStringList({"pear"});
    QTest::newRow("apostrophe") << "It's mine" << QStringList({"It's mine"});
    // A word made only of apostrophes matches the front "''" and nothing else.
    QTest::newRow("apostrophes only") << "''" << QStringList({"''"});
    QTest::newRow("no match") << "plum" << QStringList();
    QTest::newRow("wildcard") << "%e%" << QStringList({"Apple", "apple", "It's mine", "pear"});
}

void tst_NewCards::searchByFront() {
    QFETCH(QString, word);
    QFETCH(QStringList, matches);
    Store store;
    for (const char* front : {"Apple", "apple", "It's mine", "pear", "''"})
        QVERIFY(CreateNewCard(2, QString::fromUtf8(front), QString(), QStringLiteral("0"), 1, 0, QString()) > 0);
    platform::Recordset rs = SearchCardsByFrontText(word);
    QVERIFY(rs.isValid());
    // The recordset holds exactly these five columns, in this order.
    QCOMPARE(rs.fieldNames(), QStringList({"ID", "CardSetID", "Card_Front_Plain_Text", "SuspendedCard", "others"}));
    matches.sort();
    QCOMPARE(fronts(rs), matches);
}

void tst_NewCards::searchesWithTheDatabaseClosed() {
    Store store;
    QVERIFY(CreateNewCard(2, QStringLiteral("Apple"), QString(), QStringLiteral("0"), 1, 0, QString()) > 0);
    CloseListsRS();
    // With the database closed, the duplicate check reports no match and the search returns an
    // invalid recordset.
    QVERIFY(!SearchAllCardSetsByCardFrontText(QStringLiteral("Apple")));
    QVERIFY(!SearchCardsByFrontText(QStringLiteral("Apple")).isValid());
}

QTEST_GUILESS_MAIN(tst_NewCards)
#include "tst_newcards.moc"
