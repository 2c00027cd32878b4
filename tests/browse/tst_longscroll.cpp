/*
 * Exercises CLongScroll, which carries a qint32 range (Min, Max, Value, SmallChange, LargeChange)
 * onto a QScrollBar whose own range it fixes at 0..32767 on binding. The table-driven test runs
 * scripts of adapter setters and bar actions, then checks Value, the thumb position and the counts
 * of Change and Scroll signals. The other tests cover binding, a refused client, unbinding, a
 * missing client and a range too wide to map. Bound binds a bar at construction, so each test
 * starts with a client in place. Errors are checked by the RunTimeError number and source.
 */
#include "browse/CLongScroll.h"
#include "store/RunTimeError.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>
#include <limits>

namespace {

// Used both as Max and as a LargeChange large enough to push a step past 32 bits.
constexpr qint32 kMaxLong = std::numeric_limits<qint32>::max();

// A scroll bar on a shown window with an adapter bound to it.
struct Bound {
    QWidget window;
    QScrollBar* bar;
    // Members are destroyed in reverse order, so the adapter goes before the window and its child
    // bar.
    CLongScroll scroll;
    explicit Bound(Qt::Orientation orientation = Qt::Vertical) {
        window.resize(300, 300);
        bar = new QScrollBar(orientation, &window);
        // Lays the bar along the right edge or the bottom, so the rectangles from part() fall on
        // the shown widget.
        bar->setGeometry(orientation == Qt::Vertical ? QRect(270, 0, 20, 300) : QRect(0, 270, 300, 20));
        // Binding resets the bar to 0..32767, as bindingFixesTheBarsRange checks.
        scroll.setClient(bar);
    }
    void show() {
        window.show();
        // On failure, QVERIFY records it and returns only from show; the calling test carries on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Rebuilds the style option from the bar's current state so the style reports where the arrow,
    // page area or thumb lies now. Call it again after anything moves the thumb.
    QRect part(QStyle::SubControl control) const {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
    }
};

// Passes only if call throws a RunTimeError with this number and the source CLongScroll. Returning
// normally fails the test, and any other exception type propagates.
void expectRunTimeError(const std::function<void()>& call, qint32 number) {
    try {
        call();
        QFAIL("no error");
    } catch (const RunTimeError& e) {
        QCOMPARE(e.number(), number);
        QCOMPARE(e.source(), QStringLiteral("CLongScroll"));
    }
}

} // namespace

class tst_LongScroll : public QObject {
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void bindingFixesTheBarsRange();
    void mouseOnARealBar();
    void refusedClientKeepsTheBinding();
    void unbindingLeavesTheBarAlone();
    void withoutClient();
    void rangeBeyond32Bits();
};

// Each row: the adapter's range and steps, a script of actions on it and on its bar, and then its
// Value, the thumb's place and the events raised. Actions: "value v", "max v", "min v", "arrow+",
// "arrow-", "page+", "page-" (a click on the bar), "drag p1 p2 ..." (the thumb pressed and moved
// to each position), "release" (the thumb let go).
void tst_LongScroll::actions_data() {
    // The first four columns set up the adapter before the script runs; the last four are the
    // expected results.
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("largeChange");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("thumb");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("scrolls");

    // The mapping of a long range and its end rule.
    QTest::newRow("0 at the start") << 0 << 100000 << 1 << "value 0" << 0 << 0 << 1 << 0;
    // 1 × 32767 / 100000 is 0.33, yet the thumb is 1: only Min sits at 0.
    QTest::newRow("1 stays off the start") << 0 << 100000 << 1 << "value 1" << 1 << 1 << 1 << 0;
    QTest::newRow("2") << 0 << 100000 << 1 << "value 2" << 2 << 1 << 1 << 0;
    // 50000 × 32767 / 100000 = 16383.5, which becomes 16384.
    QTest::newRow("half rounds to even") << 0 << 100000 << 1 << "value 50000" << 50000 << 16384 << 1 << 0;
    // 99999 maps to 32766.67 but stays at 32766: only Max reaches 32767.
    QTest::newRow("99999 stays off the end") << 0 << 100000 << 1 << "value 99999" << 99999 << 32766 << 1 << 0;
    QTest::newRow("max at the end") << 0 << 100000 << 1 << "value 100000" << 100000 << 32767 << 1 << 0;
    QTest::newRow("short range") << 0 << 6 << 1 << "value 3" << 3 << 16384 << 1 << 0;
    // Values outside Min..Max are clamped, and the clamp still raises one Change.
    QTest::newRow("above the range") << 0 << 100000 << 1 << "value 200000" << 100000 << 32767 << 1 << 0;
    QTest::newRow("below the range") << 0 << 100000 << 1 << "value -5" << 0 << 0 << 1 << 0;
    // Setting the same value again still raises a second Change.
    QTest::newRow("the same value again") << 0 << 100000 << 1 << "value 7; value 7" << 7 << 2 << 2 << 0;
    QTest::newRow("max = min") << 5 << 5 << 1 << "value 99" << 5 << 0 << 1 << 0;
    // The thumb measures the distance from Min: (100 - 25) / 100 × 32767 = 24575.25, giving 24575.
    QTest::newRow("reversed") << 100 << 0 << 1 << "value 25" << 25 << 24575 << 1 << 0;

    // Exact arrow and page steps.
    QTest::newRow("arrow right after binding") << 0 << 100 << 5 << "arrow+" << 1 << 328 << 1 << 0;
    QTest::newRow("two arrow clicks") << 0 << 100000 << 5 << "value 0; arrow+; arrow+" << 2 << 1 << 3 << 0;
    // Page adds LargeChange 5, giving 50005, and 50005 × 0.32767 = 16385.1, giving 16385.
    QTest::newRow("page click") << 0 << 100000 << 5 << "value 50000; page+" << 50005 << 16385 << 2 << 0;
    QTest::newRow("page and arrow back") << 0 << 100000 << 5 << "value 50000; page-; arrow-" << 49994 << 16382 << 3
                                         << 0;
    QTest::newRow("arrow at the start") << 0 << 100000 << 5 << "value 0; arrow-" << 0 << 0 << 1 << 0;
    QTest::newRow("page cut short at the end") << 0 << 100000 << 5 << "value 99990; page+" << 100000 << 32767 << 2 << 0;
    // In a reversed range, arrow+ moves toward Max (0): 50 becomes 49, and (100 - 49) / 100 ×
    // 32767 = 16711.2.
    QTest::newRow("reversed arrow") << 100 << 0 << 5 << "value 50; arrow+" << 49 << 16711 << 2 << 0;
    // 2^30 plus kMaxLong exceeds qint32; the result stops at Max instead of wrapping.
    QTest::newRow("step beyond 32 bits stops at the end")
        << 0 << kMaxLong << kMaxLong << "value 1073741824; page+" << kMaxLong << 32767 << 2 << 0;

    // Drags: one Scroll a move, Change at the release with the value kept.
    QTest::newRow("drag") << 0 << 100000 << 1 << "drag 1" << 3 << 1 << 0 << 1;
    // 16384 × 100000 / 32767 = 50001.5, giving 50002. Each moved position raises one Scroll.
    QTest::newRow("drag on") << 0 << 100000 << 1 << "drag 1 16384" << 50002 << 16384 << 0 << 2;
    QTest::newRow("drag released") << 0 << 100000 << 1 << "drag 1 16384; release" << 50002 << 16384 << 1 << 2;
    // The release reads Value back from thumb 1, so Value becomes 3 rather than staying 2.
    // Pressing without moving raises no Scroll.
    QTest::newRow("drag released where it began") << 0 << 100000 << 1 << "value 2; drag; release" << 3 << 1 << 2 << 0;

    // Pull-ins of Max and Min.
    QTest::newRow("max below value") << 0 << 100000 << 1 << "value 50000; max 40000" << 40000 << 32767 << 2 << 0;
    QTest::newRow("max above value") << 0 << 100000 << 1 << "value 50000; max 200000" << 50000 << 16384 << 1 << 0;
    // Value stays 100000, but the thumb leaves the end position 32767.
    QTest::newRow("growing at the bottom")
        << 0 << 100000 << 1 << "value 100000; max 200000" << 100000 << 32766 << 1 << 0;
    // Max below Min reverses the range; Value 50 is pulled to 0.
    QTest::newRow("max reverses the range") << 0 << 100 << 1 << "value 50; max -10" << 0 << 0 << 2 << 0;
    QTest::newRow("min = max pulls in") << 0 << 100 << 1 << "value 50; min 100" << 100 << 0 << 2 << 0;
    QTest::newRow("min above value") << 0 << 100 << 1 << "value 20; min 30" << 30 << 0 << 2 << 0;
    QTest::newRow("min below value") << 0 << 100 << 1 << "value 50; min 10" << 50 << 16384 << 1 << 0;
    // Min above Max reverses the range, and Value follows to the new Min, 200.
    QTest::newRow("min reverses the range") << 0 << 100 << 1 << "value 50; min 200" << 200 << 0 << 2 << 0;
}

void tst_LongScroll::actions() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, largeChange);
    QFETCH(QString, script);
    Bound b;
    // These setters run before the spies exist, so setup pull-ins are not counted. For example, in
    // the reversed row, setMin(100) moves Value to 100.
    b.scroll.setMax(max);
    b.scroll.setMin(min);
    b.scroll.setSmallChange(1);
    b.scroll.setLargeChange(largeChange);
    QSignalSpy changes(&b.scroll, &CLongScroll::Change);
    QSignalSpy scrolls(&b.scroll, &CLongScroll::Scroll);
    QSignalSpy barChanges(b.bar, &QAbstractSlider::valueChanged);
    changes.clear();

    // Steps split on ';', and the words skip empty parts, so a space after ';' is harmless.
    for (const QString& step : script.split(u';')) {
        const QStringList words = step.split(u' ', Qt::SkipEmptyParts);
        const QString action = words.value(0);
        // With no second word, QStringList::value gives an empty string and toInt gives 0.
        const qint32 argument = words.value(1).toInt();
        if (action == QLatin1String("value"))
            b.scroll.setValue(argument);
        else if (action == QLatin1String("max"))
            b.scroll.setMax(argument);
        else if (action == QLatin1String("min"))
            b.scroll.setMin(argument);
        else if (action == QLatin1String("arrow+"))
            b.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else if (action == QLatin1String("arrow-"))
            b.bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (action == QLatin1String("page+"))
            b.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else if (action == QLatin1String("page-"))
            b.bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        else if (action == QLatin1String("drag")) {
            // What the bar does itself when its thumb is pressed and moved with the mouse.
            b.bar->setSliderDown(true);
            // Each position is set separately; the drag rows expect one Scroll per position.
            for (qsizetype i = 1; i < words.size(); ++i)
                b.bar->setSliderPosition(words.at(i).toInt());
        } else if (action == QLatin1String("release"))
            b.bar->setSliderDown(false);
        else
            QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
    }
    QTEST(b.scroll.Value(), "value");
    QTEST(b.bar->sliderPosition(), "thumb");
    QTEST(int(changes.size()), "changes");
    QTEST(int(scrolls.size()), "scrolls");
    // When the thumb is not held, the bar's value and thumb position must agree.
    if (!b.bar->isSliderDown())
        QCOMPARE(b.bar->value(), b.bar->sliderPosition());
}

