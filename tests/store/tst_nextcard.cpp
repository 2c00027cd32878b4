/*
 * Checks which card GetNextCardID2Study offers. The choice depends on the session kind, today's
 * statistics row, the daily limits, the counter rows of StudyTable in the language database, and
 * the stamps on each card. Each test builds a fixture store with cards and sets the global session
 * through Session before it asks for a card. The result is compared either with hand-picked card
 * ids or with referenceNext, a plain model that applies one filter per type in counter order.
 * Further tests cover the mapping from type names, the counter updates, the rule for allowed
 * types, and the query plans of the card-class queries.
 */
#include "store/CardClassQueries.h"
#include "store/FormsModuleState.h"
#include "store/StudyingSchedualeMod.h"
#include "tests/store/SchedulerFixture.h"

using namespace StudyingSchedualeMod;
using namespace schedtest;

namespace {

// The program-wide session state for one test.
struct Session {
    // Clears the whole status struct first so no field set by an earlier test carries over, then
    // sets only the set id and the two daily limits that the scheduler reads.
    Session(qint32 kind, qint32 setId, int newLimit, int reviewLimit) {
        FormsModule::StudyKind = kind;
        FormsModule::CurrentCardSetStatus = {};
        FormsModule::CurrentCardSetStatus.ID = setId;
        FormsModule::CurrentCardSetStatus.NumberOfCardsToStudyTxt = newLimit;
        FormsModule::CurrentCardSetStatus.NumberOfCardsToRevisionTxt = reviewLimit;
    }
    // Kind -1 is the no-session kind, which studyTypeAllowed expects to admit type 3 only, so
    // every test ends in that state.
    ~Session() {
        FormsModule::StudyKind = -1;
        FormsModule::CurrentCardSetStatus = {};
    }
};

// Kinds above 2 admit every type with no limit. Type 1 needs kind 0 or 2 and a new count below the
// new limit; type 2 needs kind 1 or 2 and a due count below the review limit; type 3 is barred
// only under kind 0. Example: kind 2 with newToday 5 and newLimit 5 gives false for type 1, since
// 5 < 5 fails.
bool referenceAllowed(int type, int kind, int newToday, int dueToday, int newLimit, int reviewLimit) {
    if (kind > 2)
        return true;
    switch (type) {
    case 1:
        return (kind == 0 || kind == 2) && newToday < newLimit;
    case 2:
        return (kind == 1 || kind == 2) && dueToday < reviewLimit;
    case 3:
        return kind != 0;
    default:
        return false;
    }
}

// The next card the plain way: the set's unsuspended cards read once in study order, the counter
// rows walked in their order, one filter per admitted type (stamps compared as numbers).
qint32 referenceNext(Store& store) {
    const qint32 setId = FormsModule::CurrentCardSetStatus.ID;
    const QString today = dayStamp(platform::Clock::Today());
    const QString now = minuteStamp(platform::Clock::Now());
    // Each filter below is read from this ordered set and its first record is the answer: earliest
    // Due_Date, then the latest addition, the fewest stars, the oldest study and finally the
    // lowest ID.
    platform::Recordset rs = store.db().openRecordset(
        QStringLiteral("SELECT ID,CardSetID,SuspendedCard,Stars,Due_Date,Addition_Date,Last_Study_Date FROM [Table1] "
                       "WHERE CardSetID=%1 AND SuspendedCard=0 ORDER BY Due_Date ASC, Addition_Date DESC, Stars ASC, "
                       "Last_Study_Date ASC, ID ASC")
            .arg(setId));
    // Kind 6 skips the counters and the limits: it takes a card with more than one star that is
    // due after now and was studied at least once, but not today.
    if (FormsModule::StudyKind == 6) {
        rs.setFilter(QStringLiteral("Stars > 1 AND Due_Date > ") + now + QStringLiteral(" AND Last_Study_Date < ") +
                     today + QStringLiteral(" AND Last_Study_Date > 0"));
        return rs.recordCount() > 0 ? rs.value(QStringLiteral("ID")).toInt() : -1;
    }
    // The lowest counter is tried first, and a tie goes to the lower row ID.
    platform::Recordset counters =
        StringMod::LanguageDb().openRecordset(QStringLiteral("SELECT * FROM [StudyTable] ORDER BY VALUE ASC, ID ASC"));
    platform::Recordset stats = store.db().openRecordset(
        QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=%1 AND StudyDate=%2").arg(setId).arg(today));
    const int newToday = stats.value(QStringLiteral("NewCards")).toInt();
    const int dueToday = stats.value(QStringLiteral("DueCards")).toInt();
    const int newLimit = FormsModule::CurrentCardSetStatus.NumberOfCardsToStudyTxt;
    const int reviewLimit = FormsModule::CurrentCardSetStatus.NumberOfCardsToRevisionTxt;
    for (; !counters.eof(); counters.moveNext()) {
        const QString typeText = counters.value(QStringLiteral("TYPE")).toString();
        // The match is exact and case-sensitive. Any other text becomes 0 and is skipped, even
        // under kinds above 2, which admit type 0.
        const int type = typeText == "NEW" ? 1 : typeText == "DUE" ? 2 : typeText == "AGAIN" ? 3 : 0;
        if (type == 0 || !referenceAllowed(type, FormsModule::StudyKind, newToday, dueToday, newLimit, reviewLimit))
            continue;
        // NEW means never studied, no stars, and added on an earlier day with a nonzero stamp, so
        // a card added today waits until tomorrow. DUE needs two or more stars, and AGAIN needs
        // exactly one star, each with a nonzero due stamp no later than this minute.
        if (type == 1)
            rs.setFilter(QStringLiteral("Last_Study_Date = 0 AND Stars = 0 AND Addition_Date < ") + today +
                         QStringLiteral(" AND Addition_Date > 0"));
        else if (type == 2)
            rs.setFilter(QStringLiteral("Stars > 1 AND Due_Date <= ") + now + QStringLiteral(" AND Due_Date > 0"));
        else
            rs.setFilter(QStringLiteral("Stars = 1 AND Due_Date <= ") + now + QStringLiteral(" AND Due_Date > 0"));
        qint32 candidate = rs.recordCount() > 0 ? rs.value(QStringLiteral("ID")).toInt() : -1;
        // AGAIN cards are withheld under a review limit of 0 even though referenceAllowed admits
        // type 3. The loop then moves on to the next counter row.
        if (type == 3 && reviewLimit == 0)
            candidate = -1;
        if (candidate != -1)
            return candidate;
    }
    return -1;
}

// The values come in row-ID order, not in counter order; row n holds the counter for type n.
QVector<int> counterValues() {
    platform::Recordset rs =
        StringMod::LanguageDb().openRecordset(QStringLiteral("SELECT VALUE FROM StudyTable ORDER BY ID"));
    QVector<int> values;
    for (; !rs.eof(); rs.moveNext())
        values << rs.value(0).toInt();
    return values;
}

} // namespace

class tst_NextCard : public QObject {
    Q_OBJECT
private slots:
    void studyCardTypeByTable_data();
    void studyCardTypeByTable();
    void sessionCounters();
    void studyTypeAllowed_data();
    void studyTypeAllowed();
    void typesByCounterWithTiesByRow();
    void plainKindsKeepTheDailyLimits();
    void reviewAheadOnly();
    void neverOffered();
    void dueAtItsMinuteAndOrderWithinAType();
    void unknownCounterRowOffersNothing();
    void withoutDatabasesNoCard();
    void sameAsTheFiltersOnRandomCards();
    void hotQueriesWalkTheirIndexes();
};

// Letter case, a trailing space or empty text all give 0.
void tst_NextCard::studyCardTypeByTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("NEW") << "NEW" << 1;
    QTest::newRow("DUE") << "DUE" << 2;
    QTest::newRow("AGAIN") << "AGAIN" << 3;
    QTest::newRow("letter case") << "New" << 0;
    QTest::newRow("space") << "DUE " << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_NextCard::studyCardTypeByTable() {
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(GetStudyCardTypeByTable(text), type);
}

// Add2StudyTable bumps the row for types 1 to 3 only, so of the adds 1,3,3,2,3,4,0,7,-1 only the
// first five count, leaving 1, 1 and 3.
void tst_NextCard::sessionCounters() {
    Store store;
    QCOMPARE(counterValues(), QVector<int>({0, 0, 0}));
    for (int type : {1, 3, 3, 2, 3, 4, 0, 7, -1})
        Add2StudyTable(type);
    QCOMPARE(counterValues(), QVector<int>({1, 1, 3}));
    ZeroingStudyTable();
    QCOMPARE(counterValues(), QVector<int>({0, 0, 0}));
}

// studyTypeAllowed uses a new limit of 5 and a review limit of 10. Reaching a limit exactly closes
// the type: kind 0 with 5 new cards today allows nothing. Types 0 and 4 are open only under kinds
// 3 to 6.
void tst_NextCard::studyTypeAllowed_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("newToday");
    QTest::addColumn<int>("dueToday");
    QTest::addColumn<QVector<bool>>("allowed"); // types 0 to 4
    QTest::newRow("-1 no session") << -1 << 0 << 0 << QVector<bool>{false, false, false, true, false};
    QTest::newRow("0 below") << 0 << 4 << 0 << QVector<bool>{false, true, false, false, false};
    QTest::newRow("0 at limit") << 0 << 5 << 0 << QVector<bool>{false, false, false, false, false};
    QTest::newRow("1 below") << 1 << 9 << 9 << QVector<bool>{false, false, true, true, false};
    QTest::newRow("1 at limit") << 1 << 0 << 10 << QVector<bool>{false, false, false, true, false};
    QTest::newRow("2 below") << 2 << 4 << 9 << QVector<bool>{false, true, true, true, false};
    QTest::newRow("2 at limits") << 2 << 5 << 10 << QVector<bool>{false, false, false, true, false};
    for (int kind = 3; kind <= 6; ++kind)
        QTest::addRow("%d past limits", kind) << kind << 50 << 50 << QVector<bool>{true, true, true, true, true};
}

