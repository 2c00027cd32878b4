/*
 * Checks how the 30-day chart of rated cards is built from the statistics table, scaled and drawn.
 * Each test seeds rows through addDay, then calls StatisticsChartData::Build for a card set, a
 * studied-card count and a day. It inspects the returned labels, per-day counts, largest and cap,
 * and the scale from ScaleFor. The view tests pass that data to StatisticsChartView::SetData and
 * read back its axes, its bar set and the pixels it renders. The panel test drives the same path
 * through StatisticsPanel's single-shot ChartTimer.
 */
#include "shell/StatisticsChartData.h"
#include "shell/StatisticsChartView.h"
#include "shell/StatisticsPanel.h"
#include "store/FormsModuleState.h"
#include "tests/store/SchedulerFixture.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QLabel>
#include <QValueAxis>

using StatisticsChartData::ChartData;
using namespace schedtest;

namespace {

// 5 March 2024 (a leap year: the 30 days start on 5 February).
const QDateTime kToday(QDate(2024, 3, 5), QTime(9, 30));

// Adds one statistics row for a set and day, with the day stored through dayStamp. The counts are
// QVariants so a test can write a null; the result is whether the insert ran.
bool addDay(Store& store, qint32 set, const QDate& day, const QVariant& newCards, const QVariant& dueCards) {
    // Placeholders are bound from 1 in column order, so the binds below must keep that order.
    platform::Command insert = store.db().createCommand(
        "INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES (?, ?, ?, ?)");
    insert.bindInt32(1, set);
    insert.bindValue(2, dayStamp(day));
    insert.bindValue(3, newCards);
    insert.bindValue(4, dueCards);
    return insert.execute();
}

// Pixels of the bars' colour in the plot area of the rendered chart (the legend's marker is outside).
int barPixels(StatisticsChartView& view) {
    // Without this pass the grab could show the chart before its axes and plot area have their
    // final geometry.
    QCoreApplication::processEvents(); // the chart lays its axes out on the next pass
    const QImage image = view.grab().toImage();
    // The plot area is in scene coordinates; it is mapped into the view and clipped to the image
    // so pixelColor is never asked for a point outside it.
    const QRect plot = view.mapFromScene(view.chart()->plotArea()).boundingRect() & image.rect();
    const QColor bar = view.barSet()->color();
    int n = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            n += image.pixelColor(x, y) == bar;
    // A zero count means no bar was drawn; any visible bar gives a positive count.
    return n;
}

// Copies the bar heights in order into a list, so they can be compared in one QCOMPARE.
QList<qreal> values(const QBarSet* set) {
    QList<qreal> v;
    for (int i = 0; i < set->count(); ++i)
        v << set->at(i);
    return v;
}

} // namespace

// Each slot builds its own OneSetStore, so rows from one test do not reach another.
class tst_StatisticsChart : public QObject {
    Q_OBJECT
private slots:
    void thirtyDaysFromOneQuery();
    void capAndScale_data();
    void capAndScale();
    void unreadableRowsGiveZeroDays();
    void viewShowsTheDaysAndTheScale();
    void panelDrawsOncePerEntry();
};