void tst_LongScroll::bindingFixesTheBarsRange() {
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        QScrollBar bar(orientation);
        bar.setRange(-50, 90000);
        bar.setValue(70000);
        bar.setSingleStep(7);
        bar.setPageStep(70);
        CLongScroll scroll;
        scroll.setSmallChange(3);
        scroll.setLargeChange(30);
        scroll.setMin(-10); // Value stays in range: no bar needed
        QSignalSpy changes(&scroll, &CLongScroll::Change);
        // Binding overwrites the bar's own range, steps, value and tracking but keeps the
        // adapter's Min and its two steps. It raises no Change.
        scroll.setClient(&bar);
        QCOMPARE(scroll.Client(), &bar);
        QCOMPARE(scroll.clientIsHorizontal(), orientation == Qt::Horizontal);
        QCOMPARE(bar.minimum(), 0);
        QCOMPARE(bar.maximum(), 32767);
        QCOMPARE(bar.singleStep(), 1);
        QCOMPARE(bar.pageStep(), 10);
        QCOMPARE(bar.value(), 0);
        QVERIFY(!bar.hasTracking());
        QCOMPARE(scroll.Min(), -10);
        // Max was never set, so it reads 32767.
        QCOMPARE(scroll.Max(), 32767);
        QCOMPARE(scroll.Value(), 0);
        QCOMPARE(scroll.SmallChange(), 3);
        QCOMPARE(scroll.LargeChange(), 30);
        QCOMPARE(changes.size(), 0);

        scroll.setValue(100);
        // An arrow click adds SmallChange 3 to 100, giving 103. The page step subtracts
        // LargeChange 30, giving 73.
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(scroll.Value(), 103);
        bar.triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(scroll.Value(), 73);
    }
}