void tst_NextCard::studyTypeAllowed() {
    QFETCH(int, kind);
    QFETCH(int, newToday);
    QFETCH(int, dueToday);
    QFETCH(QVector<bool>, allowed);
    OneSetStore store;
    const qint32 set = store.set;
    // Writes today's statistics row, which is where IsStudyTypeAllowed reads the new and due
    // counts.
    QVERIFY(store.setToday(set, newToday, dueToday));
    Session session(kind, set, 5, 10);
    for (int type = 0; type <= 4; ++type)
        QVERIFY2(IsStudyTypeAllowed(type) == allowed.at(type), qPrintable(QString::number(type)));
}

// There is one card of each type. Kind 5 admits every type, so each call follows the counters
// alone. All 0 gives NEW; 1,0,0 gives DUE; 1,1,0 gives AGAIN; 1,1,2 ties NEW and DUE at 1 and
// NEW's lower row wins.
void tst_NextCard::typesByCounterWithTiesByRow() {
    OneSetStore store;
    const QDateTime now = store.now;
    const qint32 set = store.set;
    // Card fields are set, Last_Study_Date, Due_Date, Addition_Date, Stars and SuspendedCard.
    const qint32 fresh = store.addCard({set, "0", "0", "20240101", 0, 0});
    const qint32 due = store.addCard({set, "20240301", minuteStamp(now.addDays(-1)), "20240101", 3, 0});
    const qint32 again = store.addCard({set, dayStamp(now.date()), minuteStamp(now.addSecs(-60)), "20240101", 1, 0});
    Session session(5, set, 5, 10);
    ZeroingStudyTable();
    QCOMPARE(GetNextCardID2Study(), fresh); // all at 0: by row ID, NEW first
    Add2StudyTable(1);
    QCOMPARE(GetNextCardID2Study(), due); // the two at 0 come first
    Add2StudyTable(2);
    QCOMPARE(GetNextCardID2Study(), again);
    Add2StudyTable(3);
    Add2StudyTable(3);
    QCOMPARE(GetNextCardID2Study(), fresh); // 1, 1, 2: NEW wins the tie
    QVERIFY(store.setCounters(2, 1, 0));
    QCOMPARE(GetNextCardID2Study(), again);
    // A type without a card passes to the next one.
    QVERIFY(store.db().execute(QStringLiteral("UPDATE Table1 SET SuspendedCard=1 WHERE ID=%1").arg(again)));
    QCOMPARE(GetNextCardID2Study(), due);
}

