/*
 * Tests NewCMD, a skinned button, through its static face-number table, pixels grabbed from a
 * shown instance, property bags and its flash timer slot. The pixel tests build a Fixture, change
 * the type, state or enabled flag, then sample the grabbed image with a tolerant colour match, so
 * each check reads the face painted after that change. FaceResourceId needs no widget: it maps a
 * type, a state and an enabled flag to a face number, with 0 meaning no face.
 */
#include "controls/NewCMD.h"

#include <QtTest>

using OleColor::RGB;

namespace {

// A black square on white: shows white on the skin.
QImage BlackOnWhite() {
    // The black square covers pixels 4 to 11 on both axes, so an offset of 8 from the image corner
    // lands inside it and an offset of 1 lands on white.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 4; x < 12; ++x)
        for (int y = 4; y < 12; ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// Only red, green and blue are compared, each within the tolerance, and alpha is ignored; (105,
// 176, 60) passes against (107, 174, 58) at the default 3.
bool Near(QRgb a, QRgb b, int tolerance = 3) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct Fixture {
    QWidget window;
    NewCMD* button;
    Fixture() {
        window.resize(300, 120);
        button = new NewCMD(&window);
        button->setGeometry(10, 10, 150, 56);
        window.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "window not exposed");
    }
    QRgb centre() { return button->grab().toImage().pixel(30, 20); }
};

} // namespace

class tst_NewCmd : public QObject {
    Q_OBJECT
private slots:
    void faceNumbers_data();
    void faceNumbers();
    void facesPaintTheSkin();
    void unknownTypePaintsNoFace();
    void iconIsMergedIntoTheFace();
    void disabledKeepsItsIcon();
    void persistence();
    void flashNeedsABorder();
};

// Each listed type owns three consecutive numbers for normal, hover and pressed, and from type 6
// on the count continues past 104 and 105, which appear only as disabled faces: type 7 starts at
// 106 + 3 = 109, type 9 at 106 + 9 = 115. Types 10 and -1 get 0 in every column.
void tst_NewCmd::faceNumbers_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("hover");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("disabled");
    QTest::newRow("0 green on white") << 0 << 86 << 87 << 88 << 105;
    QTest::newRow("2 blue on white") << 2 << 92 << 93 << 94 << 105;
    QTest::newRow("3 green on window") << 3 << 95 << 96 << 97 << 104;
    QTest::newRow("5 blue on window") << 5 << 101 << 102 << 103 << 104;
    QTest::newRow("6 skips 104 and 105") << 6 << 106 << 107 << 108 << 105;
    QTest::newRow("7") << 7 << 109 << 110 << 111 << 104;
    QTest::newRow("9 last") << 9 << 115 << 116 << 117 << 104;
    QTest::newRow("10 has none") << 10 << 0 << 0 << 0 << 0;
    QTest::newRow("-1 has none") << -1 << 0 << 0 << 0 << 0;
}

void tst_NewCmd::faceNumbers() {
    QFETCH(int, type);
    QFETCH(int, normal);
    QFETCH(int, hover);
    QFETCH(int, pressed);
    QFETCH(int, disabled);
    // While enabled, states 0, 1 and 2 pick the three columns and state -1 gives 0; when disabled,
    // every state, -1 included, gives the one disabled number.
    QCOMPARE(NewCMD::FaceResourceId(type, 0, true), normal);
    QCOMPARE(NewCMD::FaceResourceId(type, 1, true), hover);
    QCOMPARE(NewCMD::FaceResourceId(type, 2, true), pressed);
    QCOMPARE(NewCMD::FaceResourceId(type, -1, true), 0);
    for (int state : {-1, 0, 1, 2})
        QCOMPARE(NewCMD::FaceResourceId(type, state, false), disabled);
}

void tst_NewCmd::facesPaintTheSkin() {
    Fixture f;
    NewCMD& b = *f.button;
    b.setButtonType(3);
    QVERIFY(Near(f.centre(), qRgb(107, 174, 58)));
    b.DrawLarge();
    QVERIFY(Near(f.centre(), qRgb(127, 191, 69)));
    b.DrawSmall();
    QVERIFY(Near(f.centre(), qRgb(102, 169, 56)));
    b.setEnabled(false);
    QVERIFY(Near(f.centre(), qRgb(223, 223, 223)));
    // The corners show the host's background: the window colour for type 3, white for type 0.
    QVERIFY(Near(b.grab().toImage().pixel(0, 0), qRgb(240, 240, 240), 6));
    b.setEnabled(true);
    b.setButtonType(0);
    QVERIFY(Near(b.grab().toImage().pixel(0, 0), qRgb(255, 255, 255), 6));

    // With the Android look off the stored state still picks the face.
    b.setAndroidButton(false);
    b.DrawLarge();
    QVERIFY(Near(f.centre(), qRgb(127, 191, 69)));
}

