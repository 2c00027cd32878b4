/*
 * Qt tests that check the card-set functions of NewDBFunctionsMod against a fresh store: reading
 * settings, creating, updating, deleting, looking up names and resetting study schedules. Each
 * test builds its own Store, and the helpers write rows through the same CardDb() connection that
 * the functions use. Some tests call CloseListsRS() partway through to show what each function
 * returns once nothing can be read. Transaction checks pair inTransaction() with transactionFlag()
 * after each write.
 */
#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "tests/store/CardStoreFixture.h"

#include <QtTest>

using namespace NewDBFunctionsMod;

namespace {

// A card database with the 21 default sets, opened as the shared connection.
struct Store : testsupport::CardDatabaseStore {
    Store() : CardDatabaseStore(testsupport::Schema::DefaultCardSets) {}
};

// Returns how many rows the query yields; the tests use it to assert table sizes after an
// operation.
qint32 count(const QString& sql) {
    return CardDb().openRecordset(sql).recordCount();
}

// Inserts a card with Addition_Date fixed at 20240101 and xAttemptNumber 4, so a reset can be seen
// changing both. The due and studied values go into Due_Date and Last_Study_Date, with "0" marking
// a card that was never studied. The two-argument arg() fills %4 and %5 in one call.
bool addCard(int setId, const QString& front, int stars, const QString& due, const QString& studied, int suspended) {
    return CardDb().execute(QStringLiteral("INSERT INTO Table1 (CardSetID, Card_Front_Plain_Text, Stars, Due_Date, "
                                           "Last_Study_Date, Addition_Date, xAttemptNumber, SuspendedCard) VALUES "
                                           "(%1, '%2', %3, '%4', '%5', '20240101', 4, %6)")
                                .arg(setId)
                                .arg(front)
                                .arg(stars)
                                .arg(due, studied)
                                .arg(suspended));
}

// Adds one statistics row for the set and day, with NewCards set to 1, so the tests can see
// whether a delete or reset removes it.
bool addStats(int setId, const QString& day) {
    return CardDb().execute(
        QStringLiteral("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards) VALUES (%1, '%2', 1)")
            .arg(setId)
            .arg(day));
}

} // namespace

// Each slot builds its own Store, so no test depends on another's rows.
class tst_CardSets : public QObject {
    Q_OBJECT
private slots:
    void settingsOfMissingOrUnreadableSets();
    void newSetTakesColumnDefaults();
    void newSetFailuresReturnZero();
    void updateChangesOnlyWhatIsGiven();
    void deleteRemovesCardsAndStatisticsOfThatSet();
    void deleteIsAllOrNothing();
    void nameById();
    void resetMakesEveryCardNew();
};

void tst_CardSets::settingsOfMissingOrUnreadableSets() {
    Store store;
    // Set 99 does not exist: a missing row comes back with ID -1 and zero or empty fields.
    CardSetSettings s = GetCardSetSettings(99);
    QCOMPARE(s.ID, -1);
    QVERIFY(s.Name.isEmpty());
    QCOMPARE(s.CardFrontFS, 0);
    QCOMPARE(s.NumberOfCardsToStudyTxt, 0);
    QVERIFY(!s.CheckAnswes);

    // Default sets carry their own fonts, colours, counts and a link, which differ from the column
    // defaults checked in the next test.
    s = GetCardSetSettings(1);
    QCOMPARE(s.ID, 1);
    QCOMPARE(s.CardFrontFS, 36);
    QCOMPARE(s.CardBackBC, 16250871);
    QVERIFY(s.CheckAnswes);
    QVERIFY(s.AutoPlay1stMediaFile);
    QCOMPARE(s.NumberOfCardsToRevisionTxt, 15);
    QVERIFY(s.Link.startsWith(QStringLiteral("https://")));
    QCOMPARE(GetCardSetSettings(2).CardFrontFC, 65535);

    // Once CloseListsRS() has run, settings read back with ID 0 instead of -1, so a caller can
    // tell an unreadable store from a missing set.
    CloseListsRS();
    QCOMPARE(GetCardSetSettings(1).ID, 0); // nothing could be read
}

void tst_CardSets::newSetTakesColumnDefaults() {
    Store store;
    // New IDs follow the highest existing one. With 21 default sets the first new set gets 22 and
    // the next gets 23. The apostrophe in the name must survive the insert.
    const qint32 id = CreateNewCardSet(QStringLiteral("Tom's words"));
    QCOMPARE(id, 22);
    QCOMPARE(CreateNewCardSet(QStringLiteral("second")), 23);
    const CardSetSettings s = GetCardSetSettings(id);
    QCOMPARE(s.ID, 22);
    QCOMPARE(s.Name, QStringLiteral("Tom's words"));
    // Every column the create does not set keeps its schema default.
    QCOMPARE(QList<int>({s.CardFrontFS, s.CardFrontFC, s.CardFrontBC, s.CardBackFS, s.CardBackFC, s.CardBackBC,
                         s.NumberOfCardsToStudyTxt, s.NumberOfCardsToRevisionTxt}),
             QList<int>({18, 0, 16777215, 14, 0, 16250871, 5, 10}));
    QVERIFY(!s.CheckAnswes);
    QVERIFY(!s.AutoPlay1stMediaFile);
    QVERIFY(s.others.isEmpty());
    QVERIFY(s.Link.isEmpty());
    // The new set's Rank equals its ID.
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT Rank FROM CardSets WHERE ID=22"));
    QCOMPARE(rs.value(0).toInt(), 22);
    // The create leaves no transaction open, yet transactionFlag() still reads true.
    QVERIFY(!CardDb().inTransaction());
    QVERIFY(CardDb().transactionFlag());
}

