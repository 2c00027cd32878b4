/*
 * Tests the interval schedule: the days to the next review by stars value and attempt, capped at
 * 3650; the ten-minute retry for stars value 0; and the minute-stamp text that NextDueDate builds
 * from the current clock. It also tests DueInText, which turns two minute stamps into words. kDays
 * holds the expected days, FixedClock pins the current time so due dates can be predicted, and
 * LocalZone switches the time zone for the summer-time cases.
 */
#include "store/IntervalSchedule.h"
#include "store/RunTimeError.h"
#include "tests/support/TestSupport.h"

#include <QtTest>
#include <limits>

using namespace MathModule;

namespace {
// Days by attempt number (rows 1-28) for StarIndex 1 to 4, after the cap.
const int kDays[28][4] = {{1, 2, 3, 4},
                          {2, 3, 4, 5},
                          {3, 4, 5, 7},
                          {4, 5, 7, 9},
                          {5, 7, 9, 12},
                          {7, 9, 12, 16},
                          {9, 12, 16, 21},
                          {12, 16, 21, 28},
                          {16, 21, 28, 37},
                          {21, 28, 37, 49},
                          {28, 37, 49, 65},
                          {37, 49, 65, 87},
                          {49, 65, 87, 116},
                          {65, 87, 116, 155},
                          {87, 116, 155, 207},
                          {116, 155, 207, 276},
                          {155, 207, 276, 368},
                          {207, 276, 368, 491},
                          {276, 368, 491, 655},
                          {368, 491, 655, 873},
                          {491, 655, 873, 1164},
                          {655, 873, 1164, 1552},
                          {873, 1164, 1552, 2069},
                          {1164, 1552, 2069, 2759},
                          {1552, 2069, 2759, 3650},
                          {2069, 2759, 3650, 3650},
                          {2759, 3650, 3650, 3650},
                          {3650, 3650, 3650, 3650}};

// The seconds of 42 are dropped, because due stamps stop at minutes.
const QDateTime kNow(QDate(2024, 1, 31), QTime(20, 15, 42));

} // namespace

class tst_Schedule : public QObject {
    Q_OBJECT
private slots:
    void dayTable();
    void starLevels();
    void capHoldsForEveryAttempt();
    void oneStarIsTenMinutes();
    void unknownRatingsGiveNow();
    void summerTimeChangesMoveNoDueClockTime();
    void dueInText_data();
    void dueInText();
    void dueInTextRejectsNonMoments();
};

// IntervalForStars returns days as a double, and NextDueDate adds that many days to the clock. For
// example, attempt 1 with stars 4 gives 4 days.
void tst_Schedule::dayTable() {
    testsupport::FixedClock clock(kNow);
    for (int attempt = 1; attempt <= 28; ++attempt) {
        for (int stars = 1; stars <= 4; ++stars) {
            const int days = kDays[attempt - 1][stars - 1];
            QCOMPARE(IntervalForStars(stars, attempt), double(days));
            QCOMPARE(NextDueDate(stars, attempt), kNow.addDays(days).toString("yyyy-MM-dd HH:mm"));
        }
    }
}

// Each level is the level below it one attempt later: IntervalStar2(27) equals IntervalStar1(28)
// and IntervalStar4(25) equals it as well, matching the shifted columns of kDays. Attempts of 0 or
// below give 0.
void tst_Schedule::starLevels() {
    // The sequence runs on past the cap inside the star levels.
    QCOMPARE(IntervalStar1(28), 3679);
    QCOMPARE(IntervalStar2(27), 3679);
    QCOMPARE(IntervalStar4(25), 3679);
    QCOMPARE(IntervalStar1(0), 0);
    QCOMPARE(IntervalStar4(-3), 0);
}

void tst_Schedule::capHoldsForEveryAttempt() {
    // Past 16 bits too: 65537 must not come out as attempt 1.
    for (int attempt = 28; attempt <= 70000; ++attempt) {
        for (int stars = 1; stars <= 4; ++stars) {
            if (IntervalForStars(stars, attempt) != 3650.0)
                QFAIL(qPrintable(QStringLiteral("attempt %1, stars %2").arg(attempt).arg(stars)));
        }
    }
    testsupport::FixedClock clock(kNow);
    QCOMPARE(NextDueDate(3, 100), kNow.addDays(3650).toString("yyyy-MM-dd HH:mm"));
    QCOMPARE(NextDueDate(4, 32767), kNow.addDays(3650).toString("yyyy-MM-dd HH:mm"));
    // Even the largest qint32 attempt stays at the cap.
    QCOMPARE(IntervalForStars(1, std::numeric_limits<qint32>::max()), 3650.0);
}

void tst_Schedule::oneStarIsTenMinutes() {
    testsupport::FixedClock clock(kNow);
    for (const int attempt : {-5, 0, 1, 2, 28, 100, 32767, 65537}) {
        // The -10 stands for ten minutes rather than days, as NextDueDate shows by turning 20:15
        // into 20:25.
        QCOMPARE(IntervalForStars(0, attempt), -10.0);
        QCOMPARE(NextDueDate(0, attempt), QStringLiteral("2024-01-31 20:25"));
    }
    // Across midnight
    clock.set(QDateTime(QDate(2024, 12, 31), QTime(23, 55)));
    QCOMPARE(NextDueDate(0, 3), QStringLiteral("2025-01-01 00:05"));
}

