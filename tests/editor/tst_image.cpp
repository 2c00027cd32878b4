/*
 * Tests cImage in three ways: creating a blank picture at a given bit count, reporting the byte
 * width of its scan lines, and copying a QImage in through CopyStdPicture, including the bit count
 * that call reports back. Each `_data` slot fills a table of rows. QTest then runs the slot of the
 * same name once per row, and that slot fetches the row's columns with QFETCH. Expected pictures
 * are compared only after conversion to RGB32, so a row passes when the colours match, whatever
 * the pixel format.
 */
#include "editor/cImage.h"

#include <QtTest>

namespace {

// The picture as colours, for comparing pictures of any format.
QImage Colours(const QImage& image) {
    // Indexed, mono, 16-bit and 24-bit pictures that show the same colours become equal after this
    // conversion.
    return image.convertToFormat(QImage::Format_RGB32);
}

// The expected image in a row is often this same QImage, so any rounding the format applies to the
// fill colour (RGB16, for one) is present on both sides of the comparison.
QImage Filled(QImage::Format format, QRgb colour, int width = 3, int height = 2) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

} // namespace

class tst_Image : public QObject {
    Q_OBJECT
private slots:
    void create_data();
    void create();
    void bytesPerScanLine_data();
    void bytesPerScanLine();
    void copyKeepsOwnColourTables();
    void copyStdPicture_data();
    void copyStdPicture();
};

// The format is stored as an int and compared as an int. Format_Invalid marks a row where Create
// must return false.
void tst_Image::create_data() {
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");       // QImage::Format, Invalid when refused
    QTest::addColumn<QList<int>>("greys"); // every grey level of the colour table
    QList<int> all256;
    for (int i = 0; i < 256; ++i)
        all256.append(i);
    QTest::newRow("1 bit") << 1 << QSize(9, 3) << int(QImage::Format_Mono) << QList<int>{0, 255};
    // The 16 greys step by 17, so index 15 is 15 x 17 = 255. A 4-bit picture is held as Indexed8,
    // with only these 16 table entries.
    QTest::newRow("4 bits") << 4 << QSize(5, 2) << int(QImage::Format_Indexed8)
                            << QList<int>{0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255};
    QTest::newRow("8 bits") << 8 << QSize(4, 4) << int(QImage::Format_Indexed8) << all256;
    QTest::newRow("24 bits") << 24 << QSize(7, 5) << int(QImage::Format_RGB888) << QList<int>{};
    for (const int refused : {0, 2, 16, 32})
        QTest::addRow("%d bits refused", refused)
            << refused << QSize(4, 4) << int(QImage::Format_Invalid) << QList<int>{};
    QTest::newRow("no width") << 24 << QSize(0, 4) << int(QImage::Format_Invalid) << QList<int>{};
    QTest::newRow("negative height") << 8 << QSize(4, -1) << int(QImage::Format_Invalid) << QList<int>{};
    // At 3 bytes a pixel, 40000 x 40000 would need 4.8e9 bytes, and Create is expected to refuse
    // it.
    QTest::newRow("too large") << 24 << QSize(40000, 40000) << int(QImage::Format_Invalid) << QList<int>{};
}

void tst_Image::create() {
    QFETCH(int, bitCount);
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(QList<int>, greys);
    // A new cImage has no picture and a width of 0.
    cImage image;
    QVERIFY(image.hDC().isNull());
    QCOMPARE(image.Width(), 0);
    // A picture must exist before the row's Create call, so that a refused call can be seen
    // releasing it: the null check in the refused branch depends on this.
    QVERIFY(image.Create(2, 2, 24)); // a picture held before is released either way
    const bool made = image.Create(size.width(), size.height(), qint16(bitCount));
    QCOMPARE(made, format != QImage::Format_Invalid);
    if (!made) {
        QVERIFY(image.hDC().isNull());
        return;
    }
    const QImage& picture = image.hDC();
    QCOMPARE(int(picture.format()), format);
    QCOMPARE(picture.size(), size);
    QCOMPARE(image.Width(), size.width());
    QCOMPARE(image.Height(), size.height());
    QCOMPARE(picture.colorCount(), int(greys.size()));
    for (int i = 0; i < greys.size(); ++i)
        QCOMPARE(picture.color(i), qRgb(greys[i], greys[i], greys[i]));
    // Only the last pixel of each row is read. For the 1-bit row, 9 wide, that pixel sits in the
    // second byte of its row.
    for (int y = 0; y < size.height(); ++y)
        QCOMPARE(Colours(picture).pixel(size.width() - 1, y), qRgb(0, 0, 0)); // every pixel 0: black
}