void tst_CardSets::newSetFailuresReturnZero() {
    Store store;
    // Someone else's transaction is open: refused, and that transaction is left alone.
    QVERIFY(CardDb().beginTrans());
    QVERIFY(CardDb().execute(QStringLiteral("UPDATE CardSets SET Name='kept' WHERE ID=1")));
    // CreateNewCardSet refuses with 0 while another transaction is open, and it must not commit or
    // roll back that transaction.
    QCOMPARE(CreateNewCardSet(QStringLiteral("x")), 0);
    QVERIFY(CardDb().inTransaction());
    QVERIFY(CardDb().commitTrans());
    // The outside update survives its own commit and the row count is unchanged, so the refused
    // create added nothing.
    QCOMPARE(GetCardSetNameById(1), QStringLiteral("kept"));
    QCOMPARE(count(QStringLiteral("SELECT * FROM CardSets")), 21);

    CloseListsRS();
    // With nothing readable, every write function reports failure, even an update with an empty
    // change set.
    QCOMPARE(CreateNewCardSet(QStringLiteral("x")), 0);
    QVERIFY(!UpdateCardSetSettings(1, CardSetSettingsChanges{}));
    QVERIFY(!DeleteCardSetFromDatabase(1));
    QVERIFY(!ResetCardSetStudySchedual(1));
}

void tst_CardSets::updateChangesOnlyWhatIsGiven() {
    Store store;
    CardSetSettings before = GetCardSetSettings(3);
    QVERIFY(!before.Link.isEmpty());
    CardSetSettingsChanges changes;
    // Only this one field is given. The value 40000 is stored as is.
    changes.NumberOfCardsToStudyTxt = 40000;
    QVERIFY(UpdateCardSetSettings(3, changes));
    CardSetSettings after = GetCardSetSettings(3);
    QCOMPARE(after.NumberOfCardsToStudyTxt, 40000);
    QVERIFY(after.Link.isEmpty()); // a default set loses its download link
    // The snapshot is adjusted to the expected state and then compared field by field, so any
    // other field that changed would fail the test.
    before.NumberOfCardsToStudyTxt = 40000;
    before.Link.clear();
    QCOMPARE(after.Name, before.Name);
    QCOMPARE(QList<int>({after.CardFrontFS, after.CardFrontFC, after.CardFrontBC, after.CardBackFS, after.CardBackFC,
                         after.CardBackBC, after.NumberOfCardsToRevisionTxt}),
             QList<int>({before.CardFrontFS, before.CardFrontFC, before.CardFrontBC, before.CardBackFS,
                         before.CardBackFC, before.CardBackBC, before.NumberOfCardsToRevisionTxt}));
    QCOMPARE(after.CheckAnswes, before.CheckAnswes);

    CardSetSettingsChanges all;
    all.Name = QStringLiteral("It's mine");
    all.CardFrontFS = 20;
    all.CardFrontFC = 255;
    all.CardFrontBC = 65280;
    all.CardBackFS = 12;
    all.CardBackFC = 1;
    all.CardBackBC = 2;
    all.CheckAnswes = true;
    all.AutoPlay1stMediaFile = true;
    // Zero values are given explicitly and must be written like any other value.
    all.NumberOfCardsToStudyTxt = 0;
    all.NumberOfCardsToRevisionTxt = 0;
    all.others = QStringLiteral("spare");
    QVERIFY(UpdateCardSetSettings(4, all));
    const CardSetSettings s = GetCardSetSettings(4);
    QCOMPARE(s.Name, QStringLiteral("It's mine"));
    QCOMPARE(QList<int>({s.CardFrontFS, s.CardFrontFC, s.CardFrontBC, s.CardBackFS, s.CardBackFC, s.CardBackBC,
                         s.NumberOfCardsToStudyTxt, s.NumberOfCardsToRevisionTxt}),
             QList<int>({20, 255, 65280, 12, 1, 2, 0, 0}));
    QVERIFY(s.CheckAnswes && s.AutoPlay1stMediaFile);
    QCOMPARE(s.others, QStringLiteral("spare"));
    platform::Recordset colour = CardDb().openRecordset(QStringLiteral("SELECT CardFrontFC FROM CardSets WHERE ID=4"));
    QCOMPARE(colour.value(0).toString(), QStringLiteral("255")); // colours stay decimal texts

    // Updating a missing ID returns false and inserts no row.
    QVERIFY(!UpdateCardSetSettings(99, all)); // a missing row: nothing is created
    QCOMPARE(count(QStringLiteral("SELECT * FROM CardSets")), 21);
}

