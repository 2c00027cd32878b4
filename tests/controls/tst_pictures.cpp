/*
 * Exercises the picture helpers and the support classes around them: rescaling and the placeable
 * header in modGDIPlusResize, himetric sizes on Picture, grey and colour palettizing with
 * Palettize, the key-sorted OList, PropertyBag with PersistedProperties, and MenuIcons lookup.
 * Images are built in memory, wrapped in Picture, and checked pixel by pixel or through
 * PaintedBox, the bounding box of pixels that differ from a background. The Rescale helper
 * brackets each resize with StartGDIPlus and StopGDIPlus, and a direct resize before any start is
 * expected to return an empty picture.
 */
#include "controls/MenuIcons.h"
#include "controls/OList.h"
#include "controls/OleColor.h"
#include "controls/Palettize.h"
#include "controls/PropertyBag.h"
#include "controls/modGDIPlusResize.h"

#include <QPainter>
#include <QtEndian>
#include <QtTest>

using OleColor::RGB;

namespace {

QImage Solid(int width, int height, QRgb color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Rescales with the imaging layer started around the call, as every caller does.
Picture Rescale(const Picture& source, int width, int height, qint32 backColor, bool keepAspect) {
    // The token from StartGDIPlus is handed back to StopGDIPlus; the result is taken before the
    // stop and stays usable afterwards.
    const qint32 token = modGDIPlusResize::StartGDIPlus();
    Picture result = modGDIPlusResize::ResizePicture(source, source.type(), width, height, backColor, keepAspect);
    modGDIPlusResize::StopGDIPlus(token);
    return result;
}

// The box of pixels that differ from the background.
QRect PaintedBox(const QImage& image, QRgb background) {
    // A 1 by 1 rect is added for each differing pixel, ignoring alpha; when nothing differs the
    // box stays an invalid empty QRect, which the menu test checks for.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class tst_Pictures : public QObject {
    Q_OBJECT
private slots:
    void aspectKeptPlacement_data();
    void aspectKeptPlacement();
    void stretchedAndBackground();
    void resizeNeedsAStartedLayerAndAKnownKind();
    void placeableHeader();
    void himetricSizes();
    void greyValues_data();
    void greyValues();
    void greyRowsArePaddedToFourBytes_data();
    void greyRowsArePaddedToFourBytes();
    void greyNeedsABitmap();
    void colourReductionRounds();
    void colourReductionLimits();
    void olistOrderAndUpdates();
    void propertyBagDefaultsAndCase();
    void changedMarksClearOnSave();
    void menuPicturesByKey();
};

void tst_Pictures::aspectKeptPlacement_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QRect>("drawn");
    // Worked: 40 by 20 into 30 by 30 with aspect kept scales by 0.75 to 30 by 15, and the spare 15
    // rows give an offset of 7.5, placed at row 8. Likewise 10 by 10 into 21 by 10 leaves 11
    // columns, an offset of 5.5, placed at 6.
    QTest::newRow("wide into square, 7.5 rounds to 8") << QSize(40, 20) << QSize(30, 30) << QRect(0, 8, 30, 15);
    QTest::newRow("tall into square") << QSize(20, 40) << QSize(30, 30) << QRect(8, 0, 15, 30);
    QTest::newRow("equal ratios fill") << QSize(20, 10) << QSize(40, 20) << QRect(0, 0, 40, 20);
    QTest::newRow("half rounds to even") << QSize(10, 10) << QSize(21, 10) << QRect(6, 0, 10, 10); // 5.5 -> 6
}

void tst_Pictures::aspectKeptPlacement() {
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(QRect, drawn);
    const Picture red = Picture::FromImage(Solid(source.width(), source.height(), qRgb(255, 0, 0)));
    const Picture result = Rescale(red, target.width(), target.height(), RGB(255, 255, 255), true);
    QCOMPARE(result.type(), Picture::Bitmap);
    QCOMPARE(result.pixelSize(), target);
    QCOMPARE(PaintedBox(result.image(), qRgb(255, 255, 255)), drawn);
    QCOMPARE(result.image().pixel(drawn.center()), qRgb(255, 0, 0));
}

void tst_Pictures::stretchedAndBackground() {
    // A transparent icon shows the background colour; a bitmap is stretched over all of it.
    QImage icon(10, 10, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    const Picture iconPicture = Picture::FromImage(icon, Picture::Icon);
    const Picture onGrey = Rescale(iconPicture, 7, 7, RGB(240, 240, 240), false);
    QCOMPARE(onGrey.type(), Picture::Bitmap);
    QCOMPARE(onGrey.image().pixel(3, 3), qRgb(240, 240, 240));

    const Picture stretched = Rescale(Picture::FromImage(Solid(40, 20, qRgb(0, 0, 255))), 30, 30, 0, false);
    QCOMPARE(PaintedBox(stretched.image(), qRgb(0, 0, 0)), QRect(0, 0, 30, 30));

    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                           "<rect width='20' height='10' fill='#00ff00'/></svg>";
    // The 20 by 10 vector fitted to 12 wide becomes 12 by 6, centred at row (12 - 6) / 2 = 3.
    const Picture vector = Rescale(Picture::FromSvg(svg), 12, 12, RGB(255, 255, 255), true);
    QCOMPARE(vector.type(), Picture::Bitmap);
    QCOMPARE(PaintedBox(vector.image(), qRgb(255, 255, 255)), QRect(0, 3, 12, 6));
}

void tst_Pictures::resizeNeedsAStartedLayerAndAKnownKind() {
    const Picture bitmap = Picture::FromImage(Solid(4, 4, qRgb(1, 2, 3)));
    // Each of these calls is expected to return an empty result: any resize before StartGDIPlus,
    // kind 5, the Icon kind given for a bitmap, an empty source, and a zero width with aspect
    // kept. Only the last call, with kind 1 and a 2 by 2 target after the start, returns a
    // picture.
    QVERIFY(modGDIPlusResize::ResizePicture(bitmap, 1, 2, 2, 0, false).isNull()); // not started
    const qint32 token = modGDIPlusResize::StartGDIPlus();
    QVERIFY(token != 0);
    QVERIFY(modGDIPlusResize::ResizePicture(bitmap, 5, 2, 2, 0, false).isNull());
    QVERIFY(modGDIPlusResize::ResizePicture(bitmap, Picture::Icon, 2, 2, 0, false).isNull()); // wrong kind
    QVERIFY(modGDIPlusResize::ResizePicture(Picture(), 1, 2, 2, 0, false).isNull());
    QVERIFY(modGDIPlusResize::ResizePicture(bitmap, 1, 0, 2, 0, true).isNull());
    QVERIFY(!modGDIPlusResize::ResizePicture(bitmap, 1, 2, 2, 0, false).isNull());
    modGDIPlusResize::StopGDIPlus(token);
    // The result outlives the stop, and the source is untouched.
    QCOMPARE(bitmap.pixelSize(), QSize(4, 4));
}

void tst_Pictures::placeableHeader() {
    const QByteArray header = modGDIPlusResize::MakePlaceableHeader(300, 112);
    // The expected 22 bytes are a fixed little-endian 32-bit value first, the given width and
    // height at offsets 10 and 12, the value 1440 at offset 14 and six zero bytes at the end;
    // bytes 4 to 9 are not checked.
    QCOMPARE(header.size(), 22);
    const auto* b = reinterpret_cast<const uchar*>(header.constData());
    QCOMPARE(qFromLittleEndian<quint32>(b), 0x9AC6CDD7u);
    QCOMPARE(qFromLittleEndian<qint16>(b + 10), qint16(300));
    QCOMPARE(qFromLittleEndian<qint16>(b + 12), qint16(112));
    QCOMPARE(qFromLittleEndian<quint16>(b + 14), quint16(1440));
    QCOMPARE(header.mid(16, 6), QByteArray(6, '\0'));
}

void tst_Pictures::himetricSizes() {
    const Picture icon = Picture::FromImage(Solid(16, 16, 0));
    // Himetric units are hundredths of a millimetre, 2540 to the inch: 16 × 2540 / 96 = 423.3 is
    // kept as 423, and 423 × 96 / 2540 = 15.99 rounds back to 16.
    QCOMPARE(icon.Width(), 423); // 16 px at 96 dpi
    QCOMPARE(Picture::HimetricToPixels(icon.Width()), 16);
    QCOMPARE(Picture().Width(), 0);
}

void tst_Pictures::greyValues_data() {
    // The rows pin the rule: the grey is the truncated mean of the three components, raised by 20
    // when that mean is from 90 to 235. So (30 + 60 + 180) / 3 = 90 gives 110 and 235 gives 255,
    // while 89 and 236 stay unchanged, and (1 + 1 + 0) / 3 truncates to 0.
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<int>("grey");
    QTest::newRow("black") << qRgb(0, 0, 0) << 0;
    QTest::newRow("mean 90 lightened") << qRgb(30, 60, 180) << 110;
    QTest::newRow("235 lightened") << qRgb(235, 235, 235) << 255;
    QTest::newRow("236 kept") << qRgb(236, 236, 236) << 236;
    QTest::newRow("white") << qRgb(255, 255, 255) << 255;
    QTest::newRow("89 kept") << qRgb(89, 89, 89) << 89;
    QTest::newRow("mean truncates") << qRgb(1, 1, 0) << 0;
}

void tst_Pictures::greyValues() {
    QFETCH(QRgb, source);
    QFETCH(int, grey);
    Palettize palettize;
    const Picture result = palettize.Gray8Picture(Picture::FromImage(Solid(2, 2, source)));
    QVERIFY(!result.isNull());
    const QImage image = result.image();
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.colorCount(), 256);
    QCOMPARE(image.color(100), qRgb(100, 100, 100));
    QCOMPARE(int(image.constScanLine(1)[1]), grey);
}

void tst_Pictures::greyRowsArePaddedToFourBytes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("stride");
    // Rows are padded to a multiple of 4 bytes (3 to 4, 5 to 8), and the padding bytes must be 0
    // even in a white image.
    QTest::newRow("3") << 3 << 4;
    QTest::newRow("4") << 4 << 4;
    QTest::newRow("5") << 5 << 8;
}

