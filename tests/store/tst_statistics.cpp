/*
 * Tests StatsMod's daily counts in StatisticsTable: reading today's NewCards and DueCards for one
 * set, naming the column for a study type, purging rows outside the last 31 days, and behaving
 * quietly once the lists are closed. FixedClock decides what today is, and the local Store adds
 * rows with a yyyyMMdd StudyDate.
 */
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/StatsMod.h"
#include "tests/store/CardStoreFixture.h"

#include <QtTest>

using NewDBFunctionsMod::CardDb;

namespace {

// addRow writes StudyDate as yyyyMMdd text, the same form that GetStatisticsToday is expected to
// match for the current day.
struct Store : testsupport::CardDatabaseStore {
    bool addRow(int cardSetId, const QDate& day, int newCards, int dueCards) {
        return CardDb().execute(
            QStringLiteral(
                "INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES (%1, '%2', %3, %4)")
                .arg(cardSetId)
                .arg(day.toString(QStringLiteral("yyyyMMdd")))
                .arg(newCards)
                .arg(dueCards));
    }
};

} // namespace

class tst_Statistics : public QObject {
    Q_OBJECT
private slots:
    void todayCountsOnlyTodayOfThatSet();
    void columnNames_data();
    void columnNames();
    void purgeKeepsTheLast31Days_data();
    void purgeKeepsTheLast31Days();
    void closedDatabaseGivesZero();
};

void tst_Statistics::todayCountsOnlyTodayOfThatSet() {
    Store store;
    const QDate today(2024, 5, 10);
    testsupport::FixedClock clock(QDateTime(today, QTime(0, 0, 1)));
    QVERIFY(store.addRow(1, today.addDays(-1), 7, 8));
    QVERIFY(store.addRow(2, today, 9, 9));
    // Yesterday's row of set 1 and today's row of set 2 must not count, so with no matching row
    // both counts are 0.
    StatsMod::TodayStudyCounts counts = StatsMod::GetStatisticsToday(1);
    QCOMPARE(counts.NewCards, 0);
    QCOMPARE(counts.DueCards, 0);
    QVERIFY(store.addRow(1, today, 3, 40000)); // beyond 16 bits
    counts = StatsMod::GetStatisticsToday(1);
    QCOMPARE(counts.NewCards, 3);
    QCOMPARE(counts.DueCards, 40000);
    clock.set(QDateTime(today.addDays(1), QTime(0, 0)));
    // One second past midnight the row's day no longer matches the new date.
    QCOMPARE(StatsMod::GetStatisticsToday(1).NewCards, 0); // the day turned at midnight
}

void tst_Statistics::columnNames_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("column");
    QTest::newRow("new") << 1 << "NewCards";
    QTest::newRow("due") << 2 << "DueCards";
    // Only types 1 and 2 have a column; every other type gives an empty name.
    QTest::newRow("again") << 3 << "";
    QTest::newRow("studied") << 4 << "";
    QTest::newRow("none") << 0 << "";
    QTest::newRow("negative") << -1 << "";
}

void tst_Statistics::columnNames() {
    QFETCH(int, type);
    QFETCH(QString, column);
    QCOMPARE(StatsMod::GetStatisticsTableColumnName(type), column);
}

void tst_Statistics::purgeKeepsTheLast31Days_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("oldestKept");
    // Today and the 30 days before it are kept. In a leap year February has 29 days, so 30 days
    // back from the first of March reaches the last day of January.
    QTest::newRow("31 March") << QDate(2024, 3, 31) << QDate(2024, 3, 1);
    QTest::newRow("1 March, leap year") << QDate(2024, 3, 1) << QDate(2024, 1, 31);
    QTest::newRow("across the new year") << QDate(2025, 1, 15) << QDate(2024, 12, 16);
}

void tst_Statistics::purgeKeepsTheLast31Days() {
    QFETCH(QDate, today);
    QFETCH(QDate, oldestKept);
    Store store;
    testsupport::FixedClock clock(QDateTime(today, QTime(23, 59)));
    for (int back = 0; back < 45; ++back)
        QVERIFY(store.addRow(1 + back % 2, today.addDays(-back), 1, 1));
    StatsMod::DeleteStatisticsTableRowsMoreThan30();
    platform::Recordset rs =
        CardDb().openRecordset(QStringLiteral("SELECT min(StudyDate) AS oldest, count(*) AS n FROM StatisticsTable"));
    QCOMPARE(rs.value(QStringLiteral("n")).toInt(), 31);
    QCOMPARE(rs.value(QStringLiteral("oldest")).toString(), oldestKept.toString(QStringLiteral("yyyyMMdd")));
}

void tst_Statistics::closedDatabaseGivesZero() {
    Store store;
    QVERIFY(store.addRow(1, platform::Clock::Today(), 2, 2));
    // After CloseListsRS the count reads 0, and the purge returns without throwing.
    NewDBFunctionsMod::CloseListsRS();
    QCOMPARE(StatsMod::GetStatisticsToday(1).NewCards, 0);
    StatsMod::DeleteStatisticsTableRowsMoreThan30(); // nothing to do, no failure
}

QTEST_GUILESS_MAIN(tst_Statistics)
#include "tst_statistics.moc"