// Rows are padded to a multiple of 4 bytes. For example, 24 bits x 5 = 15 bytes becomes 16, 4 bits
// x 9 = 36 bits, or 4.5 bytes, becomes 8, and 1 bit x 33 needs 5 bytes, which becomes 8.
void tst_Image::bytesPerScanLine_data() {
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bytes");
    QTest::newRow("24 bits, 5 wide") << 24 << 5 << 16;
    QTest::newRow("24 bits, 4 wide") << 24 << 4 << 12;
    QTest::newRow("24 bits, 1 wide") << 24 << 1 << 4;
    QTest::newRow("8 bits, 5 wide") << 8 << 5 << 8;
    QTest::newRow("8 bits, 8 wide") << 8 << 8 << 8;
    QTest::newRow("4 bits, 8 wide") << 4 << 8 << 4;
    QTest::newRow("4 bits, 9 wide") << 4 << 9 << 8;
    QTest::newRow("1 bit, 32 wide") << 1 << 32 << 4;
    QTest::newRow("1 bit, 33 wide") << 1 << 33 << 8;
    QTest::newRow("1 bit, 1 wide") << 1 << 1 << 4;
}

void tst_Image::bytesPerScanLine() {
    QFETCH(int, bitCount);
    QFETCH(int, width);
    QFETCH(int, bytes);
    cImage image;
    // With no picture created, the scan-line width is 0.
    QCOMPARE(image.BytesPerScanLine(), 0);
    QVERIFY(image.Create(width, 3, qint16(bitCount)));
    QCOMPARE(image.BytesPerScanLine(), bytes);
    // BytesPerScanLine reports the packed 4-bit width, so at 8 wide it returns 4, while the
    // Indexed8 picture has 8 bytes a line.
    if (bitCount != 4) // a 4-bit picture is held a byte a pixel
        QCOMPARE(int(image.hDC().bytesPerLine()), bytes);
}

void tst_Image::copyKeepsOwnColourTables() {
    // 8 bits: its own three colours, the rest of the table grey, the pixels' indexes kept.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 128, 0)});
    // Every index becomes 2 (green), and then one pixel is set to index 0 (red). The copy must
    // keep the indexes, not just the colours.
    indexed.fill(2);
    indexed.setPixel(1, 1, 0);
    cImage image;
    qint16 bits = 0;
    QVERIFY(image.CopyStdPicture(indexed, bits));
    // Passing 0 in bits lets CopyStdPicture choose the bit count from the picture and write it
    // back.
    QCOMPARE(bits, qint16(8));
    QCOMPARE(image.hDC().format(), QImage::Format_Indexed8);
    QCOMPARE(image.hDC().colorCount(), 256);
    QCOMPARE(image.hDC().color(1), qRgb(0, 0, 255));
    QCOMPARE(image.hDC().color(3), qRgb(3, 3, 3));
    QCOMPARE(image.hDC().pixelIndex(0, 0), 2);
    QCOMPARE(image.hDC().pixelIndex(1, 1), 0);

    // 1 bit: its two colours.
    QImage mono(33, 2, QImage::Format_MonoLSB);
    mono.setColorTable({qRgb(10, 20, 30), qRgb(200, 210, 220)});
    mono.fill(0);
    mono.setPixel(32, 1, 1);
    bits = 0;
    QVERIFY(image.CopyStdPicture(mono, bits));
    QCOMPARE(bits, qint16(1));
    QCOMPARE(image.hDC().format(), QImage::Format_Mono);
    QCOMPARE(image.BytesPerScanLine(), 8);
    QCOMPARE(Colours(image.hDC()).pixel(32, 1), qRgb(200, 210, 220));
    QCOMPARE(Colours(image.hDC()).pixel(31, 1), qRgb(10, 20, 30));

    // Given bit count 8, the colours are matched to the grey table instead.
    bits = 8;
    QVERIFY(image.CopyStdPicture(indexed, bits));
    QCOMPARE(image.hDC().color(0), qRgb(0, 0, 0));
    // 85 is 255 / 3, the g that minimises (255 − g)² + g² + g².
    QCOMPARE(image.hDC().pixelIndex(1, 1), 85); // the grey nearest to red
}

