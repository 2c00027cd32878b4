/*
 * Tests the MathModule numeric helpers: a maximum and a clamp at zero, splitting a double into
 * whole and fractional parts, reading "h:m:s" clock text into seconds and single fields, turning a
 * packed colour into "#RRGGBB", and mapping font sizes between point text, list indexes and pixel
 * text. Most cases are data-driven. wholePartNearWholeNumbers compares IntegerPart with a 15-digit
 * text reference over values drawn from a fixed seed, so every run checks the same numbers.
 */
#include "store/MathModule.h"
#include "store/RunTimeError.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace MathModule;

class tst_MathModule : public QObject {
    Q_OBJECT
private slots:
    void maxAndNonNegative();
    void wholeAndFraction_data();
    void wholeAndFraction();
    void wholePartNearWholeNumbers();
    void clockToSeconds_data();
    void clockToSeconds();
    void clockFields();
    void colours_data();
    void colours();
    void fontSizes();
};

// MaxOf gives a double, so the results are compared with 2.0 and -1.0; equal inputs give that
// value.
void tst_MathModule::maxAndNonNegative() {
    QCOMPARE(MaxOf(2, 1), 2.0);
    QCOMPARE(MaxOf(1, 2), 2.0);
    QCOMPARE(MaxOf(-1, -1), -1.0);
    QCOMPARE(NonNegative(-5), 0);
    QCOMPARE(NonNegative(0), 0);
    QCOMPARE(NonNegative(7), 7);
}

void tst_MathModule::wholeAndFraction_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("whole");
    QTest::addColumn<double>("fraction");
    QTest::newRow("3.75") << 3.75 << 3.0 << 0.75;
    // The whole part keeps the sign, while the fraction is given as a positive size: -3.75 gives
    // -3 and 0.75.
    QTest::newRow("-3.75") << -3.75 << -3.0 << 0.75;
    QTest::newRow("2") << 2.0 << 2.0 << 0.0;
    QTest::newRow("0") << 0.0 << 0.0 << 0.0;
    // At 15 significant digits 14.999999999999998 reads as 15, so the whole part is 15 and nothing
    // is left over.
    QTest::newRow("15 digits round up") << 14.999999999999998 << 15.0 << 0.0;
    QTest::newRow("fraction read from its text") << 2.1 << 2.0 << 0.1;
    // At 15 significant digits this value reads as 5.00000000000001, which leaves a fraction of
    // 1e-14.
    QTest::newRow("remainder below 15 digits") << 5.000000000000009 << 5.0 << 0.00000000000001;
    QTest::newRow("small") << 0.00001 << 0.0 << 0.00001;
    QTest::newRow("large") << 1e20 << 1e20 << 0.0;
    // One third at 15 digits is 0.333333333333333, so that is the expected fraction rather than
    // the exact double.
    QTest::newRow("one third") << 1.0 / 3.0 << 0.0 << 0.333333333333333;
    // The ends of the double range: the number itself, never infinity.
    const double largest = std::numeric_limits<double>::max();
    const double smallest = std::numeric_limits<double>::denorm_min();
    QTest::newRow("largest") << largest << largest << 0.0;
    QTest::newRow("most negative") << -largest << -largest << 0.0;
    // 999999999999999.9 has 16 significant digits; rounding to 15 gives 1e15, which is whole.
    QTest::newRow("just below 10^15") << 999999999999999.9 << 1e15 << 0.0;
    // Values below 1 give a whole part of 0 and keep the value itself as the fraction; for
    // -denorm_min the fraction is its positive size.
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min() << 0.0 << std::numeric_limits<double>::min();
    QTest::newRow("smallest denormal") << -smallest << 0.0 << smallest;
}

void tst_MathModule::wholeAndFraction() {
    QFETCH(double, value);
    QFETCH(double, whole);
    QFETCH(double, fraction);
    QCOMPARE(IntegerPart(value), whole);
    QCOMPARE(FractionPart(value), fraction);
}

// The whole part is that of the number's text with 15 significant digits; checked where the two
// could part, right beside whole numbers, and for time stamps in ms.
void tst_MathModule::wholePartNearWholeNumbers() {
    // The reference is the value printed with 15 significant digits, read back and truncated
    // toward zero.
    auto byText = [](double value) { return std::trunc(QString::number(value, 'g', 15).toDouble()); };
    QRandomGenerator random(38);
    for (int round = 0; round < 20000; ++round) {
        // The whole number is below 2^40 in size and has a random sign.
        const double whole = double(random.bounded(quint64(1) << 40)) * (random.bounded(2) ? 1 : -1);
        double below = whole, above = whole;
        // Walks 12 representable doubles away from the whole number on each side. These are the
        // values where 15-digit rounding could pull a number onto the whole number or off it.
        for (int step = 0; step < 12; ++step) {
            QCOMPARE(IntegerPart(below), byText(below));
            QCOMPARE(IntegerPart(above), byText(above));
            below = std::nextafter(below, -HUGE_VAL);
            above = std::nextafter(above, HUGE_VAL);
        }
        const double fraction = random.generateDouble();
        QCOMPARE(IntegerPart(whole + fraction), byText(whole + fraction));
        const int ms = int(random.bounded(360000000));
        // The stamp splits ms into hours, minutes and seconds, then rebuilds it in ms. For
        // example, 3723500 ms gives (3600 + 120 + 3.5) * 1000. The fractional seconds can leave
        // the product just off the whole number, but IntegerPart must still give ms. The bound of
        // 360000000 ms is 100 hours.
        const double stamp = (ms / 3600000 * 3600 + ms / 60000 % 60 * 60 + (ms % 60000) / 1000.0) * 1000;
        QCOMPARE(IntegerPart(stamp), double(ms));
    }
}