void tst_NextCard::plainKindsKeepTheDailyLimits() {
    OneSetStore store;
    const QDateTime now = store.now;
    const qint32 set = store.set;
    const qint32 fresh = store.addCard({set, "0", "0", "20240101", 0, 0});
    const qint32 again = store.addCard({set, dayStamp(now.date()), minuteStamp(now.addSecs(-60)), "20240101", 1, 0});
    const qint32 due = store.addCard({set, "20240301", minuteStamp(now.addDays(-1)), "20240101", 3, 0});
    ZeroingStudyTable();
    // The NEW counter is lowest, so NEW is tried before the other types.
    QVERIFY(store.setCounters(0, 5, 5));
    {
        Session session(0, set, 5, 10); // new only
        QCOMPARE(GetNextCardID2Study(), fresh);
        QVERIFY(store.setToday(set, 5, 0));
        QCOMPARE(GetNextCardID2Study(), -1); // limit reached; one-star cards never under kind 0
    }
    // DUE's row now comes first and NEW ties AGAIN at 5, with NEW first by row. Ten due cards
    // today reach the review limit, so DUE is closed.
    QVERIFY(store.setCounters(5, 0, 5));
    QVERIFY(store.setToday(set, 0, 10));
    for (int kind : {1, 2}) {
        Session session(kind, set, 5, 10);
        // Kind 1 may not take NEW, so it gets AGAIN. Kind 2 may take NEW (0 < 5), which wins its
        // tie with AGAIN.
        QCOMPARE(GetNextCardID2Study(), kind == 1 ? again : fresh); // review limit reached: one-star still
    }
    {
        // DUE is closed because 10 is not below 0, and AGAIN is withheld by the zero review limit.
        Session session(1, set, 5, 0);
        QCOMPARE(GetNextCardID2Study(), -1); // never with a review limit of 0
    }
    {
        // With two stars the card becomes a DUE card, since it is due a minute ago, and kind -1
        // does not admit DUE. The star is restored for the blocks that follow.
        Session session(-1, set, 5, 10); // no session: one-star cards only
        QCOMPARE(GetNextCardID2Study(), again);
        QVERIFY(store.db().execute(QStringLiteral("UPDATE Table1 SET Stars=2 WHERE ID=%1").arg(again)));
        QCOMPARE(GetNextCardID2Study(), -1);
        QVERIFY(store.db().execute(QStringLiteral("UPDATE Table1 SET Stars=1 WHERE ID=%1").arg(again)));
    }
    // Fifty new and fifty due cards today are past both limits, so kinds 3 to 5 must offer cards
    // regardless.
    QVERIFY(store.setToday(set, 50, 50));
    for (int kind : {3, 4, 5}) { // every type, no daily limits
        Session session(kind, set, 5, 10);
        QVERIFY(store.setCounters(0, 1, 2));
        QCOMPARE(GetNextCardID2Study(), fresh);
        QVERIFY(store.setCounters(1, 0, 2));
        QCOMPARE(GetNextCardID2Study(), due);
        QVERIFY(store.setCounters(2, 1, 0));
        QCOMPARE(GetNextCardID2Study(), again);
    }
}

