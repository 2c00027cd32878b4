#include "controls/ListCMD.h"

#include <QSignalSpy>
#include <QtTest>

using OleColor::RGB;

namespace {

QRgb Rgb(qint32 oleColor) {
    return OleColor::ToQColor(oleColor).rgb() & 0xFFFFFF;
}

QImage Icon() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    return image;
}

struct Fixture {
    QWidget window;
    ListCMD* row;
    Fixture() {
        window.resize(300, 100);
        row = new ListCMD(&window);
        row->ReadProperties(PropertyBag(QVariantMap{{"Caption", "English basics"}, {"Border", true}}));
        row->setGeometry(0, 0, 200, 40);
        window.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "window not exposed");
    }
    QImage image() { return row->grab().toImage(); }
    QRgb fill() { return image().pixel(100, 3) & 0xFFFFFF; }
    QRgb outline() { return image().pixel(0, 20) & 0xFFFFFF; }
    // The first pixel of the caption's colour band, or 0 when no pixel is near that colour.
    bool captionIn(qint32 colour) {
        const QImage im = image();
        const QRgb want = Rgb(colour);
        for (int x = 0; x < im.width(); ++x)
            for (int y = 0; y < im.height(); ++y) {
                const QRgb p = im.pixel(x, y);
                if (qAbs(qRed(p) - qRed(want)) < 40 && qAbs(qGreen(p) - qGreen(want)) < 40 &&
                    qAbs(qBlue(p) - qBlue(want)) < 40 && (p & 0xFFFFFF) != fill())
                    return true;
            }
        return false;
    }
};

} // namespace

class tst_ListRow : public QObject {
    Q_OBJECT
private slots:
    void readDefaults();
    void writeDefaults();
    void looks();
    void hostDrivenHover();
    void mouseRules();
    void layout();
    void onlyEnabledRepaints();
};

void tst_ListRow::readDefaults() {
    ListCMD row;
    row.ReadProperties(PropertyBag());
    QCOMPARE(row.Value2Str(), -1);
    QCOMPARE(row.BackColor(), RGB(212, 212, 212)); // the second read wins
    QVERIFY(row.Centered());
    QCOMPARE(row.FontSize(), qint16(12));
    QCOMPARE(row.CheckedColor(), RGB(0, 0, 255));
    QCOMPARE(row.CheckedFontColor(), RGB(255, 255, 255));
    QVERIFY(row.Enabled());

    ListCMD stored;
    stored.ReadProperties(PropertyBag(
        QVariantMap{{"backcolor", RGB(1, 2, 3)}, {"UnderLine", true}, {"value2str", 7}, {"Enabled", false}}));
    QCOMPARE(stored.BackColor(), RGB(1, 2, 3));
    QVERIFY(stored.underline());
    QCOMPARE(stored.Value2Str(), 7);
    QVERIFY(!stored.Enabled());
    QVERIFY(stored.isEnabled()); // loading changes only the field

    // A value of the wrong type is skipped; reading goes on.
    ListCMD broken;
    broken.ReadProperties(PropertyBag(QVariantMap{{"FontSize", "large"}, {"Caption", "Verbs"}}));
    QCOMPARE(broken.FontSize(), qint16(12));
    QCOMPARE(broken.Caption(), QString("Verbs"));
}

void tst_ListRow::writeDefaults() {
    ListCMD row;
    PropertyBag bag;
    row.WriteProperties(bag);
    QVERIFY(bag.isEmpty());
    row.setValueStr("42");
    row.setUnderline(true);
    QVERIFY(!row.IsPropertyChanged("ValueStr")); // payload: no change mark
    QVERIFY(row.IsPropertyChanged("UnderLine"));
    row.WriteProperties(bag);
    QCOMPARE(bag.Names(), (QStringList{"valuestr", "underline"}));
}

void tst_ListRow::looks() {
    Fixture f;
    ListCMD& row = *f.row;
    // Plain.
    QCOMPARE(f.fill(), Rgb(RGB(212, 212, 212)));
    QCOMPARE(f.outline(), Rgb(ListCMD::LineColor));
    QVERIFY(f.captionIn(RGB(0, 0, 0)));
    QCOMPARE(f.image().pixel(100, 39) & 0xFFFFFF, Rgb(ListCMD::LineColor)); // separator

    row.DrawLarge();
    QCOMPARE(f.fill(), Rgb(ListCMD::HoverFillColor));
    QVERIFY(f.captionIn(ListCMD::HoverFontColor));
    QCOMPARE(f.outline(), Rgb(ListCMD::LineColor));

    // Checked wins over hover and has no outline.
    row.Checked = true;
    row.redraw();
    QCOMPARE(f.fill(), Rgb(row.CheckedColor()));
    QVERIFY(f.captionIn(row.CheckedFontColor()));
    QCOMPARE(f.outline(), Rgb(row.CheckedColor()));

    // Pressed has no look of its own.
    row.Checked = false;
    row.DrawSmall();
    QCOMPARE(f.fill(), Rgb(row.BackColor()));

    // System colours are the palette's: the button face, black text.
    row.setCheckedColor(qint32(0x8000000F));
    row.setCheckedFontColor(0);
    row.Checked = true;
    row.redraw();
    QCOMPARE(f.fill(), QApplication::palette().color(QPalette::Button).rgb() & 0xFFFFFF);
    QVERIFY(f.captionIn(0));
}

