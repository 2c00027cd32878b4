#include "media/MySliderCtl.h"
#include "media/SliderScale.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A 200-pixel slider (Max 10: a unit is 20 pixels) on a shown window; every event is logged in order.
struct Fixture {
    QWidget window;
    MySliderCtl* slider;
    QStringList log;
    Fixture() {
        window.resize(320, 60);
        slider = new MySliderCtl(&window);
        slider->setGeometry(10, 10, 200, 21);
        QObject::connect(slider, &MySliderCtl::Scroll, [this](qint32 v) { log << QStringLiteral("Scroll %1").arg(v); });
        QObject::connect(slider, &MySliderCtl::Changed,
                         [this](qint32 v) { log << QStringLiteral("Changed %1").arg(v); });
        QObject::connect(slider, &MySliderCtl::DropData,
                         [this](const QMimeData* data) { log << QStringLiteral("DropData ") + data->text(); });
        window.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "window not exposed");
    }
    int thumbLeft() const { return slider->Slider()->x(); }
    // Positions are in the slider's own pixels. The events go through the window, as the user's do, so that
    // the child pressed on receives the moves and the release.
    QWindow* handle() { return window.windowHandle(); }
    QPoint at(int x) const { return slider->mapTo(&window, QPoint(x, 10)); }
    void press(int x, Qt::MouseButton button = Qt::LeftButton) { QTest::mousePress(handle(), button, {}, at(x)); }
    void move(int x) { QTest::mouseMove(handle(), at(x)); }
    void release(int x, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseRelease(handle(), button, {}, at(x)); }
};

} // namespace

class tst_Slider : public QObject {
    Q_OBJECT
private slots:
    void arithmetic_data();
    void arithmetic();
    void dragRaisesScrollThenChanged();
    void trackClickAndDrops();
    void rightReleaseEndsTheDrag();
    void valueSetAboveMaxRaisesNothing();
    void persistedProperties();
};

void tst_Slider::arithmetic_data() {
    QTest::addColumn<double>("track");
    QTest::addColumn<double>("thumb");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("min");
    QTest::addColumn<QString>("action"); // place (x is the value), drag (from a press at thumb 0, pointer 5), click
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("left");

    // 200 pixels, Max 10: a unit is 20 pixels, the thumb snaps to multiples of 20.
    QTest::newRow("place 3") << 200.0 << 11.0 << 10 << 0 << "place" << 3.0 << 3 << 60.0;
    QTest::newRow("place Max at the right end") << 200.0 << 11.0 << 10 << 0 << "place" << 10.0 << 10 << 189.0;
    QTest::newRow("place above Max keeps the number") << 200.0 << 11.0 << 10 << 0 << "place" << 15.0 << 15 << 189.0;
    QTest::newRow("place negative, left of the track") << 200.0 << 11.0 << 10 << 0 << "place" << -2.0 << -2 << -40.0;
    QTest::newRow("place Max at the rounded track width") << 200.5 << 0.0 << 10 << 0 << "place" << 10.0 << 10 << 200.0;
    QTest::newRow("place in single precision")
        << 300.0 << 11.0 << 7 << 0 << "place" << 3.0 << 3 << double(static_cast<float>(3 * (300.0 / 7)));
    QTest::newRow("drag snaps down to a unit") << 200.0 << 11.0 << 10 << 0 << "drag" << 84.0 << 3 << 60.0;
    QTest::newRow("drag past the right end") << 200.0 << 11.0 << 10 << 0 << "drag" << 900.0 << 10 << 189.0;
    QTest::newRow("drag to the left end") << 200.0 << 11.0 << 10 << 0 << "drag" << -50.0 << 0 << 0.0;
    QTest::newRow("drag to Min above 0") << 200.0 << 11.0 << 10 << 3 << "drag" << 30.0 << 3 << 0.0;
    QTest::newRow("drag at Min itself puts the thumb at 0") << 200.0 << 11.0 << 10 << 3 << "drag" << 65.0 << 3 << 0.0;
    QTest::newRow("drag above Min") << 200.0 << 11.0 << 10 << 3 << "drag" << 85.0 << 4 << 80.0;
    // 128 pixels, Max 1024: eight values a pixel, the thumb moves in eighths of a pixel.
    QTest::newRow("several values a pixel") << 128.0 << 11.0 << 1024 << 0 << "drag" << 55.3 << 402 << 50.25;
    QTest::newRow("one pixel further") << 128.0 << 11.0 << 1024 << 0 << "drag" << 56.3 << 410 << 51.25;
    QTest::newRow("click centres the thumb, floored") << 200.0 << 11.0 << 10 << 0 << "click" << 105.0 << 4 << 80.0;
    QTest::newRow("click near the left end") << 200.0 << 11.0 << 10 << 0 << "click" << 4.0 << 0 << 0.0;
    QTest::newRow("click near the left end, Min 2") << 200.0 << 11.0 << 10 << 2 << "click" << 4.0 << 2 << 0.0;
    QTest::newRow("click at the right end") << 200.0 << 11.0 << 10 << 0 << "click" << 199.0 << 9 << 180.0;
    // Max 0 or less never divides: the thumb stays left and a pointer action gives Min.
    QTest::newRow("Max 0, place") << 200.0 << 11.0 << 0 << 0 << "place" << 5.0 << 5 << 0.0;
    QTest::newRow("Max 0, drag") << 200.0 << 11.0 << 0 << 1 << "drag" << 120.0 << 1 << 0.0;
    QTest::newRow("Max -5, click") << 200.0 << 11.0 << -5 << 0 << "click" << 150.0 << 0 << 0.0;
}

