/*
 * Checks the per-set counts from GetCardSetInfo, and the yes or no from
 * CheckCardSetStatus4IntroFrm, against worked cases and against referenceInfo, which recounts the
 * card rows with one plain filter per count. The limit rule is tested by itself first. Then come
 * each card class, the day and minute boundaries, a review limit of zero, quick mode, counts above
 * 16 bits and a closed database. The last tests change cards by many write paths and damage the
 * kept count table. After each change, compareWithFilters requires CardCounts::MatchFullCount to
 * hold and the counts to equal the reference now, a minute later and a day later.
 */
#include "store/CardCounts.h"
#include "store/CardSetStatus.h"
#include "store/CardSets.h"
#include "store/NewCards.h"
#include "store/card.h"
#include "tests/store/SchedulerFixture.h"

using namespace NewDBFunctionsMod;
using namespace schedtest;

namespace {

// The counts made the plain way: every card row of the set read once, one filter per count
// (stamps compared as numbers by the filter).
CardSetInfo referenceInfo(Store& store, qint32 setId, bool quick) {
    CardSetInfo info;
    // Addition_Date and Last_Study_Date are compared with today's day stamp, Due_Date with the
    // current minute stamp, so a card due in this very minute already counts as due.
    const QString today = dayStamp(platform::Clock::Today());
    const QString now = minuteStamp(platform::Clock::Now());
    platform::Recordset settings =
        store.db().openRecordset(QStringLiteral("SELECT * FROM CardSets WHERE ID=%1").arg(setId));
    platform::Recordset stats = store.db().openRecordset(
        QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=%1 AND StudyDate=%2").arg(setId).arg(today));
    platform::Recordset rs = store.db().openRecordset(
        QStringLiteral(
            "SELECT SuspendedCard,Last_Study_Date,Addition_Date,Stars,Due_Date FROM [Table1] WHERE CardSetID=") +
        QString::number(setId));
    // Read before any filter, so the total takes in suspended rows as well.
    info.TotalCards = rs.recordCount();
    info.ID = setId;
    info.NumberOfCardsToStudyTxt = settings.value(QStringLiteral("NumberOfCardsToStudyTxt")).toInt();
    info.NumberOfCardsToRevisionTxt = settings.value(QStringLiteral("NumberOfCardsToRevisionTxt")).toInt();
    info.NewCardsStudiedToday = stats.value(QStringLiteral("NewCards")).toInt();
    info.ReviewCardsStudiedToday = stats.value(QStringLiteral("DueCards")).toInt();
    // New means not suspended, never studied, no stars, and added before today, so a card added
    // today waits until tomorrow; Addition_Date > 0 keeps out rows stamped 0.
    rs.setFilter(QStringLiteral("SuspendedCard= False AND Last_Study_Date = 0 AND Stars = 0 AND Addition_Date < ") +
                 today + QStringLiteral(" AND Addition_Date > 0"));
    info.NewCardsAvailable = rs.recordCount();
    // Due means more than one star and a due minute at or before now.
    rs.setFilter(QStringLiteral("SuspendedCard= False AND Stars > 1 AND Due_Date <= ") + now +
                 QStringLiteral(" AND Due_Date > 0"));
    info.DueCardsAvailable = rs.recordCount();
    // Nothing is left once done reaches the limit; otherwise the smaller of the unused limit and
    // what is available, e.g. limit 10, done 9, available 3 gives min(1, 3) = 1.
    auto rule = [](int limit, int available, int done) {
        return done >= limit ? 0 : std::min(limit - done, available);
    };
    info.NewCardsLeftToday = rule(info.NumberOfCardsToStudyTxt, info.NewCardsAvailable, info.NewCardsStudiedToday);
    info.ReviewCardsLeftToday =
        rule(info.NumberOfCardsToRevisionTxt, info.DueCardsAvailable, info.ReviewCardsStudiedToday);
    // One-star cards due by now are counted only when the review limit is above zero; otherwise
    // AgainCardsDueNow keeps its default.
    rs.setFilter(QStringLiteral("SuspendedCard= False AND Stars = 1 AND Due_Date <= ") + now +
                 QStringLiteral(" AND Due_Date > 0"));
    if (info.NumberOfCardsToRevisionTxt > 0)
        info.AgainCardsDueNow = rs.recordCount();
    info.HasWorkNow = info.AgainCardsDueNow > 0 || info.ReviewCardsLeftToday > 0 || info.NewCardsLeftToday > 0;
    // Quick mode leaves ReviewAheadCardsAvailable and StudiedCards at their defaults.
    if (!quick) {
        // Review ahead means more than one star, due after this minute, and last studied on a day
        // before today, so a card studied today is not offered again.
        rs.setFilter(QStringLiteral("SuspendedCard= False AND Stars > 1 AND Due_Date > ") + now +
                     QStringLiteral(" AND Last_Study_Date > 0 AND Last_Study_Date < ") + today);
        info.ReviewAheadCardsAvailable = rs.recordCount();
        // This replaces the earlier filter, so suspended cards count as studied too;
        // eachClassCounted expects 7, including its suspended card.
        rs.setFilter(QStringLiteral("Last_Study_Date > 0"));
        info.StudiedCards = rs.recordCount();
    }
    return info;
}

// Puts every field on one line in a fixed order, so a failed comparison shows both sides field by
// field.
QString describe(const CardSetInfo& i) {
    return QStringLiteral("ID %1 limits %2/%3 left %4/%5 again %6 done %7/%8 avail new %9 due %10 ahead %11 "
                          "total %12 studied %13 work %14")
        .arg(i.ID)
        .arg(i.NumberOfCardsToStudyTxt)
        .arg(i.NumberOfCardsToRevisionTxt)
        .arg(i.NewCardsLeftToday)
        .arg(i.ReviewCardsLeftToday)
        .arg(i.AgainCardsDueNow)
        .arg(i.NewCardsStudiedToday)
        .arg(i.ReviewCardsStudiedToday)
        .arg(i.NewCardsAvailable)
        .arg(i.DueCardsAvailable)
        .arg(i.ReviewAheadCardsAvailable)
        .arg(i.TotalCards)
        .arg(i.StudiedCards)
        .arg(i.HasWorkNow);
}

// A macro rather than a function, because QVERIFY2 returns only from the function it is written
// in, and here that is the test slot.
#define COMPARE_INFO(actual, expected)                                                                                 \
    QVERIFY2((actual) == (expected),                                                                                   \
             qPrintable(describe(actual) + QStringLiteral("\n   expected ") + describe(expected)))

} // namespace

class tst_CardSetStatus : public QObject {
    Q_OBJECT
private slots:
    void remainingToday_data();
    void remainingToday();
    void eachClassCounted();
    void addedTodayBecomesNewTomorrow();
    void oneStarCardsWaitForTheirMinute();
    void reviewLimitZeroHidesOneStarCards();
    void quickSkipsTwoCountsOnly();
    void moreThan16BitsOfOneClass();
    void missingSetAndClosedDatabase();
    void sameAsTheFiltersOnRandomCards();
    void keptCountsFollowEveryWrite();
    void keptCountsRepairedAtOpen_data();
    void keptCountsRepairedAtOpen();
};

// Each row gives limit, available and done, and left is the rule from referenceInfo; "beyond 16
// bits" gives min(50000 - 1, 40000) = 40000.
void tst_CardSetStatus::remainingToday_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("left");
    QTest::newRow("limit left") << 5 << 10 << 2 << 3;
    QTest::newRow("available left") << 5 << 1 << 2 << 1;
    QTest::newRow("limit reached") << 5 << 10 << 5 << 0;
    QTest::newRow("limit passed") << 5 << 10 << 7 << 0;
    QTest::newRow("limit zero") << 0 << 10 << 0 << 0;
    QTest::newRow("nothing available") << 5 << 0 << 0 << 0;
    QTest::newRow("beyond 16 bits") << 50000 << 40000 << 1 << 40000;
}