void tst_ListRow::hostDrivenHover() {
    Fixture f;
    ListCMD& row = *f.row;
    QSignalSpy enters(&row, &ListCMD::MouseEnter);
    row.setDisableHoverEffect(true);
    QTest::mouseMove(&row, QPoint(50, 10));
    QVERIFY(row.ButtonState() != 1);
    QCOMPARE(enters.size(), 0);
    row.WhenMouseEnter(); // the host still can
    QCOMPARE(row.ButtonState(), 1);
    QCOMPARE(enters.size(), 1);
    row.WhenMouseEnter();
    QCOMPARE(enters.size(), 1);
    row.WhenMouseLeave();
    QCOMPARE(row.ButtonState(), 0);
    QCOMPARE(f.fill(), Rgb(row.BackColor()));

    row.setDisableHoverEffect(false);
    QTest::mouseMove(&row, QPoint(60, 10));
    QCOMPARE(row.ButtonState(), 1);
    QCOMPARE(enters.size(), 2);
}

void tst_ListRow::mouseRules() {
    Fixture f;
    ListCMD& row = *f.row;
    QSignalSpy downs(&row, &ListCMD::MouseDown);
    QSignalSpy ups(&row, &ListCMD::MouseUp);
    QSignalSpy doubles(&row, &ListCMD::DblClick);

    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(50, 10));
    QCOMPARE(row.ButtonState(), 2);
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(50, 10));
    QCOMPARE(ups.size(), 1);
    QCOMPARE(row.ButtonState(), 2); // stays pressed until a state call

    // Middle button: MouseDown with its code, no pressed state, no MouseUp.
    row.DrawNormal();
    QTest::mouseClick(&row, Qt::MiddleButton, {}, QPoint(50, 10));
    QCOMPARE(downs.last().at(0).value<qint16>(), qint16(4));
    QCOMPARE(row.ButtonState(), 0);
    QCOMPARE(ups.size(), 1);

    // A state call between press and release: no MouseUp.
    QTest::mousePress(&row, Qt::RightButton, {}, QPoint(50, 10));
    row.DrawNormal();
    QTest::mouseRelease(&row, Qt::RightButton, {}, QPoint(50, 10));
    QCOMPARE(ups.size(), 1);

    QTest::mouseDClick(&row, Qt::LeftButton, {}, QPoint(50, 10));
    QCOMPARE(doubles.size(), 1);

    row.setEnabled(false);
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(50, 10));
    QCOMPARE(downs.size(), 3);
}

void tst_ListRow::layout() {
    Fixture f;
    ListCMD& row = *f.row; // 200 x 40 px = 3000 x 600 twips
    row.setPictureNormal(Picture::FromImage(Icon()));
    row.setCentered(false);
    row.redraw();
    QCOMPARE(row.picX(), 0.0);
    QCOMPARE(row.textX(), 55.0 + 240);
    // The highlight starts right of the icon and its gap.
    row.DrawLarge();
    const QImage image = f.image();
    QCOMPARE(image.pixel(qRound(295 / 15.0) + 1, 2) & 0xFFFFFF, Rgb(ListCMD::HoverFillColor));
    QCOMPARE(image.pixel(17, 2) & 0xFFFFFF, Rgb(row.BackColor()));

    // Right to left with a caption too wide: moved to start after the icon.
    row.setCaption("A caption much wider than the whole row can hold at all");
    row.setPictureAlign(2);
    row.redraw();
    QCOMPARE(row.textX(), 55.0 + 240);
    QCOMPARE(row.picX(), 3000.0 - 240 - 55);

    // Centred with an icon: the caption after the icon; the icon stays where it was.
    row.setCaption("Short");
    row.setPictureAlign(0);
    row.setCentered(true);
    row.redraw();
    QCOMPARE(row.picX(), 3000.0 - 240 - 55);
    QVERIFY(row.textX() >= 55 + 240);
}

void tst_ListRow::onlyEnabledRepaints() {
    Fixture f;
    ListCMD& row = *f.row;
    row.setBackColor(RGB(255, 255, 255));
    QCOMPARE(f.fill(), Rgb(RGB(212, 212, 212))); // nothing until redraw
    row.DrawLarge();
    row.setEnabled(false); // a change repaints in the normal state
    QCOMPARE(row.ButtonState(), 0);
    QCOMPARE(f.fill(), Rgb(RGB(255, 255, 255)));
    QVERIFY(!row.isEnabled());
}

QTEST_MAIN(tst_ListRow)
#include "tst_listrow.moc"