// Traced with today at index 29 and a row d days old at index 29 - d: today gives 3 + 4 = 7. Five
// days back gives 2 + 0 = 2, because the second row for that day is ignored. Day -29 gives 1 + 1 =
// 2 at index 0, and day -30 is dropped. At day -10 the -8 counts as nothing, leaving 3. At day -12
// the null gives 6. The other set's 99 never appears.
void tst_StatisticsChart::thirtyDaysFromOneQuery() {
    OneSetStore store(5, 10, kToday);
    const qint32 set = store.set, other = store.addSet(5, 10);
    const QDate today = kToday.date();
    QVERIFY(addDay(store, set, today, 3, 4));
    QVERIFY(addDay(store, set, today.addDays(-5), 2, 0));
    QVERIFY(addDay(store, set, today.addDays(-5), 100, 100)); // a second row of a day: the first one counts
    QVERIFY(addDay(store, set, today.addDays(-29), 1, 1));    // the first day shown
    QVERIFY(addDay(store, set, today.addDays(-30), 50, 0));   // one day too old
    QVERIFY(addDay(store, set, today.addDays(-10), -8, 3));   // a broken negative count
    QVERIFY(addDay(store, set, today.addDays(-12), QVariant(), 6));
    QVERIFY(addDay(store, other, today, 99, 0));

    const ChartData data = StatisticsChartData::Build(set, 100, today);
    QVERIFY(data.ok);
    QCOMPARE(data.labels.size(), 30);
    QCOMPARE(data.labels.first(), QStringLiteral("05-02"));
    // Index 24 lands on 29 February because 2024 is a leap year; in a common year that slot would
    // be 1 March.
    QCOMPARE(data.labels.at(24), QStringLiteral("29-02"));
    QCOMPARE(data.labels.last(), QStringLiteral("05-03")); // day, then month; today last
    QVector<qint32> expected(30, 0);
    expected[29] = 7;
    expected[24] = 2;
    expected[19] = 3;
    expected[17] = 6;
    expected[0] = 2;
    QCOMPARE(data.counts, expected);
    QCOMPARE(data.largest, 7);
    // The cap is the largest day count held down to the studied count, here min(7, 100) = 7.
    QCOMPARE(data.cap, 7);

    // A set with no rows still gets the same 30 labels; its zero counts give largest and cap of 0.
    const ChartData none = StatisticsChartData::Build(store.addSet(5, 10), 0, today);
    QVERIFY(none.ok);
    QCOMPARE(none.labels, data.labels);
    QCOMPARE(none.counts, QVector<qint32>(30, 0));
    QCOMPARE(none.largest, 0);
    QCOMPARE(none.cap, 0);
}

// Each row sets one day's count ("largest") and the studied count; cap follows min(largest,
// studied). Up to 10 the scale is fixed from 0 to max(cap, 1) with max + 1 ticks, e.g. cap 9 gives
// max 9 and 10 ticks. A cap of 0 still gives max 1 and 2 ticks. Above 10 the scale is automatic.
void tst_StatisticsChart::capAndScale_data() {
    QTest::addColumn<int>("largest");
    QTest::addColumn<int>("studied");
    QTest::addColumn<int>("cap");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("ticks");
    QTest::newRow("below the studied count") << 7 << 20 << 7 << false << 7 << 8;
    QTest::newRow("studied count is lower") << 12 << 9 << 9 << false << 9 << 10;
    QTest::newRow("ten") << 10 << 10 << 10 << false << 10 << 11;
    QTest::newRow("above ten") << 25 << 40 << 25 << true << 0 << 0;
    QTest::newRow("nothing answered") << 0 << 40 << 0 << false << 1 << 2;
    QTest::newRow("nothing studied") << 6 << 0 << 0 << false << 1 << 2;
}

void tst_StatisticsChart::capAndScale() {
    QFETCH(int, largest);
    QFETCH(int, studied);
    QFETCH(int, cap);
    QFETCH(bool, automatic);
    QFETCH(int, max);
    QFETCH(int, ticks);
    OneSetStore store(5, 10, kToday);
    // The only row, three days back, sets both the day's count and the largest count.
    QVERIFY(addDay(store, store.set, kToday.date().addDays(-3), largest, 0));
    const ChartData data = StatisticsChartData::Build(store.set, studied, kToday.date());
    QCOMPARE(data.largest, largest);
    QCOMPARE(data.cap, cap);
    const StatisticsChartData::Scale scale = StatisticsChartData::ScaleFor(data.cap);
    QCOMPARE(scale.automatic, automatic);
    // For an automatic scale min, max and tickCount are not checked.
    if (!automatic) {
        QCOMPARE(scale.min, 0);
        QCOMPARE(scale.max, max);
        QCOMPARE(scale.tickCount, ticks);
    }
}

void tst_StatisticsChart::unreadableRowsGiveZeroDays() {
    OneSetStore store(5, 10, kToday);
    QVERIFY(addDay(store, store.set, kToday.date(), 3, 4));
    // Closes the record sets before Build runs. Build then reports ok false but still returns a
    // full 30-day frame of zeros with cap 0, so the chart can draw empty days.
    NewDBFunctionsMod::CloseListsRS();
    const ChartData data = StatisticsChartData::Build(store.set, 10, kToday.date());
    QVERIFY(!data.ok);
    QCOMPARE(data.labels.size(), 30);
    QCOMPARE(data.counts, QVector<qint32>(30, 0));
    QCOMPARE(data.cap, 0);
}