void tst_Schedule::unknownRatingsGiveNow() {
    testsupport::FixedClock clock(kNow);
    // A stars value outside 0 to 4, or an attempt of 0, gives no interval, so the due stamp is the
    // current minute.
    for (const int stars : {5, -1, 70000, -70000})
        QCOMPARE(NextDueDate(stars, 3), QStringLiteral("2024-01-31 20:15"));
    for (const int stars : {1, 2, 3, 4})
        QCOMPARE(NextDueDate(stars, 0), QStringLiteral("2024-01-31 20:15"));
    QCOMPARE(IntervalForStars(5, 3), 0.0);
}

void tst_Schedule::summerTimeChangesMoveNoDueClockTime() {
    testsupport::LocalZone zone("Europe/Berlin");
    // 02:55 summer time, the first of the two 02:55 of 27 October 2024 (00:55 UTC).
    testsupport::FixedClock clock(
        QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2024, 10, 27), QTime(0, 55), Qt::UTC).toSecsSinceEpoch()));
    // NextDueDate adds to the local clock reading, not to elapsed time. During the hour that
    // repeats, 02:55 plus ten minutes gives 03:05, and plus a day keeps 02:55.
    QCOMPARE(NextDueDate(0, 1), QStringLiteral("2024-10-27 03:05"));
    QCOMPARE(NextDueDate(1, 1), QStringLiteral("2024-10-28 02:55"));
    // Ten minutes and one day onto 31 March 2024, where the clock skips from 02:00 to 03:00.
    clock.set(QDateTime(QDate(2024, 3, 31), QTime(1, 55)));
    // On the spring change the result can be a clock time the zone skips, such as 02:05 or 02:30.
    QCOMPARE(NextDueDate(0, 1), QStringLiteral("2024-03-31 02:05"));
    clock.set(QDateTime(QDate(2024, 3, 30), QTime(2, 30)));
    QCOMPARE(NextDueDate(1, 1), QStringLiteral("2024-03-31 02:30"));
    // The distance in words takes such a clock time as it stands.
    QCOMPARE(DueInText(QStringLiteral("2024-03-30 02:30"), NextDueDate(1, 1)), QStringLiteral("24 Hour"));
    QCOMPARE(DueInText(QStringLiteral("2024-03-31 01:55"), QStringLiteral("2024-03-31 02:05")),
             QStringLiteral("10 Minutes"));
}

// Minutes 1 to 59 all read as 10 Minutes. Hours, days and months are truncated: 90 minutes is 1
// Hour, and 25 hours is 1 Day. A month counts 30 days, so 45 days is 1 Month 15 Day and 365 days
// is 12 Month 5 Day, while 3650 days is 10 Year. A past moment reads as Now.
void tst_Schedule::dueInText_data() {
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("same moment") << qint64(0) << "Now";
    QTest::newRow("30 minutes") << qint64(30) << "10 Minutes";
    QTest::newRow("59 minutes") << qint64(59) << "10 Minutes";
    QTest::newRow("60 minutes") << qint64(60) << "1 Hour";
    QTest::newRow("90 minutes") << qint64(90) << "1 Hour";
    QTest::newRow("24 hours") << qint64(24 * 60) << "24 Hour";
    QTest::newRow("25 hours") << qint64(25 * 60) << "1 Day";
    QTest::newRow("2 days") << qint64(2 * 1440) << "2 Day";
    QTest::newRow("30 days") << qint64(30 * 1440) << "30 Day";
    QTest::newRow("31 days") << qint64(31 * 1440) << "1 Month";
    QTest::newRow("45 days") << qint64(45 * 1440) << "1 Month 15 Day";
    QTest::newRow("365 days") << qint64(365 * 1440) << "12 Month 5 Day";
    QTest::newRow("3650 days") << qint64(3650 * 1440) << "10 Year";
    QTest::newRow("in the past") << qint64(-90) << "Now";
}

void tst_Schedule::dueInText() {
    QFETCH(qint64, minutes);
    QFETCH(QString, text);
    // Starting on a whole minute keeps both stamps exact after minutes × 60 seconds are added.
    const QDateTime from(QDate(2024, 1, 31), QTime(20, 15));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    QCOMPARE(DueInText(from.toString(format), from.addSecs(minutes * 60).toString(format)), text);
}

void tst_Schedule::dueInTextRejectsNonMoments() {
    // An unreadable first stamp throws RunTimeError.
    QVERIFY_THROWS_EXCEPTION(RunTimeError, DueInText(QStringLiteral("soon"), QStringLiteral("2024-01-31 20:15")));
    // Seconds are dropped before the distance is taken.
    QCOMPARE(DueInText(QStringLiteral("2024-01-31 20:15:59"), QStringLiteral("2024-01-31 21:15:00")),
             QStringLiteral("1 Hour"));
}

QTEST_GUILESS_MAIN(tst_Schedule)
#include "tst_schedule.moc"