// The same table drives both functions, so new and review cards must follow one rule.
void tst_CardSetStatus::remainingToday() {
    QFETCH(int, limit);
    QFETCH(int, available);
    QFETCH(int, done);
    QFETCH(int, left);
    QCOMPARE(CalculateActualNewCards2StudyNow(limit, available, done), left);
    QCOMPARE(CalculateActualDueCards2StudyNow(limit, available, done), left);
}

void tst_CardSetStatus::eachClassCounted() {
    // Limits of 5 new and 10 review cards, with the clock fixed in the middle of a minute.
    OneSetStore store(5, 10, QDateTime(QDate(2024, 3, 10), QTime(14, 30, 20)));
    const QDateTime now = store.now;
    const qint32 set = store.set;
    const QString today = dayStamp(now.date()), yesterday = dayStamp(now.date().addDays(-1));
    // A second set whose card must not show up in the first set's counts.
    const qint32 other = store.addSet(5, 10);
    const QString dueNow = minuteStamp(now), past = minuteStamp(now.addSecs(-3600)),
                  later = minuteStamp(now.addSecs(60));
    // new (2), added today, due (3 incl. the one due this minute), again (1), ahead (1),
    // studied today and not due, suspended due, and a card of another set.
    store.addCard({set, "0", "0", yesterday, 0, 0});
    // Added long ago and never studied, so still new.
    store.addCard({set, "0", "0", "20200101", 0, 0});
    // Added today, so not new until tomorrow.
    store.addCard({set, "0", "0", today, 0, 0});
    store.addCard({set, yesterday, past, "20200101", 3, 0});
    // Due in the current minute, which Due_Date <= now includes.
    store.addCard({set, today, dueNow, "20200101", 2, 0});
    store.addCard({set, "20240101", past, "20200101", 5, 0});
    // One star and overdue, so it is the again card.
    store.addCard({set, today, past, "20200101", 1, 0});
    store.addCard({set, yesterday, later, "20200101", 4, 0});
    // Studied today and due later: neither due nor ahead, because Last_Study_Date is not before
    // today.
    store.addCard({set, today, later, "20200101", 4, 0});
    // Suspended, so it appears only in TotalCards and StudiedCards.
    store.addCard({set, yesterday, past, "20200101", 3, 1});
    store.addCard({other, "0", "0", yesterday, 0, 0});
    // Records today's work as 1 new and 9 review cards, so new left is min(5 - 1, 2) = 2 and
    // review left is min(10 - 9, 3) = 1.
    QVERIFY(store.setToday(set, 1, 9));

    CardSetInfo expected;
    expected.ID = set;
    expected.NumberOfCardsToStudyTxt = 5;
    expected.NumberOfCardsToRevisionTxt = 10;
    expected.NewCardsStudiedToday = 1;
    expected.ReviewCardsStudiedToday = 9;
    expected.NewCardsAvailable = 2;
    expected.DueCardsAvailable = 3;
    expected.NewCardsLeftToday = 2;
    expected.ReviewCardsLeftToday = 1;
    expected.AgainCardsDueNow = 1;
    expected.ReviewAheadCardsAvailable = 1;
    // All ten rows of the set, suspended one included, but not the other set's card.
    expected.TotalCards = 10;
    expected.StudiedCards = 7;
    expected.HasWorkNow = true;
    COMPARE_INFO(GetCardSetInfo(set, false), expected);
    // Hand-worked and reference counts must agree with each other, not just with the code.
    COMPARE_INFO(GetCardSetInfo(set, false), referenceInfo(store, set, false));
    QVERIFY(CheckCardSetStatus4IntroFrm(set));
}