void tst_Pictures::greyRowsArePaddedToFourBytes() {
    QFETCH(int, width);
    QFETCH(int, stride);
    Palettize palettize;
    const QImage image = palettize.Gray8Picture(Picture::FromImage(Solid(width, 2, qRgb(255, 255, 255)))).image();
    QCOMPARE(int(image.bytesPerLine()), stride);
    for (int column = width; column < stride; ++column)
        QCOMPARE(int(image.constScanLine(0)[column]), 0);
}

void tst_Pictures::greyNeedsABitmap() {
    Palettize palettize;
    // Only bitmaps are converted: an Icon-kind picture, an empty picture and an SVG picture all
    // give an empty result.
    QVERIFY(palettize.Gray8Picture(Picture::FromImage(Solid(4, 4, 0), Picture::Icon)).isNull());
    QVERIFY(palettize.Gray8Picture(Picture()).isNull());
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
    QVERIFY(palettize.Gray8Picture(Picture::FromSvg(svg)).isNull());
}

void tst_Pictures::colourReductionRounds() {
    // n distinct colours, neither black nor white; round 1 keeps them exactly, round 2 clears the
    // lowest bit of each component (and so merges neighbouring reds).
    auto picture = [](int colours) {
        QImage image(colours, 3, QImage::Format_RGB32);
        for (int x = 0; x < colours; ++x)
            for (int y = 0; y < 3; ++y)
                image.setPixel(x, y, qRgb(x + 10, 101, 51));
        return Picture::FromImage(image);
    };
    Palettize palettize;
    // 30 colours plus black and white fill the 32 entries exactly, so every colour is kept, with
    // black at index 0 and white at index 31.
    const QImage thirty = palettize.Color8Picture(picture(30), 32).image();
    QCOMPARE(thirty.colorCount(), 32);
    QCOMPARE(thirty.color(0), qRgb(0, 0, 0));
    QCOMPARE(thirty.color(31), qRgb(255, 255, 255));
    QCOMPARE(thirty.color(thirty.constScanLine(2)[1]), qRgb(11, 101, 51));

    // 31 colours plus black and white make 33, so a second round runs: column 1's (11, 101, 51)
    // becomes (10, 100, 50) and merges with red 10.
    const QImage thirtyOne = palettize.Color8Picture(picture(31), 32).image();
    QCOMPARE(thirtyOne.color(thirtyOne.constScanLine(2)[1]), qRgb(10, 100, 50)); // round 2: 7 bits each
    QCOMPARE(thirtyOne.color(thirtyOne.colorCount() - 1), qRgb(255, 255, 255));

    // 256 greys: round 10 leaves buckets of bits 7 (red), 7 and 4 (green), 7 (blue); the darkest and
    // lightest keep pure black and white.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        ramp.setPixel(x, 0, qRgb(x, x, x));
    const QImage reduced = palettize.Color8Picture(Picture::FromImage(ramp), 32).image();
    QVERIFY(reduced.colorCount() <= 33);
    QCOMPARE(reduced.color(reduced.constScanLine(0)[0]), qRgb(0, 0, 0));
    QCOMPARE(reduced.color(reduced.constScanLine(0)[255]), qRgb(255, 255, 255));
}