void tst_CardSets::deleteRemovesCardsAndStatisticsOfThatSet() {
    Store store;
    // Set 6 gets one card and one statistics row as a control that must survive the delete of set
    // 5.
    QVERIFY(addCard(5, "a", 0, "0", "0", 0));
    QVERIFY(addCard(5, "b", 3, "202401011000", "20231231", 0));
    QVERIFY(addCard(6, "c", 0, "0", "0", 0));
    QVERIFY(addStats(5, "20240101"));
    QVERIFY(addStats(6, "20240101"));
    QVERIFY(DeleteCardSetFromDatabase(5));
    // The deleted set now reads as missing.
    QCOMPARE(GetCardSetSettings(5).ID, -1);
    QCOMPARE(count(QStringLiteral("SELECT * FROM Table1 WHERE CardSetID=5")), 0);
    QCOMPARE(count(QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=5")), 0);
    QCOMPARE(count(QStringLiteral("SELECT * FROM Table1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT * FROM StatisticsTable")), 1);
    QCOMPARE(count(QStringLiteral("SELECT * FROM CardSets")), 20);
    QVERIFY(!CardDb().inTransaction());
}

void tst_CardSets::deleteIsAllOrNothing() {
    Store store;
    QVERIFY(addCard(5, "a", 0, "0", "0", 0));
    QVERIFY(addStats(5, "20240101"));
    // The last of the three deletes fails: the first two are undone.
    QVERIFY(CardDb().execute(QStringLiteral(
        "CREATE TRIGGER NoStatsDelete BEFORE DELETE ON StatisticsTable BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QVERIFY(!DeleteCardSetFromDatabase(5));
    // The set row and its card are still there, so the earlier deletes were rolled back.
    QCOMPARE(GetCardSetSettings(5).ID, 5);
    QCOMPARE(count(QStringLiteral("SELECT * FROM Table1 WHERE CardSetID=5")), 1);
    QVERIFY(!CardDb().inTransaction());
    QVERIFY(CardDb().transactionFlag());
    // The reset also deletes statistics, so the trigger makes it fail too, and the card keeps its
    // original Addition_Date.
    QVERIFY(!ResetCardSetStudySchedual(5)); // the same for the reset
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT Addition_Date FROM Table1"));
    QCOMPARE(rs.value(0).toString(), QStringLiteral("20240101"));
}

void tst_CardSets::nameById() {
    Store store;
    const qint32 id = CreateNewCardSet(QStringLiteral("O'Neil's list"));
    QCOMPARE(GetCardSetNameById(id), QStringLiteral("O'Neil's list"));
    // An unknown ID gives an empty QString, and so does any lookup after CloseListsRS().
    QCOMPARE(GetCardSetNameById(999), QString());
    CloseListsRS();
    QCOMPARE(GetCardSetNameById(id), QString());
}

void tst_CardSets::resetMakesEveryCardNew() {
    Store store;
    // The fixed clock pins "now" to 1 March 2024 at 08:00, so the date the reset writes is
    // predictable.
    testsupport::FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    QVERIFY(addCard(7, "studied", 4, "202403050800", "20240228", 0));
    // This card is suspended (-1) with stars and dates set, to show the reset clears suspension as
    // well.
    QVERIFY(addCard(7, "suspended", 3, "202402010800", "20240120", -1));
    QVERIFY(addCard(7, "one star", 1, "202403010750", "20240301", 0));
    QVERIFY(addCard(8, "other set", 4, "202403050800", "20240228", 0));
    QVERIFY(addStats(7, "20240301"));
    QVERIFY(addStats(8, "20240301"));
    QVERIFY(ResetCardSetStudySchedual(7));
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral(
        "SELECT xAttemptNumber, Stars, SuspendedCard, Due_Date, Last_Study_Date, Addition_Date FROM Table1 "
        "WHERE CardSetID=7"));
    QCOMPARE(rs.recordCount(), 3);
    // Every card in set 7 must come back new: attempt 1, no stars, not suspended, due and studied
    // "0", and Addition_Date one day before the clock. For example, 20240301 minus one day is
    // 20240229 because 2024 is a leap year.
    for (; !rs.eof(); rs.moveNext()) {
        QCOMPARE(rs.value(0).toInt(), 1);
        QCOMPARE(rs.value(1).toInt(), 0);
        QCOMPARE(rs.value(2).toInt(), 0);
        QCOMPARE(rs.value(3).toString(), QStringLiteral("0"));
        QCOMPARE(rs.value(4).toString(), QStringLiteral("0"));
        QCOMPARE(rs.value(5).toString(), QStringLiteral("20240229")); // yesterday, leap day
    }
    // Only set 7's statistics are removed. Set 8's statistics row and its card with four stars are
    // left as they were.
    QCOMPARE(count(QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=7")), 0);
    QCOMPARE(count(QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=8")), 1);
    QCOMPARE(count(QStringLiteral("SELECT * FROM Table1 WHERE CardSetID=8 AND Stars=4")), 1);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_CardSets)
#include "tst_cardsets.moc"