void tst_Slider::arithmetic() {
    QFETCH(double, track);
    QFETCH(double, thumb);
    QFETCH(int, max);
    QFETCH(int, min);
    QFETCH(QString, action);
    QFETCH(double, x);
    QFETCH(int, value);
    QFETCH(double, left);

    SliderScale scale;
    scale.setThumbWidth(thumb);
    scale.setMax(max);
    scale.setMin(min);
    scale.update(track);
    double result = 0;
    if (action == QLatin1String("place")) {
        scale.setValue(static_cast<qint32>(x));
        result = scale.ThumbLeftFor(scale.Value());
    } else if (action == QLatin1String("drag")) {
        scale.press(0, 5);
        result = scale.drag(x, track);
    } else {
        result = scale.trackClick(x, track);
    }
    QCOMPARE(scale.Value(), value);
    QCOMPARE(result, left);
    if (max == 10 && track == 200.0)
        QCOMPARE(scale.UnitWidth(), 20.0);
}

void tst_Slider::dragRaisesScrollThenChanged() {
    Fixture f;
    f.slider->setMax(10);
    f.press(5);
    QVERIFY(f.slider->DragSeek);
    f.move(47); // grabbed 5 pixels right of the thumb's left: 42 -> 2 units
    QCOMPARE(f.thumbLeft(), 40);
    f.move(300); // past the right end of the track
    QCOMPARE(f.thumbLeft(), 189);
    f.release(300);
    QVERIFY(!f.slider->DragSeek);
    // A click on the thumb without moving reports the unchanged value.
    f.press(192);
    f.release(192);
    QCOMPARE(f.log, (QStringList{"Scroll 2", "Scroll 10", "Changed 10", "Changed 10"}));
    QCOMPARE(f.slider->Value(), 10);
}

void tst_Slider::trackClickAndDrops() {
    Fixture f;
    f.slider->setMax(10);
    f.press(105);
    QVERIFY(!f.slider->DragSeek); // a press on the track starts nothing
    f.release(105);
    QCOMPARE(f.thumbLeft(), 80);
    f.press(150, Qt::RightButton);
    f.release(150, Qt::RightButton); // the right button does nothing on the track
    QCOMPARE(f.thumbLeft(), 80);

    QMimeData data;
    data.setText(QStringLiteral("subs.srt"));
    for (QWidget* target : {f.slider->SliderBack(), f.slider->Slider()}) {
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
    }
    QCOMPARE(f.log, (QStringList{"Changed 4", "DropData subs.srt", "DropData subs.srt"}));
}

void tst_Slider::rightReleaseEndsTheDrag() {
    Fixture f;
    f.slider->setMax(10);
    f.press(5);
    f.move(47);
    f.press(47, Qt::RightButton);
    f.release(47, Qt::RightButton);
    QVERIFY(!f.slider->DragSeek);
    QCOMPARE(f.log, QStringList{"Scroll 2"});
    f.move(130); // no longer dragging: the thumb stays
    QCOMPARE(f.thumbLeft(), 40);
    f.release(130); // the left release still reports the value of the drag
    QCOMPARE(f.log, (QStringList{"Scroll 2", "Changed 2"}));
}

void tst_Slider::valueSetAboveMaxRaisesNothing() {
    Fixture f;
    f.slider->setMax(10);
    f.slider->setValue(15);
    QCOMPARE(f.slider->Value(), 15);
    QCOMPARE(f.thumbLeft(), 189);
    f.slider->setValue(0);
    QCOMPARE(f.thumbLeft(), 0);
    QVERIFY(f.slider->IsPropertyChanged("Value"));
    // A resize places the thumb for the value anew.
    f.slider->setValue(5);
    f.slider->resize(100, 21);
    QCOMPARE(f.thumbLeft(), 50);
    QCOMPARE(f.slider->SliderBack()->width(), 100);
    QVERIFY(f.log.isEmpty());
}

void tst_Slider::persistedProperties() {
    MySliderCtl fresh;
    PropertyBag defaults;
    fresh.WriteProperties(defaults);
    QCOMPARE(defaults.Names(), (QStringList{"sliderbackcolor", "slidercolor"}));
    QCOMPARE(defaults.ReadProperty("SliderBackColor").toInt(), OleColor::RGB(12, 117, 178));
    QCOMPARE(defaults.ReadProperty("SliderColor").toInt(), OleColor::RGB(172, 171, 155));

    MySliderCtl loaded;
    loaded.ReadProperties(
        PropertyBag(QVariantMap{{"SliderColor", OleColor::RGB(255, 0, 0)}, {"Max", 500}, {"Value", 7}}));
    QCOMPARE(loaded.Max(), 500);
    QCOMPARE(loaded.Min(), 0);
    QCOMPARE(loaded.Value(), 7);
    QCOMPARE(loaded.Slider()->palette().color(QPalette::Window), QColor(255, 0, 0));
    QCOMPARE(loaded.SliderBack()->palette().color(QPalette::Window), QColor(12, 117, 178));
    PropertyBag saved;
    loaded.WriteProperties(saved);
    QCOMPARE(saved.Names(), (QStringList{"sliderbackcolor", "slidercolor", "max", "value"}));
}

QTEST_MAIN(tst_Slider)
#include "tst_slider.moc"