// Only the last two cards pass the kind-6 filter. The others fail on zero or one star, a due stamp
// not after now, or a study stamp of today. Sooner is due first, so it wins until it is marked as
// studied today.
void tst_NextCard::reviewAheadOnly() {
    OneSetStore store;
    const QDateTime now = store.now;
    const qint32 set = store.set;
    store.addCard({set, "0", "0", "20240101", 0, 0});                                          // new
    store.addCard({set, "20240301", minuteStamp(now), "20240101", 3, 0});                      // due now
    store.addCard({set, dayStamp(now.date()), minuteStamp(now.addDays(1)), "20240101", 3, 0}); // studied today
    store.addCard({set, "20240301", minuteStamp(now.addDays(3)), "20240101", 1, 0});           // one star
    const qint32 later = store.addCard({set, "20240301", minuteStamp(now.addDays(5)), "20240101", 2, 0});
    const qint32 sooner = store.addCard({set, "20240302", minuteStamp(now.addDays(4)), "20240101", 4, 0});
    // Limits of 0 and the counters play no part under kind 6.
    Session session(6, set, 0, 0);
    QVERIFY(store.setCounters(0, 0, 0));
    QCOMPARE(GetNextCardID2Study(), sooner);
    QVERIFY(store.db().execute(
        QStringLiteral("UPDATE Table1 SET Last_Study_Date='%1' WHERE ID=%2").arg(dayStamp(now.date())).arg(sooner)));
    QCOMPARE(GetNextCardID2Study(), later);
}