void tst_MathModule::clockToSeconds_data() {
    QTest::addColumn<QString>("clock");
    QTest::addColumn<double>("seconds");
    // 1*3600 + 2*60 + 3.5 = 3723.5; a comma or a point works as the decimal mark.
    QTest::newRow("comma fraction") << "01:02:03,500" << 3723.5;
    QTest::newRow("blanks around") << " 00:00:07,040 " << 7.04;
    QTest::newRow("point fraction") << "09:07:00.000" << 32820.0;
    QTest::newRow("ten hours") << "10:00:00,000" << 36000.0;
    // A field with no number counts as 0: 0 + 60 + 2 = 62.
    QTest::newRow("no number in a field") << "x:01:02" << 62.0;
    // Each field is read up to its first letter, so "1h:2m:3s" reads as 1, 2 and 3, giving 3723.
    QTest::newRow("number stops at a letter") << "1h:2m:3s" << 3723.0;
}

void tst_MathModule::clockToSeconds() {
    QFETCH(QString, clock);
    QFETCH(double, seconds);
    QCOMPARE(ClockToSeconds(clock), seconds);
}

void tst_MathModule::clockFields() {
    // The hours field is read as a number and rounded to a qint16.
    QCOMPARE(ClockHours(QStringLiteral("2.5:0:0")), qint16(2)); // halves to even
    QCOMPARE(ClockHours(QStringLiteral("3.5:0:0")), qint16(4));
    QCOMPARE(ClockMinutes(QStringLiteral("0: 07:0")), qint16(7));
    QCOMPARE(ClockSeconds(QStringLiteral("0:0:05,250")), 5.25);
    // Text with fewer than three fields throws RunTimeError. So do 40000 hours, which is beyond
    // qint16's maximum of 32767.
    QVERIFY_THROWS_EXCEPTION(RunTimeError, ClockToSeconds(QStringLiteral("00:07")));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, ClockHours(QStringLiteral("40000:00:00")));
}

void tst_MathModule::colours_data() {
    QTest::addColumn<qint32>("colour");
    QTest::addColumn<QString>("html");
    QTest::newRow("black") << 0 << "#000000";
    QTest::newRow("white") << 16777215 << "#FFFFFF";
    QTest::newRow("red") << 255 << "#FF0000";
    // Red is the low byte, green the next and blue the third; the output is ordered red, green,
    // blue. Green 153 and blue 255 therefore give #0099FF.
    QTest::newRow("mixed") << (0 | (153 << 8) | (255 << 16)) << "#0099FF";
    // From 0x010203, red is 03, green 02 and blue 01; the top byte is dropped.
    QTest::newRow("high byte ignored") << qint32(0x80000000u | 0x010203u) << "#030201";
}

void tst_MathModule::colours() {
    QFETCH(qint32, colour);
    QFETCH(QString, html);
    QCOMPARE(ColorToHtml(colour), html);
}

void tst_MathModule::fontSizes() {
    // Indexes count from 1 in list order. Surrounding blanks are trimmed, and a size not in the
    // list, such as 16, gives 0.
    const QStringList points = {"8", "10", "12", "14", "18", "24", "36"};
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(FontSizeIndex(points[i]), i + 1);
    QCOMPARE(FontSizeIndex(QStringLiteral(" 12 ")), 3);
    QCOMPARE(FontSizeIndex(QStringLiteral("16")), 0);

    // Each pair maps both ways: pixel text to points and points to pixel text.
    const QList<QPair<int, int>> pairs = {{11, 8},  {13, 10}, {16, 12}, {19, 14},
                                          {22, 16}, {24, 18}, {32, 24}, {48, 36}};
    for (const auto& [pixels, pts] : pairs) {
        QCOMPARE(PixelsToPoints(QString::number(pixels) + QStringLiteral("px")), pts);
        QCOMPARE(PointsToPixels(pts), QString::number(pixels) + QStringLiteral("px"));
    }
    // Bare " 16 " is accepted as 16px. Upper-case "PX" and the unlisted 15px give 0, and unlisted
    // 20pt gives a bare "px".
    QCOMPARE(PixelsToPoints(QStringLiteral(" 16 ")), 12);
    QCOMPARE(PixelsToPoints(QStringLiteral("16PX")), 0);
    QCOMPARE(PixelsToPoints(QStringLiteral("15px")), 0);
    QCOMPARE(PointsToPixels(20), QStringLiteral("px"));
    QCOMPARE(PointsToPixels(65536 + 12), QStringLiteral("px")); // no 16-bit wrap to 12
}

QTEST_GUILESS_MAIN(tst_MathModule)
#include "tst_mathmodule.moc"