void tst_NewCmd::unknownTypePaintsNoFace() {
    Fixture f;
    // Type 10 has no face, so the back-border colour shows through; both sides are masked to 24
    // bits so that alpha is ignored.
    f.button->setBackBorderColor(RGB(12, 34, 56));
    f.button->setButtonType(10);
    QCOMPARE(f.centre() & 0xFFFFFF, qRgb(12, 34, 56) & 0xFFFFFF);
}

void tst_NewCmd::iconIsMergedIntoTheFace() {
    Fixture f;
    NewCMD& b = *f.button;
    b.setButtonType(3);
    b.setCentered(false); // icon at 55 twips: pixel 4 (rounded from 3.67)
    b.setPictureNormal(Picture::FromImage(BlackOnWhite()));
    const QImage image = b.grab().toImage();
    // Dividing the picture position by 15 converts twips to grab pixels; +8 then lands inside the
    // black square and +1 on its white margin.
    const int x = qRound(b.PictureLeft() / 15);
    const int y = qRound(b.PictureTop() / 15);
    QCOMPARE(image.pixel(x + 8, y + 8) & 0xFFFFFF, 0xFFFFFFu);    // black glyph turns white
    QVERIFY(Near(image.pixel(x + 1, y + 1), qRgb(107, 174, 58))); // white ground leaves the face
    QVERIFY(b.PictureDisabled().isNull());                        // no grey copy
    QCOMPARE(b.PressedPicture().pixelSize(), QSize(13, 13));
}

void tst_NewCmd::disabledKeepsItsIcon() {
    Fixture f;
    NewCMD& b = *f.button;
    b.setButtonType(0);
    b.setCentered(false);
    b.setPictureNormal(Picture::FromImage(BlackOnWhite()));
    b.setCaption("OK");
    b.setEnabled(false);
    const QImage image = b.grab().toImage();
    const int x = qRound(b.PictureLeft() / 15);
    const int y = qRound(b.PictureTop() / 15);
    QCOMPARE(image.pixel(x + 8, y + 8) & 0xFFFFFF, 0xFFFFFFu);
    // The caption is drawn in the disabled grey.
    bool grey = false;
    // The search runs from the caption's left edge to the button's right edge at 150, over all 56
    // rows, and stops at the first pixel within 10 of grey 120.
    for (int px = qRound(b.CaptionLeft() / 15.0); px < 150 && !grey; ++px)
        for (int py = 0; py < 56 && !grey; ++py)
            grey = Near(image.pixel(px, py), qRgb(120, 120, 120), 10);
    QVERIFY(grey);
}

void tst_NewCmd::persistence() {
    NewCMD b;
    b.setPictureNormal(Picture::FromImage(BlackOnWhite()));
    b.setPictureDisabled(Picture::FromImage(BlackOnWhite()));
    PropertyBag bag;
    b.WriteProperties(bag);
    // The bag matches names regardless of letter case. The disabled picture was set but is not
    // written.
    QVERIFY(bag.Contains("ButtonType")); // written also when 0
    QCOMPARE(bag.ReadProperty("buttontype").toInt(), 0);
    QVERIFY(bag.Contains("PictureNormal"));
    QVERIFY(!bag.Contains("PictureDisabled"));

    NewCMD loaded;
    loaded.ReadProperties(
        PropertyBag(QVariantMap{{"buttontype", 7}, {"PictureDisabled", QVariant::fromValue(b.PictureNormal())}}));
    QCOMPARE(loaded.ButtonType(), 7);
    QVERIFY(loaded.PictureDisabled().isNull());
}

void tst_NewCmd::flashNeedsABorder() {
    NewCMD b;
    b.setFlash(true);
    // The timer slot is invoked by name through the meta-object, so it must remain a slot or
    // invokable; with only flashing switched on, the timer is expected to stay stopped.
    QMetaObject::invokeMethod(&b, "FlashTimer_Timer");
    QVERIFY(!b.FlashTimer().isActive());
}

QTEST_MAIN(tst_NewCmd)
#include "tst_newcmd.moc"