void tst_CardSetStatus::addedTodayBecomesNewTomorrow() {
    // The last second of the day, so adding the card and the next-day check are one second apart.
    OneSetStore store(5, 10, QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)));
    const QDateTime now = store.now;
    const qint32 set = store.set;
    store.addCard({set, "0", "0", dayStamp(now.date()), 0, 0});
    CardSetInfo info = GetCardSetInfo(set, false);
    QCOMPARE(info.TotalCards, 1);
    QCOMPARE(info.NewCardsAvailable, 0);
    QVERIFY(!info.HasWorkNow);
    QVERIFY(!CheckCardSetStatus4IntroFrm(set));
    // One second later it is a new day, and the card's Addition_Date is now before today.
    store.clock.set(now.addSecs(1));
    info = GetCardSetInfo(set, false);
    QCOMPARE(info.NewCardsAvailable, 1);
    QCOMPARE(info.NewCardsLeftToday, 1);
    QVERIFY(info.HasWorkNow);
    QVERIFY(CheckCardSetStatus4IntroFrm(set));
}

void tst_CardSetStatus::oneStarCardsWaitForTheirMinute() {
    const QDateTime rated(QDate(2024, 3, 10), QTime(23, 55, 0));
    // A new-card limit of 0 leaves the one-star card as the only possible work; the clock starts
    // at 00:04:59 the next day, one second before the card's due minute 00:05.
    OneSetStore store(0, 10, rated.addSecs(9 * 60 + 59));
    const qint32 set = store.set;
    store.addCard({set, dayStamp(rated.date()), minuteStamp(rated.addSecs(600)), "20240101", 1, 0});
    // The minute stamp 00:04 is still before the due minute, so the card is not counted, even with
    // a second to go.
    QCOMPARE(GetCardSetInfo(set, true).AgainCardsDueNow, 0);
    QVERIFY(!CheckCardSetStatus4IntroFrm(set));
    store.clock.set(rated.addSecs(600)); // 00:05 of the next day: its minute has come
    const CardSetInfo info = GetCardSetInfo(set, true);
    QCOMPARE(info.AgainCardsDueNow, 1);
    QVERIFY(info.HasWorkNow);
    QVERIFY(CheckCardSetStatus4IntroFrm(set));
}