// Cards get ids 1 to 8 in insertion order, and each one fails some filter. Card 7 is due after
// now, so only kind 6 offers it.
void tst_NextCard::neverOffered() {
    OneSetStore store;
    const QDateTime now = store.now;
    const qint32 set = store.set;
    const qint32 other = store.addSet(5, 10);
    store.addCard({set, "0", "0", dayStamp(now.date()), 0, 0});                         // added today
    store.addCard({set, "0", "0", "0", 0, 0});                                          // never added
    store.addCard({set, "20240301", minuteStamp(now.addDays(-1)), "20240101", 3, 1});   // suspended
    store.addCard({set, "20240301", minuteStamp(now.addDays(-1)), "20240101", 1, -1});  // suspended (True)
    store.addCard({other, "20240301", minuteStamp(now.addDays(-1)), "20240101", 3, 0}); // another set
    store.addCard({other, "0", "0", "20240101", 0, 0});                                 // another set
    store.addCard({set, "20240301", minuteStamp(now.addSecs(60)), "20240101", 3, 0});   // due next minute
    store.addCard({set, "20240301", "0", "20240101", 3, 0});                            // rated, no due date
    for (int kind = -1; kind <= 6; ++kind) {
        Session session(kind, set, 5, 10);
        QCOMPARE(GetNextCardID2Study(), kind == 6 ? qint32(7) : qint32(-1));
    }
    // Card 2 still stays out, because its addition stamp of 0 fails the nonzero check.
    store.clock.set(now.addDays(1)); // the card added yesterday is new now
    Session session(0, set, 5, 10);
    QCOMPARE(GetNextCardID2Study(), 1);
}

void tst_NextCard::dueAtItsMinuteAndOrderWithinAType() {
    // The clock is at 59 seconds into the minute. Stamps carry only minutes, so a card whose due
    // stamp is this minute counts as due.
    OneSetStore store(5, 10, QDateTime(QDate(2024, 3, 10), QTime(12, 0, 59)));
    const QDateTime now = store.now;
    const qint32 set = store.set;
    const QString thisMinute = minuteStamp(now);
    const qint32 addedEarlier = store.addCard({set, "20240301", thisMinute, "20240101", 3, 0});
    const qint32 addedLater = store.addCard({set, "20240301", thisMinute, "20240201", 2, 0});
    Session session(1, set, 5, 10);
    QVERIFY(store.setCounters(0, 0, 0));
    // The Due_Date texts tie, so Addition_Date DESC decides.
    QCOMPARE(GetNextCardID2Study(), addedLater); // same due text: the one added later
    const qint32 earlier = store.addCard({set, "20240301", minuteStamp(now.addSecs(-60)), "20230101", 4, 0});
    QCOMPARE(GetNextCardID2Study(), earlier); // the one due earlier
    Q_UNUSED(addedEarlier);
    // New cards: the same order over Due_Date (a NULL first), then the later addition.
    const qint32 newOlder = store.addCard({set, "0", "0", "20240105", 0, 0});
    const qint32 newNewer = store.addCard({set, "0", "0", "20240106", 0, 0});
    Session newOnly(0, set, 5, 10);
    // Both new cards have due text "0", so the later addition comes first.
    QCOMPARE(GetNextCardID2Study(), newNewer);
    QVERIFY(store.db().execute(QStringLiteral("UPDATE Table1 SET Due_Date=NULL WHERE ID=%1").arg(newOlder)));
    QCOMPARE(GetNextCardID2Study(), newOlder);
}

void tst_NextCard::unknownCounterRowOffersNothing() {
    OneSetStore store(5, 0);
    const QDateTime now = store.now;
    const qint32 set = store.set;
    store.addCard({set, dayStamp(now.date()), minuteStamp(now.addSecs(-60)), "20240101", 1, 0});
    store.addCard({set, "20240301", minuteStamp(now.addDays(3)), "20240101", 3, 0});
    // Row 4 maps to type 0 and its counter of 0 ties AGAIN's, so after AGAIN is dropped the walk
    // reaches this row. Kind 5 admits type 0, so the row must be rejected by name.
    QVERIFY(
        StringMod::LanguageDb().execute(QStringLiteral("INSERT INTO StudyTable (ID, TYPE, VALUE) VALUES (4, 'X', 0)")));
    QVERIFY(store.setCounters(1, 1, 0));
    Session session(5, set, 5, 0);
    // AGAIN is dropped for the review limit 0; the unknown row must not offer its cards instead.
    QCOMPARE(GetNextCardID2Study(), -1);
}

void tst_NextCard::withoutDatabasesNoCard() {
    OneSetStore store;
    const qint32 set = store.set;
    store.addCard({set, "0", "0", "20240101", 0, 0});
    Session session(2, set, 5, 10);
    QCOMPARE(GetNextCardID2Study(), 1);
    StringMod::CloseLanguageDatabase();
    // With the language database closed, no counter rows can be read and no card is offered.
    QCOMPARE(GetNextCardID2Study(), -1);
    Add2StudyTable(1); // harmless
    ZeroingStudyTable();
    // The name mapping still works, since it does not read StudyTable.
    QCOMPARE(GetStudyCardTypeByTable(QStringLiteral("DUE")), 2);
}