void tst_StatisticsChart::viewShowsTheDaysAndTheScale() {
    OneSetStore store(5, 10, kToday);
    const qint32 answered = store.set, quiet = store.addSet(5, 10);
    QVERIFY(addDay(store, answered, kToday.date(), 3, 4));
    QVERIFY(addDay(store, answered, kToday.date().addDays(-1), 5, 0));

    StatisticsChartView view;
    view.resize(900, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The series label is set when the view is made, before any data arrives.
    QCOMPARE(view.barSet()->label(), QStringLiteral("Rated Cards"));

    // Today 3 + 4 = 7 and yesterday 5 give largest 7, capped at min(7, 20) = 7. The fixed scale is
    // therefore 0 to 7 with 8 ticks and no minor ticks.
    const ChartData data = StatisticsChartData::Build(answered, 20, kToday.date());
    view.SetData(data);
    QCOMPARE(view.dayAxis()->count(), 30);
    QCOMPARE(view.dayAxis()->categories(), data.labels);
    QCOMPARE(view.valueAxis()->min(), 0.0);
    QCOMPARE(view.valueAxis()->max(), 7.0);
    QCOMPARE(view.valueAxis()->tickCount(), 8);
    QCOMPARE(view.valueAxis()->minorTickCount(), 0);
    QCOMPARE(values(view.barSet()).last(), 7.0);
    QVERIFY(barPixels(view) > 0);

    // A set without answers: zeros on the same 30 days and an axis of one division.
    view.SetData(StatisticsChartData::Build(quiet, 0, kToday.date()));
    QCOMPARE(view.dayAxis()->count(), 30);
    QCOMPARE(values(view.barSet()), QList<qreal>(30, 0.0));
    QCOMPARE(view.valueAxis()->min(), 0.0);
    QCOMPARE(view.valueAxis()->max(), 1.0);
    QCOMPARE(view.valueAxis()->tickCount(), 2);
    // All-zero bars must leave no pixel of the bar colour inside the plot area.
    QCOMPARE(barPixels(view), 0);

    // Above a cap of 10 the scale takes nice numbers around the data.
    ChartData many = data;
    // A day set to 25 lifts the cap above 10, so SetData leaves the range to the axis itself. Only
    // bounds are checked: from 0 to a maximum of at least 25 and at most 50.
    many.counts[10] = 25;
    many.largest = many.cap = 25;
    view.SetData(many);
    QCOMPARE(view.valueAxis()->min(), 0.0);
    QVERIFY(view.valueAxis()->max() >= 25.0);
    QVERIFY(view.valueAxis()->max() <= 50.0);
}

void tst_StatisticsChart::panelDrawsOncePerEntry() {
    OneSetStore store(5, 10, kToday);
    QVERIFY(addDay(store, store.set, kToday.date().addDays(-2), 2, 2));
    // CurrentCardSetStatus is global, so it is cleared before the panel reads it and again at the
    // end so later tests start clean.
    FormsModule::CurrentCardSetStatus = {};
    FormsModule::CurrentCardSetStatus.StudiedCards = 3;
    StatisticsPanel panel;
    QCOMPARE(panel.StatisticsHeadingLBL->text(), QStringLiteral("The Last Month Activity"));
    QVERIFY(panel.ChartTimer.isSingleShot());
    QCOMPARE(panel.ChartTimer.interval(), 100);
    // The panel reads CardSetID when the timer fires, so it has to be set before start.
    panel.CardSetID = store.set;
    panel.ChartTimer.start();
    // QTRY waits for the 100 ms single shot to fire. The row two days back lands at index 27 with
    // 2 + 2 = 4.
    QTRY_COMPARE(panel.MSChart1->barSet()->at(27), 4.0);
    QVERIFY(!panel.ChartTimer.isActive());
    // The bar holds 4 but the axis stops at 3, because the cap is min(4, 3) = 3.
    QCOMPARE(panel.MSChart1->valueAxis()->max(), 3.0); // capped by the cards ever studied
    FormsModule::CurrentCardSetStatus = {};
}

QTEST_MAIN(tst_StatisticsChart)
#include "tst_statisticschart.moc"