void tst_CardSetStatus::reviewLimitZeroHidesOneStarCards() {
    // A review limit of zero, with the default clock.
    OneSetStore store(5, 0);
    const QDateTime now = store.now;
    const qint32 set = store.set;
    for (int i = 0; i < 3; ++i)
        store.addCard({set, dayStamp(now.date()), minuteStamp(now.addSecs(-600)), "20240101", 1, 0});
    store.addCard({set, "20240301", minuteStamp(now.addSecs(-600)), "20240101", 3, 0});
    const CardSetInfo info = GetCardSetInfo(set, false);
    // Three one-star cards are overdue but hidden by the zero limit, while the three-star card is
    // still available; rule(0, 1, 0) gives 0 left.
    QCOMPARE(info.AgainCardsDueNow, 0);
    QCOMPARE(info.DueCardsAvailable, 1);
    QCOMPARE(info.ReviewCardsLeftToday, 0);
    QCOMPARE(info.NewCardsLeftToday, 0);
    QVERIFY(!info.HasWorkNow);
    QVERIFY(!CheckCardSetStatus4IntroFrm(set));
}

void tst_CardSetStatus::quickSkipsTwoCountsOnly() {
    OneSetStore store;
    const QDateTime now = store.now;
    const qint32 set = store.set;
    store.addCard({set, "20240301", minuteStamp(now.addDays(2)), "20240101", 3, 0});  // ahead
    store.addCard({set, "20240301", minuteStamp(now.addDays(-2)), "20240101", 3, 0}); // due
    store.addCard({set, "0", "0", "20240101", 0, 0});                                 // new
    CardSetInfo full = GetCardSetInfo(set, false);
    QCOMPARE(full.ReviewAheadCardsAvailable, 1);
    QCOMPARE(full.StudiedCards, 2);
    // Zeroing the two counts quick mode skips, the quick result must match the full one in every
    // other field.
    full.ReviewAheadCardsAvailable = 0;
    full.StudiedCards = 0;
    COMPARE_INFO(GetCardSetInfo(set, true), full);
}

void tst_CardSetStatus::moreThan16BitsOfOneClass() {
    // Limits above 16 bits; the rows come from recursive inserts, not addCard.
    OneSetStore store(40000, 33000);
    const qint32 set = store.set;
    QVERIFY(store.db().execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<40000) "
                       "INSERT INTO Table1 (CardSetID, Last_Study_Date, Due_Date, Addition_Date, Stars, SuspendedCard) "
                       "SELECT %1, '0', '0', '20240101', 0, 0 FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<35000) "
                       "INSERT INTO Table1 (CardSetID, Last_Study_Date, Due_Date, Addition_Date, Stars, SuspendedCard) "
                       "SELECT %1, '20240301', '202403011200', '20240101', 2, 0 FROM n")
            .arg(set)));
    QVERIFY(store.setToday(set, 1, 0));
    const CardSetInfo info = GetCardSetInfo(set, false);
    QCOMPARE(info.NewCardsAvailable, 40000);
    // min(40000 - 1, 40000) = 39999.
    QCOMPARE(info.NewCardsLeftToday, 39999);
    QCOMPARE(info.DueCardsAvailable, 35000);
    // min(33000 - 0, 35000) = 33000.
    QCOMPARE(info.ReviewCardsLeftToday, 33000);
    QCOMPARE(info.TotalCards, 75000);
    // Only the 35000 review rows have a Last_Study_Date.
    QCOMPARE(info.StudiedCards, 35000);
    QVERIFY(info.HasWorkNow);
}