void tst_LongScroll::mouseOnARealBar() {
    Bound b;
    b.show();
    b.scroll.setMax(100000);
    b.scroll.setLargeChange(10);
    b.scroll.setValue(50000);
    QSignalSpy changes(&b.scroll, &CLongScroll::Change);
    QSignalSpy scrolls(&b.scroll, &CLongScroll::Scroll);

    // Value is 50000 of 100000, so an arrow click adds 1. A click in the page area below the thumb
    // then adds LargeChange 10.
    QTest::mouseClick(b.bar, Qt::LeftButton, {}, b.part(QStyle::SC_ScrollBarAddLine).center());
    QCOMPARE(b.scroll.Value(), 50001);
    QTest::mouseClick(b.bar, Qt::LeftButton, {}, b.part(QStyle::SC_ScrollBarAddPage).center());
    QCOMPARE(b.scroll.Value(), 50011);
    QCOMPARE(changes.size(), 2);

    // The thumb has moved since the clicks, so its centre is taken now.
    const QPoint grip = b.part(QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(b.bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(b.bar, grip + QPoint(0, 20));
    QTest::mouseMove(b.bar, grip + QPoint(0, 40));
    // Each mouse move while dragging raises one Scroll and no Change.
    QCOMPARE(scrolls.size(), 2);
    QCOMPARE(changes.size(), 2);
    const qint32 dragged = b.scroll.Value();
    QVERIFY(dragged > 50011);
    // The release raises the single Change and keeps the dragged value.
    QTest::mouseRelease(b.bar, Qt::LeftButton, {}, grip + QPoint(0, 40));
    QCOMPARE(changes.size(), 3);
    QCOMPARE(b.scroll.Value(), dragged);
}

void tst_LongScroll::refusedClientKeepsTheBinding() {
    Bound b;
    b.scroll.setMax(100);
    QLineEdit edit;
    try {
        // Binding a widget that is not a scroll bar throws.
        b.scroll.setClient(&edit);
        QFAIL("a text box was bound");
    } catch (const RunTimeError& e) {
        QCOMPARE(e.number(), qint32(-2147220991));
        QCOMPARE(e.source(), QStringLiteral("CLongScroll"));
        QCOMPARE(e.description(), QStringLiteral("Client object must be a scrollbar."));
    }
    // The refused bind leaves the earlier bar bound, and it still drives the adapter.
    QCOMPARE(b.scroll.Client(), b.bar);
    QSignalSpy changes(&b.scroll, &CLongScroll::Change);
    b.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(b.scroll.Value(), 1);
}

void tst_LongScroll::unbindingLeavesTheBarAlone() {
    Bound b;
    b.scroll.setMax(100000);
    b.scroll.setValue(50000);
    // Unbinding leaves the bar at its last range and thumb, 16384 for 50000 of 100000.
    b.scroll.setClient(nullptr);
    QCOMPARE(b.scroll.Client(), nullptr);
    QCOMPARE(b.bar->value(), 16384);
    QCOMPARE(b.bar->maximum(), 32767);
    QCOMPARE(b.scroll.Value(), 50000);

    QSignalSpy changes(&b.scroll, &CLongScroll::Change);
    // The bar's page, drag and release no longer reach the adapter.
    b.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    b.bar->setSliderDown(true);
    b.bar->setSliderPosition(3);
    b.bar->setSliderDown(false);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(b.scroll.Value(), 50000);

    // Bound again, to a bar that is destroyed later: the adapter then has no client.
    auto* other = new QScrollBar(Qt::Horizontal);
    b.scroll.setClient(other);
    QVERIFY(b.scroll.clientIsHorizontal());
    // Deleting the bound bar clears Client, so setValue then throws 91 like an adapter that never
    // had a client.
    delete other;
    QCOMPARE(b.scroll.Client(), nullptr);
    expectRunTimeError([&] { b.scroll.setValue(1); }, 91);
}

void tst_LongScroll::withoutClient() {
    CLongScroll scroll;
    QSignalSpy changes(&scroll, &CLongScroll::Change);
    // With no client, setValue throws and Value stays 0.
    expectRunTimeError([&] { scroll.setValue(5); }, 91);
    QCOMPARE(scroll.Value(), 0);
    scroll.setMin(-10); // no pull-in: the bar is not needed
    QCOMPARE(scroll.Min(), -10);
    // setMax throws because Value 0 is below the new Max's range step that needs the bar, yet Max
    // is stored as 500 and no Change is raised.
    expectRunTimeError([&] { scroll.setMax(500); }, 91);
    QCOMPARE(scroll.Max(), 500);
    QCOMPARE(changes.size(), 0);
}

void tst_LongScroll::rangeBeyond32Bits() {
    Bound b;
    b.scroll.setMin(std::numeric_limits<qint32>::min());
    b.scroll.setMax(kMaxLong); // Value 0 stays in range: nothing is placed yet
    QSignalSpy changes(&b.scroll, &CLongScroll::Change);
    // Over the full qint32 span, setValue throws 6 and Value is left at 0.
    expectRunTimeError([&] { b.scroll.setValue(5); }, 6);
    QCOMPARE(b.scroll.Value(), 0);
    // The user's steps on such a range are dropped, never a crash.
    b.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    b.bar->setSliderDown(true);
    b.bar->setSliderPosition(300);
    b.bar->setSliderDown(false);
    QCOMPARE(b.scroll.Value(), 0);
    QCOMPARE(changes.size(), 0);
}

QTEST_MAIN(tst_LongScroll)
#include "tst_longscroll.moc"