// With bitsIn 0, CopyStdPicture chooses the count. A bitsOut of 0 means the copy is expected to
// fail.
void tst_Image::copyStdPicture_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("bitsIn");
    QTest::addColumn<int>("bitsOut"); // 0: refused
    QTest::addColumn<QImage>("expected");

    const QImage rgb = Filled(QImage::Format_RGB888, qRgb(12, 200, 99));
    QTest::newRow("24 bits") << rgb << 0 << 24 << rgb;
    const QImage rgb16 = Filled(QImage::Format_RGB16, qRgb(255, 128, 64));
    QTest::newRow("16 bits become 24") << rgb16 << 0 << 24 << rgb16;
    const QImage opaque = Filled(QImage::Format_RGB32, qRgb(1, 2, 3));
    QTest::newRow("32 bits opaque") << opaque << 0 << 24 << opaque;

    // 32 bits with alpha: laid over white, alpha dropped, with bit count 0 and with 24.
    QImage alpha(3, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(255, 0, 0, 255));
    alpha.setPixel(1, 0, qRgba(255, 0, 0, 128));
    alpha.setPixel(2, 0, qRgba(0, 0, 0, 0));
    QImage overWhite(3, 1, QImage::Format_RGB32);
    overWhite.setPixel(0, 0, qRgb(255, 0, 0));
    overWhite.setPixel(1, 0, qRgb(255, 127, 127));
    overWhite.setPixel(2, 0, qRgb(255, 255, 255));
    QTest::newRow("32 bits with alpha") << alpha << 0 << 24 << overWhite;
    QTest::newRow("32 bits with alpha, asked for 24") << alpha << 24 << 24 << overWhite;
    QTest::newRow("64 bits") << alpha.convertToFormat(QImage::Format_RGBA64) << 0 << 24 << overWhite;

    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    QTest::newRow("8 bits asked for 24") << indexed << 24 << 24 << indexed;
    QImage grey(2, 1, QImage::Format_RGB32);
    grey.setPixel(0, 0, qRgb(40, 40, 40));
    grey.setPixel(1, 0, qRgb(250, 250, 250));
    QTest::newRow("24 bits asked for 8: nearest grey") << grey << 8 << 8 << grey;
    QImage greys4(2, 1, QImage::Format_RGB32);
    greys4.setPixel(0, 0, qRgb(34, 34, 34));
    greys4.setPixel(1, 0, qRgb(255, 255, 255));
    // Among the 4-bit greys (steps of 17), 40 lies 6 from 34 and 11 from 51, so it becomes 34. 250
    // lies 5 from 255, so it becomes 255.
    QTest::newRow("24 bits asked for 4") << grey << 4 << 4 << greys4;
    QImage greys1(2, 1, QImage::Format_RGB32);
    greys1.setPixel(0, 0, qRgb(0, 0, 0));
    greys1.setPixel(1, 0, qRgb(255, 255, 255));
    // With two levels, 40 goes to black and 250 goes to white.
    QTest::newRow("24 bits asked for 1") << grey << 1 << 1 << greys1;
    QTest::newRow("grey 8 bits") << grey.convertToFormat(QImage::Format_Grayscale8) << 0 << 8 << grey;

    // A bit count of 32 is refused even for a good picture, and so is a null picture.
    QTest::newRow("asked for 32: refused") << rgb << 32 << 0 << QImage();
    QTest::newRow("no picture") << QImage() << 0 << 0 << QImage();
}

void tst_Image::copyStdPicture() {
    QFETCH(QImage, picture);
    QFETCH(int, bitsIn);
    QFETCH(int, bitsOut);
    QFETCH(QImage, expected);
    cImage image;
    qint16 bits = qint16(bitsIn);
    const bool copied = image.CopyStdPicture(picture, bits);
    // A refused copy must leave the cImage with no picture.
    QCOMPARE(copied, bitsOut != 0);
    if (!copied) {
        QVERIFY(image.hDC().isNull());
        return;
    }
    QCOMPARE(int(bits), bitsOut);
    QCOMPARE(image.Width(), picture.width());
    QCOMPARE(image.Height(), picture.height());
    // A 4-bit result is held as Indexed8, so every count other than 24 and 1 has depth 8.
    QCOMPARE(image.hDC().depth(), bitsOut == 24 ? 24 : bitsOut == 1 ? 1 : 8);
    QCOMPARE(Colours(image.hDC()), Colours(expected));
}

QTEST_MAIN(tst_Image)
#include "tst_image.moc"