void tst_CardSetStatus::missingSetAndClosedDatabase() {
    // An empty store with no set, read at the fixed noon clock.
    Store store;
    testsupport::FixedClock clock(kNoon);
    // A set with no row still returns its ID, with zero counts and no work.
    CardSetInfo missing = GetCardSetInfo(999, false);
    QCOMPARE(missing.ID, 999);
    QCOMPARE(missing.TotalCards, 0);
    QCOMPARE(missing.NumberOfCardsToStudyTxt, 0);
    QCOMPARE(missing.NumberOfCardsToRevisionTxt, 0);
    QVERIFY(!missing.HasWorkNow);
    QVERIFY(!CheckCardSetStatus4IntroFrm(999));

    const qint32 set = store.addSet(5, 10);
    store.addCard({set, "0", "0", "20240101", 0, 0});
    QVERIFY(GetCardSetInfo(set, true).HasWorkNow); // the queries are kept ...
    NewDBFunctionsMod::CloseListsRS();
    // Comparing with CardSetInfo() means even the ID stays at its default while the database is
    // closed.
    COMPARE_INFO(GetCardSetInfo(set, false), CardSetInfo()); // ... and fail cleanly once it is closed
    QVERIFY(!CheckCardSetStatus4IntroFrm(set));
    NewDBFunctionsMod::ConnectListsRS(); // and work again on the reopened database
    QVERIFY(GetCardSetInfo(set, true).HasWorkNow);
    QVERIFY(CheckCardSetStatus4IntroFrm(set));
}

void tst_CardSetStatus::sameAsTheFiltersOnRandomCards() {
    Store store;
    testsupport::FixedClock clock(kNoon);
    // Each seed builds its own generator, so a failure can be rerun from the seed shown in the
    // message.
    for (quint32 seed = 1; seed <= 120; ++seed) {
        QRandomGenerator random(seed);
        const QDateTime moment = randomMoment(random);
        clock.set(moment);
        // All three tables are emptied every round, so sets, cards and today's statistics from the
        // last seed cannot leak into the counts.
        QVERIFY(store.db().execute(QStringLiteral("DELETE FROM Table1; DELETE FROM CardSets; DELETE FROM "
                                                  "StatisticsTable")));
        // Limits from 0 to 5, so a zero limit comes up often.
        const qint32 set = store.addSet(int(random.bounded(6)), int(random.bounded(6)));
        const qint32 other = store.addSet(3, 3);
        platform::Transaction trans(store.db());
        const int cards = int(random.bounded(80));
        for (int i = 0; i < cards; ++i)
            store.addCard(randomCard(random, moment, random.bounded(5) == 0 ? other : set));
        QVERIFY(trans.commit());
        // Three seeds in four record today's done counts from 0 to 6; the rest have no statistics
        // row.
        if (random.bounded(4))
            QVERIFY(store.setToday(set, int(random.bounded(7)), int(random.bounded(7))));
        // The same cards now, a minute later and the next day.
        for (const qint64 later : {0, 60, 86400}) {
            clock.set(moment.addSecs(later));
            const QByteArray where =
                QStringLiteral("seed %1 at %2").arg(seed).arg(minuteStamp(moment.addSecs(later))).toUtf8();
            const CardSetInfo full = GetCardSetInfo(set, false), quick = GetCardSetInfo(set, true);
            const CardSetInfo expectedFull = referenceInfo(store, set, false);
            QVERIFY2(full == expectedFull,
                     (where + "\n " + describe(full).toUtf8() + "\n expected " + describe(expectedFull).toUtf8())
                         .constData());
            QVERIFY2(quick == referenceInfo(store, set, true), where.constData());
            // The quick yes or no must agree with HasWorkNow from the full reference.
            QVERIFY2(CheckCardSetStatus4IntroFrm(set) == expectedFull.HasWorkNow, where.constData());
        }
    }
}