// Runs 100 seeds. Each seed draws up to 59 cards, about one in five in the other set, and writes
// today's statistics in three seeds out of four. It then runs six rounds of random counters, kinds
// from -1 to 6 and limits from 0 to 3, each checked now, a minute later and a day later.
void tst_NextCard::sameAsTheFiltersOnRandomCards() {
    Store store;
    testsupport::FixedClock clock(kNoon);
    for (quint32 seed = 1; seed <= 100; ++seed) {
        QRandomGenerator random(seed);
        const QDateTime moment = randomMoment(random);
        clock.set(moment);
        // Clears cards and statistics so each seed starts from an empty set.
        QVERIFY(store.db().execute(QStringLiteral("DELETE FROM Table1; DELETE FROM StatisticsTable")));
        const qint32 set = 1, other = 2;
        // Inserts the cards inside one transaction, committed before any query reads them.
        platform::Transaction trans(store.db());
        const int cards = int(random.bounded(60));
        for (int i = 0; i < cards; ++i)
            store.addCard(randomCard(random, moment, random.bounded(5) == 0 ? other : set));
        QVERIFY(trans.commit());
        if (random.bounded(4))
            QVERIFY(store.setToday(set, int(random.bounded(4)), int(random.bounded(4))));
        for (int round = 0; round < 6; ++round) {
            QVERIFY(store.setCounters(int(random.bounded(3)), int(random.bounded(3)), int(random.bounded(3))));
            Session session(qint32(random.bounded(8)) - 1, set, int(random.bounded(4)), int(random.bounded(4)));
            for (const qint64 later : {0, 60, 86400}) {
                clock.set(moment.addSecs(later));
                const qint32 expected = referenceNext(store);
                QVERIFY2(GetNextCardID2Study() == expected,
                         qPrintable(QStringLiteral("seed %1 round %2 kind %3 at %4: expected %5, got %6")
                                        .arg(seed)
                                        .arg(round)
                                        .arg(FormsModule::StudyKind)
                                        .arg(minuteStamp(moment.addSecs(later)))
                                        .arg(expected)
                                        .arg(GetNextCardID2Study())));
            }
        }
    }
}

// Each card class's count, exists and, where an order is given, first-row query goes through
// SQLite's EXPLAIN QUERY PLAN. The plan must search Table1 through the class's covering index and
// need no temporary B-tree, that is, no separate sort step.
void tst_NextCard::hotQueriesWalkTheirIndexes() {
    using namespace cardclasses;
    Store store;
    struct Class {
        const char* index;
        const char* condition;
        const char* order; // nullptr: counted only
    };
    const Class classes[] = {{kNewIndex, kNew, kNewAgainOrder},       {kDueIndex, kDue, kScheduleOrder},
                             {kAgainIndex, kAgain, kNewAgainOrder},   {kAheadIndex, kAhead, kScheduleOrder},
                             {kStudiedIndex, kStudied, nullptr},      {kStudiedIndex, kNotStudied, nullptr},
                             {kStudiedIndex, kNoStudyStamp, nullptr}, {kAllIndex, kAll, nullptr},
                             {kNewCountIndex, kNewCount, nullptr}};
    for (const Class& c : classes) {
        QStringList queries = {CountSql(c.index, c.condition), ExistsSql(c.index, c.condition)};
        if (c.order)
            queries << FirstSql(c.index, c.condition, c.order);
        // The comparison is on pointers, so only the entry holding kNew itself adds the extra
        // new-card queries.
        if (c.condition == kNew)
            queries << FirstNewCardQueries();
        for (const QString& sql : queries) {
            platform::Recordset plan = store.db().openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            QVERIFY2(plan.isValid(), qPrintable(sql + QLatin1Char(' ') + plan.error()));
            QString details;
            for (; !plan.eof(); plan.moveNext())
                details += plan.value(QStringLiteral("detail")).toString() + QLatin1Char('\n');
            QVERIFY2(details.contains(QStringLiteral("SEARCH TABLE Table1 USING COVERING INDEX ") +
                                      QLatin1String(c.index)) &&
                         !details.contains(QStringLiteral("TEMP B-TREE")),
                     qPrintable(sql + QLatin1Char('\n') + details));
        }
    }
}

QTEST_GUILESS_MAIN(tst_NextCard)
#include "tst_nextcard.moc"
