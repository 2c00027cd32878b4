/*
 * Tests MyProgressBar: the static percent formatting, the caption built from the value and Text in
 * the default locale, defaults at construction versus after ReadProperties, which properties are
 * written or marked changed, and the pixels painted for the bar, the background and the corners.
 * The painting checks place the bar in a shown window and read grabbed pixels through At,
 * comparing them with OLE colours converted by Rgb.
 */
#include "controls/MyProgressBar.h"

#include <QtTest>

using OleColor::RGB;

namespace {

// Drops alpha so that the result can be compared with a masked grabbed pixel.
QRgb Rgb(qint32 oleColor) {
    return OleColor::ToQColor(oleColor).rgb() & 0xFFFFFF;
}

QRgb At(QWidget& widget, int x, int y) {
    return widget.grab().toImage().pixel(x, y) & 0xFFFFFF;
}

} // namespace

class tst_Progress : public QObject {
    Q_OBJECT
private slots:
    void percentText_data();
    void percentText();
    void decimalSeparatorIsTheUsers();
    void creationAndReadDefaults();
    void writeDefaults();
    void valueLimitsAndBar();
    void propertyWritesRepaint();
    void corners();
};

void tst_Progress::percentText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // At most two decimals are kept and trailing zeros are dropped; 0.125 lands on the even 0.12,
    // and -0.001 rounds to zero and is printed without a sign.
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("whole") << 50.0 << "50";
    QTest::newRow("two places") << 33.3333 << "33.33";
    QTest::newRow("half to even") << 0.125 << "0.12";
    QTest::newRow("negative") << -5.0 << "-5";
    QTest::newRow("tiny negative") << -0.001 << "0";
}

void tst_Progress::percentText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(MyProgressBar::PercentText(value), text);
}

void tst_Progress::decimalSeparatorIsTheUsers() {
    // The caption is the percent text, then "% ", then Text, using the default locale's decimal
    // separator; the locale is put back at the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MyProgressBar bar;
    bar.setValue(12.5);
    QCOMPARE(bar.Caption(), QString("12,5% Please wait..."));
    bar.setValue(1000.0 / 3 - 300); // 33.33..., no group separator anywhere
    QCOMPARE(bar.Caption(), QString("33,33% Please wait..."));
    QLocale::setDefault(saved);
}

void tst_Progress::creationAndReadDefaults() {
    // Construction and loading give different defaults: a bag holding only text still switches the
    // bar to the grey frame colour, the corner radius to 5 and the font size to 9.
    MyProgressBar created;
    QCOMPARE(created.Text(), QString("Please wait..."));
    QCOMPARE(created.BarColor(), RGB(192, 192, 255));
    QCOMPARE(created.RoundCorner(), qint16(0));
    QCOMPARE(created.Value(), 0.0);

    MyProgressBar loaded;
    loaded.ReadProperties(PropertyBag(QVariantMap{{"text", "Completed"}}));
    QCOMPARE(loaded.Text(), QString("Completed"));
    QCOMPARE(loaded.BarColor(), RGB(217, 216, 210)); // grey like the frame
    QCOMPARE(loaded.BorderColor(), RGB(217, 216, 210));
    QCOMPARE(loaded.BackColor(), RGB(240, 240, 240));
    QCOMPARE(loaded.RoundCorner(), qint16(5));
    QCOMPARE(loaded.FontSize(), qint16(9));
}

void tst_Progress::writeDefaults() {
    MyProgressBar bar;
    bar.ReadProperties(PropertyBag());
    PropertyBag bag;
    bar.Save(bag);
    // After loading an empty bag, Save writes only the three colours, because every other property
    // equals its write default. A change to Value is not marked; a change to FontSize is.
    QCOMPARE(bag.Names(), (QStringList{"barcolor", "backcolor", "bordercolor"}));
    bar.setValue(40);
    QVERIFY(!bar.IsPropertyChanged("Value"));
    bar.setFontSize(12);
    QVERIFY(bar.IsPropertyChanged("FontSize"));
}

void tst_Progress::valueLimitsAndBar() {
    QWidget window;
    auto* bar = new MyProgressBar(&window);
    bar->setGeometry(0, 0, 200, 29);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->setBarColor(RGB(25, 150, 255));

    // 150 is clamped to 100, which fills the 200-pixel width to at least column 197; at 50 the bar
    // ends between columns 97 and 103.
    bar->setValue(150);
    QCOMPARE(bar->Value(), 100.0);
    QCOMPARE(bar->Caption(), QString("100% Please wait..."));
    QCOMPARE(At(*bar, 197, 3), Rgb(RGB(25, 150, 255)));

    bar->setValue(50);
    QCOMPARE(At(*bar, 97, 3), Rgb(RGB(25, 150, 255)));
    QCOMPARE(At(*bar, 103, 3), Rgb(bar->BackColor()));

    // NaN is shown as 0, while values below 0 are stored as given and no bar is painted.
    bar->setValue(std::nan("")); // taken as 0
    QCOMPARE(bar->Caption(), QString("0% Please wait..."));

    bar->setValue(-1e300); // far below 0: stored, painted without a bar
    QCOMPARE(bar->Value(), -1e300);

    bar->setValue(-5); // stored unchanged, no bar
    QCOMPARE(bar->Value(), -5.0);
    QCOMPARE(At(*bar, 5, 3), Rgb(bar->BackColor()));
    QVERIFY(bar->Caption().startsWith("-5% "));
}

void tst_Progress::propertyWritesRepaint() {
    QWidget window;
    auto* bar = new MyProgressBar(&window);
    bar->setGeometry(0, 0, 200, 29);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->setValue(80);
    bar->setBarColor(RGB(0, 200, 0));
    // Each grab repaints, so it shows the colours the setters just stored: column 10 lies inside
    // the 80 % bar, column 190 lies past it.
    QCOMPARE(At(*bar, 10, 3), Rgb(RGB(0, 200, 0)));
    bar->setBackColor(RGB(255, 255, 255));
    QCOMPARE(At(*bar, 190, 3), Rgb(RGB(255, 255, 255)));
}

void tst_Progress::corners() {
    QWidget window;
    auto* bar = new MyProgressBar(&window);
    bar->setGeometry(0, 0, 200, 29);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->setBackColor(RGB(255, 255, 255));
    bar->setBorderColor(RGB(0, 0, 0));
    // With RoundCorner 0 the top-left pixel is border-coloured; at 12 it turns light, while the
    // top edge in the middle keeps the border colour.
    QCOMPARE(At(*bar, 0, 0), Rgb(RGB(0, 0, 0))); // square corners at creation
    bar->setRoundCorner(12);
    QVERIFY(qGray(At(*bar, 0, 0)) > 200); // the corner is cut off
    QCOMPARE(At(*bar, 100, 0), Rgb(RGB(0, 0, 0)));
}

QTEST_MAIN(tst_Progress)
#include "tst_progress.moc"