void tst_Pictures::colourReductionLimits() {
    Palettize palettize;
    const Picture source = Picture::FromImage(Solid(4, 4, qRgb(9, 9, 9)));
    // The palette size must lie from 32 to 256; 31 and 257 give an empty picture.
    QVERIFY(palettize.Color8Picture(source, 31).isNull());
    QVERIFY(palettize.Color8Picture(source, 257).isNull());
    QVERIFY(!palettize.Color8Picture(source, 256).isNull());
}

void tst_Pictures::olistOrderAndUpdates() {
    OList list;
    QCOMPARE(list.Last(), -1);
    // Entries are kept sorted by key whatever the insertion order, so keys 5, 1 and 3 sit at
    // indices 2, 0 and 1; a missing key gives index -1 and item 0.
    list.setItem(5, false, 50);
    list.setItem(1, false, 10);
    list.setItem(3, false, 30);
    QCOMPARE(list.Last(), 2);
    QCOMPARE(list.KeyToIndex(1), 0);
    QCOMPARE(list.KeyToIndex(3), 1);
    QCOMPARE(list.KeyToIndex(5), 2);
    QCOMPARE(list.KeyToIndex(4), -1);
    QCOMPARE(list.Item(4), 0);
    // With the second argument false an existing key keeps its value; with true the value is
    // replaced. ItemByIndex past the end returns an invalid QVariant.
    list.setItem(3, false, 9);
    QCOMPARE(list.Item(3), 30);
    list.setItem(3, true, 9);
    QCOMPARE(list.Item(3), 9);
    QVERIFY(!list.ItemByIndex(3).isValid());
    QCOMPARE(list.ItemByIndex(2).toInt(), 50);
    // Keys far apart must not overflow the comparison.
    list.setItem(std::numeric_limits<qint32>::min(), false, 1);
    list.setItem(std::numeric_limits<qint32>::max(), false, 2);
    QCOMPARE(list.KeyToIndex(std::numeric_limits<qint32>::min()), 0);
    QCOMPARE(list.KeyToIndex(std::numeric_limits<qint32>::max()), 4);
    list.Clear();
    QCOMPARE(list.Last(), -1);
    QCOMPARE(list.Item(5), 0);
}