// Both sets' counts against the plain filters, now, a minute later and the next day.
void compareWithFilters(OneSetStore& store, const QList<qint32>& sets, const char* step) {
    // The kept table must equal a full recount before any clock change.
    QVERIFY2(CardCounts::MatchFullCount(store.db()), step);
    for (const qint64 later : {0, 60, 86400}) {
        store.clock.set(store.now.addSecs(later));
        for (const qint32 set : sets) {
            const CardSetInfo kept = GetCardSetInfo(set, false), expected = referenceInfo(store, set, false);
            QVERIFY2(kept == expected, qPrintable(QStringLiteral("%1, set %2, %3 s later\n %4\n expected %5")
                                                      .arg(QLatin1String(step))
                                                      .arg(set)
                                                      .arg(later)
                                                      .arg(describe(kept), describe(expected))));
        }
    }
    // Put the clock back, so the next step's writes use the fixture's time.
    store.clock.set(store.now);
}

void tst_CardSetStatus::keptCountsFollowEveryWrite() {
    OneSetStore store(20, 20);
    // The kept counts must be ready before the first write, so every later write has to update
    // them.
    QVERIFY(CardCounts::Ready());
    const qint32 set = store.set, other = store.addSet(5, 5);
    const QDateTime now = store.now;
    const QString today = dayStamp(now.date()), yesterday = dayStamp(now.date().addDays(-1));
    QRandomGenerator random(11);
    QList<qint32> ids;
    // i % 4 is nonzero three times in four, so 30 random cards go to the set and 10 to the other.
    for (int i = 0; i < 40; ++i)
        ids << store.addCard(randomCard(random, now, i % 4 ? set : other));
    // A new card, a due card and a one-star card due in five minutes, each changed by name in the
    // steps below.
    const qint32 fresh = store.addCard({set, "0", "0", yesterday, 0, 0});
    const qint32 due = store.addCard({set, yesterday, minuteStamp(now.addSecs(-60)), "20240101", 3, 0});
    const qint32 again = store.addCard({set, today, minuteStamp(now.addSecs(300)), "20240101", 1, 0});
    QList<qint32> kept; // rows every load accepts
    // Stars 2 to 5, due from two days before to one day after now.
    for (int i = 0; i < 4; ++i)
        kept << store.addCard({set, yesterday, minuteStamp(now.addDays(i - 2)), "20240101", 2 + i, 0});
    compareWithFilters(store, {set, other}, "seeded");

    // Loads the card by ID, submits the star and due text, and saves it; false if no card has that
    // ID.
    auto answer = [](qint32 id, qint32 star, const QString& dueText) {
        card c;
        if (!c.SearchCardByID(id))
            return false;
        c.SubmitCardSub(star, dueText);
        return c.Save();
    };
    auto edit = [](qint32 id, const std::function<void(card&)>& change) {
        card c;
        if (!c.SearchCardByID(id))
            return false;
        change(c);
        return c.Save();
    };
    // The name serves as the failure message, both when the step fails and when the counts
    // disagree after it.
    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    // The steps run in order on one store, each on the state the one before it left, and the set
    // is deleted last.
    const QList<Step> steps = {
        {"a new card answered", [&] { return answer(fresh, 2, QStringLiteral("2024-03-12 09:00")); }},
        {"a due card answered one star, due in ten minutes",
         [&] { return answer(due, 0, now.addSecs(600).toString(QStringLiteral("yyyy-MM-dd HH:mm"))); }},
        {"a one-star card answered, due this minute",
         [&] { return answer(again, 3, now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))); }},
        {"a card added", [&] { return CreateNewCard(set, "added", "<b>back</b>", "0", 1, 0, QString()) > 0; }},
        {"a card added in a transaction rolled back",
         [&] {
             // commit is never called before trans leaves scope, so the counts must match whatever
             // the table holds afterwards.
             platform::Transaction trans(store.db());
             return CreateNewCard(set, "gone", "<b>back</b>", "0", 1, 0, QString()) > 0;
         }},
        {"a card suspended", [&] { return edit(kept[0], [](card& c) { c.SuspendedCard = true; }); }},
        {"a back edited", [&] { return edit(kept[1], [](card& c) { c.Card_Back = QStringLiteral("<i>new</i>"); }); }},
        {"a card moved", [&] { return edit(kept[2], [&](card& c) { c.listID = other; }); }},
        {"cards moved by their IDs",
         [&] {
             // Plain SQL moves two random cards past the card class, so only the database can keep
             // the counts in step.
             return store.db().execute(QStringLiteral("UPDATE OR FAIL [Table1] SET CardSetID=%1 WHERE ID IN (%2, %3)")
                                           .arg(set)
                                           .arg(ids[4])
                                           .arg(ids[8]));
         }},
        {"a card deleted",
         [&] {
             card c;
             return c.SearchCardByID(kept[3]) && c.DeleteCard();
         }},
        {"stamps written as numbers",
         [&] {
             // The stamps go in unquoted, and the counts must still agree with the filters that
             // compare stamps as numbers; the inserted row is a new card added yesterday.
             return store.db().execute(
                 QStringLiteral("UPDATE [Table1] SET Due_Date=%1, Last_Study_Date=%2, Stars=2 "
                                "WHERE ID=%3;"
                                "INSERT INTO [Table1] (CardSetID, Last_Study_Date, Due_Date, "
                                "Addition_Date, Stars, SuspendedCard) VALUES (%4, 0, 0, %2, 0, 0)")
                     .arg(minuteStamp(now.addSecs(-120)), yesterday)
                     .arg(ids[6])
                     .arg(set));
         }},
        {"the schedule reset", [&] { return ResetCardSetStudySchedual(set); }},
        {"a set deleted", [&] { return DeleteCardSetFromDatabase(other); }},
    };
    for (const Step& step : steps) {
        QVERIFY2(step.run(), step.name);
        compareWithFilters(store, {set, other}, step.name);
        // QVERIFY2 in compareWithFilters returns only from that helper, so the failure is checked
        // here to stop at the first bad step.
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_CardSetStatus::keptCountsRepairedAtOpen_data() {
    QTest::addColumn<QString>("damage");
    // Cards written by a program without the triggers (an older one, or a tool that removed them).
    QTest::newRow("triggers removed") << QStringLiteral("DROP TRIGGER CardClassCounts_Insert; DROP TRIGGER "
                                                        "CardClassCounts_Update; DROP TRIGGER CardClassCounts_Delete");
    // Rows made by other definitions of the classes.
    QTest::newRow("other version") << QStringLiteral(
        "UPDATE CardClassCounts SET Day1='older' WHERE Class=0; UPDATE CardClassCounts SET Cards=Cards+3");
    // The table is dropped together with its triggers.
    QTest::newRow("table removed") << QStringLiteral("DROP TABLE CardClassCounts; DROP TRIGGER "
                                                     "CardClassCounts_Insert; DROP TRIGGER CardClassCounts_Update; "
                                                     "DROP TRIGGER CardClassCounts_Delete");
}

void tst_CardSetStatus::keptCountsRepairedAtOpen() {
    QFETCH(QString, damage);
    OneSetStore store;
    const QDateTime now = store.now;
    for (int i = 0; i < 3; ++i)
        store.addCard({store.set, "0", "0", "20240101", 0, 0});
    // Three new cards exist when the damage is done; the writes that follow are made with the
    // counts stale or gone.
    QVERIFY(store.db().execute(damage));
    store.addCard({store.set, "20240301", minuteStamp(now.addDays(-1)), "20240101", 3, 0});
    store.addCard({store.set, "20240301", minuteStamp(now.addDays(1)), "20240101", 4, 0});
    // In a fresh store rows 1 to 3 are the new cards: row 1 becomes a one-star card and row 2 is
    // deleted.
    QVERIFY(store.db().execute(QStringLiteral("UPDATE Table1 SET Stars=1 WHERE ID=1; DELETE FROM Table1 WHERE ID=2")));
    NewDBFunctionsMod::CloseListsRS();
    // Closing and reopening must leave the database open, with the counts once again equal to the
    // filters.
    NewDBFunctionsMod::ConnectListsRS();
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Open);
    compareWithFilters(store, {store.set}, "reopened");
    const CardSetInfo info = GetCardSetInfo(store.set, false);
    // 3 new + 2 review - 1 deleted = 4.
    QCOMPARE(info.TotalCards, 4);
    // Only row 3 is still new.
    QCOMPARE(info.NewCardsAvailable, 1);
    // And the triggers keep them from now on.
    store.addCard({store.set, "0", "0", "20240101", 0, 0});
    // The new card raises the count straight away, so the triggers work again after the reopen.
    QCOMPARE(GetCardSetInfo(store.set, false).NewCardsAvailable, 2);
    QVERIFY(CardCounts::MatchFullCount(store.db()));
}

QTEST_GUILESS_MAIN(tst_CardSetStatus)
#include "tst_cardsetstatus.moc"
