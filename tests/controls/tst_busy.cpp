/*
 * Checks an animated frame control: the mode read from a property bag picks a run of resource
 * frames, a square size and a timer interval. Each timer tick paints the next frame of the run,
 * wrapping at the end, while PlayAction and StopAction start and stop the timer without resetting
 * the position. Shows compares the control's top-left corner with a resource frame, Tick calls the
 * timer slot by name so frames advance without waiting, and Fixture builds one shown control per
 * mode.
 */
#include "controls/MyGifCtl.h"
#include "controls/Picture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Whether the control's top-left corner shows the given frame.
bool Shows(QWidget& widget, int frame) {
    // Both images are converted to RGB32 so a format difference cannot break equality, and the
    // grab is cropped to the frame's size. The null check stops a missing resource from matching
    // an empty crop.
    const QImage want = Picture::FromResource(frame).image().convertToFormat(QImage::Format_RGB32);
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(want.rect());
    return !want.isNull() && shown == want;
}

void Tick(MyGifCtl& gif) {
    // Invoked by name in the same thread, so the slot runs before Tick returns.
    QMetaObject::invokeMethod(&gif, "Timer1_Timer");
}

struct Fixture {
    QWidget window;
    MyGifCtl* gif;
    // The control is a child of the window, which deletes it. Its properties are read before the
    // window is shown, and QVERIFY2 here returns only from the constructor.
    explicit Fixture(int mode) {
        window.resize(200, 200);
        gif = new MyGifCtl(&window);
        gif->ReadProperties(PropertyBag(QVariantMap{{"Mode", mode}}));
        window.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "window not exposed");
    }
};

} // namespace

class tst_Busy : public QObject {
    Q_OBJECT
private slots:
    void nothingUntilLoaded();
    void frameSets_data();
    void frameSets();
    void sequenceLoops();
    void stopAndPlayResume();
    void playsOnItsTimer();
    void modeWriteResizesOnly();
    void savedSizeIsOverridden();
    void clickEitherWay();
};

void tst_Busy::nothingUntilLoaded() {
    MyGifCtl gif;
    // Before any properties are read, the frame counters are zero and the timer is off.
    QCOMPARE(gif.FirstFrame(), qint16(0));
    QCOMPARE(gif.FrameCount(), qint16(0));
    QCOMPARE(gif.NextFrame(), qint16(0));
    QVERIFY(!gif.Timer1().isActive());
    gif.ReadProperties(PropertyBag());
    QCOMPARE(gif.Mode(), 1); // read default
    PropertyBag bag;
    gif.WriteProperties(bag);
    QVERIFY(bag.isEmpty()); // 1 is also the write default
}

void tst_Busy::frameSets_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("pixels");
    // Mode 1 uses frames 49..60, mode 3 uses 61..68 and mode 4 uses 69..72, at the given interval
    // in ms and size in pixels.
    QTest::newRow("ring") << 1 << 49 << 12 << 100 << 32;
    QTest::newRow("arrows") << 3 << 61 << 8 << 90 << 64;
    QTest::newRow("face") << 4 << 69 << 4 << 100 << 64;
}

void tst_Busy::frameSets() {
    QFETCH(int, mode);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, interval);
    QFETCH(int, pixels);
    Fixture f(mode);
    QCOMPARE(int(f.gif->FirstFrame()), first);
    QCOMPARE(int(f.gif->FrameCount()), count);
    QCOMPARE(f.gif->Timer1().interval(), interval);
    QVERIFY(!f.gif->Timer1().isActive());
    QCOMPARE(f.gif->size(), QSize(pixels, pixels));
    QVERIFY(Shows(*f.gif, first)); // loading paints the first frame
    for (int id = first; id < first + count; ++id)
        QCOMPARE(Picture::FromResource(id).pixelSize(), QSize(pixels, pixels));
}

void tst_Busy::sequenceLoops() {
    Fixture f(1);
    MyGifCtl& gif = *f.gif;
    // The first tick paints the frame already shown; then one frame per tick, looping.
    QList<int> painted;
    for (int tick = 0; tick < 14; ++tick) {
        Tick(gif);
        for (int id = 49; id <= 60; ++id)
            if (Shows(gif, id))
                painted.append(id);
    }
    // 14 ticks: 49 is repainted once, then 50..60, then the run wraps to 49 and 50, leaving 51
    // next.
    QCOMPARE(painted, (QList<int>{49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 49, 50}));
    QCOMPARE(gif.NextFrame(), qint16(51));
}

void tst_Busy::stopAndPlayResume() {
    Fixture f(1);
    MyGifCtl& gif = *f.gif;
    gif.PlayAction();
    QVERIFY(gif.Timer1().isActive());
    // Seven ticks end on 55. Stop keeps 55 on screen, and the next tick after Play shows 56, not
    // 49.
    for (int tick = 0; tick < 7; ++tick)
        Tick(gif); // 49 .. 55
    gif.StopAction();
    QVERIFY(!gif.Timer1().isActive());
    QVERIFY(Shows(gif, 55));
    gif.PlayAction();
    Tick(gif);
    QVERIFY(Shows(gif, 56));
}

void tst_Busy::playsOnItsTimer() {
    Fixture f(4);
    MyGifCtl& gif = *f.gif;
    gif.PlayAction();
    // 69 is painted again first, then 70 one interval later.
    QTRY_VERIFY_WITH_TIMEOUT(Shows(gif, 70), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(Shows(gif, 72), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(Shows(gif, 69), 60000);
    gif.StopAction();
}

void tst_Busy::modeWriteResizesOnly() {
    Fixture f(1);
    MyGifCtl& gif = *f.gif;
    // Changing the mode is recorded and resizes to 64 px, but the run stays at 49..60. Two ticks
    // repaint 49 and then show 50. Point (50, 50) lies outside the 32 px frame and shows the
    // background, compared with the alpha masked off.
    gif.setMode(3);
    QVERIFY(gif.IsPropertyChanged("Mode"));
    QCOMPARE(gif.size(), QSize(64, 64));
    QCOMPARE(gif.FirstFrame(), qint16(49)); // the frame set stays as loaded
    QVERIFY(Shows(gif, 49));
    Tick(gif);
    Tick(gif);
    QVERIFY(Shows(gif, 50));
    QCOMPARE(gif.grab().toImage().pixel(50, 50) & 0xFFFFFF, qRgb(240, 240, 240) & 0xFFFFFF);
}

void tst_Busy::savedSizeIsOverridden() {
    Fixture f(1);
    // For mode 1 the 64 px geometry must be forced back to 32 px.
    f.gif->setGeometry(10, 10, 64, 64); // 960 x 960 twips
    QCOMPARE(f.gif->size(), QSize(32, 32));
}

void tst_Busy::clickEitherWay() {
    Fixture f(1);
    QSignalSpy clicks(f.gif, &MyGifCtl::Click);
    // Click must be raised both while stopped and while playing.
    QTest::mouseClick(f.gif, Qt::LeftButton, {}, QPoint(5, 5));
    f.gif->PlayAction();
    QTest::mouseClick(f.gif, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.size(), 2);
}

QTEST_MAIN(tst_Busy)
#include "tst_busy.moc"