void tst_Pictures::propertyBagDefaultsAndCase() {
    PropertyBag bag;
    // Names are stored in lower case in write order and looked up regardless of case.
    bag.WriteProperty("FontSize", 9, 9);                // equal to its write default: left out
    bag.WriteProperty("Caption", "Start", "");          // written
    bag.WriteProperty("BackColor", RGB(240, 240, 240)); // always written
    bag.WriteProperty("UnderLine", true, false);
    QCOMPARE(bag.Names(), (QStringList{"caption", "backcolor", "underline"}));
    QVERIFY(bag.Contains("CAPTION"));
    QCOMPARE(bag.ReadProperty("caption", "x").toString(), QString("Start"));
    QCOMPARE(bag.ReadProperty("FontSize", 12).toInt(), 12); // read default

    qint16 size = 0;
    // fontsize was never stored, so Read sets the given default 9 and still returns true.
    QVERIFY(bag.Read<qint16>("fontsize", size, 9));
    QCOMPARE(size, qint16(9));
    bool underline = false;
    QVERIFY(bag.Read<bool>("underline", underline, false));
    QVERIFY(underline);

    // A value that cannot be read leaves the field as it was.
    PropertyBag broken(QVariantMap{{"Value", "many"}});
    qint32 value = 7;
    QVERIFY(!broken.Read<qint32>("value", value, 0));
    QCOMPARE(value, 7);

    // Writing the default over a stored value removes it.
    bag.WriteProperty("caption", "", "");
    QVERIFY(!bag.Contains("Caption"));
}

void tst_Pictures::changedMarksClearOnSave() {
    // PropertyChanged marks a name and IsPropertyChanged finds it in any letter case; Save writes
    // the properties into the bag and clears every mark.
    struct Control : PersistedProperties {
        int size = 9;
        void setSize(int s) {
            size = s;
            PropertyChanged("FontSize");
        }
        void ReadProperties(const PropertyBag& bag) override { bag.Read<int>("FontSize", size, 9); }
        void WriteProperties(PropertyBag& bag) const override { bag.WriteProperty("FontSize", size, 9); }
    } control;
    QVERIFY(control.ChangedProperties().isEmpty());
    control.setSize(14);
    QVERIFY(control.IsPropertyChanged("fontsize"));
    PropertyBag bag;
    control.Save(bag);
    QVERIFY(control.ChangedProperties().isEmpty());
    QCOMPARE(bag.ReadProperty("FONTSIZE").toInt(), 14);
}

void tst_Pictures::menuPicturesByKey() {
    // Menus pick pictures by these exact keys (letter case included); each must have a picture at both sizes.
    QCOMPARE(MenuIcons::Keys().size(), 43);
    for (const QString& key : MenuIcons::Keys() + QStringList{"play", "pause", "forward", "backward"}) {
        const QIcon icon = MenuIcons::Icon(key);
        QVERIFY2(!icon.isNull(), qPrintable(key));
        QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
        QVERIFY2(PaintedBox(icon.pixmap(16, 16).toImage(), 0).isValid(), qPrintable(key));
    }
    // Lookup is exact: an empty, capitalised, path-like or unknown key gives a null icon.
    for (const char* key : {"", "Undo", "../MENU/undo", "translation"})
        QVERIFY2(MenuIcons::Icon(key).isNull(), qPrintable(key));
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
