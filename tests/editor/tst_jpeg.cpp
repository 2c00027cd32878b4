/*
 * Tests the JPEG encoder. Quality sets cJpeg's quantisation tables and the float divisors derived
 * from them. Other tests cover the segments, scans and dummy blocks of written files,
 * JpegHuffman's table building and checks, JpegOutput's byte stuffing and padding, and the error
 * numbers SaveFile returns or throws. Pictures follow the path cImage::CopyStdPicture, then
 * cJpeg::SampleHDC, then SaveFile. The written bytes are taken apart with the jpegfile helpers, or
 * decoded by QImage and measured by PSNR against Qt's own JPEG writer. Every saved file gets a new
 * numbered name in one temporary folder that all tests share.
 */
#include "editor/JpegHuffman.h"
#include "editor/JpegOutput.h"
#include "editor/NewFile.h"
#include "editor/cImage.h"
#include "editor/cJpeg.h"
#include "store/RunTimeError.h"
#include "tests/editor/JpegFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <unistd.h>

using Sampling = QList<int>; // H1, V1, H2, V2, H3, V3
Q_DECLARE_METATYPE(Sampling)

namespace {

// Red rises across the picture, green down it and blue along the diagonal, each from 0 to 255. The
// std::max(1, ...) keeps a 1-pixel side from dividing by zero: at 1 x 1 every channel is 0.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                                (x + y) * 255 / std::max(1, width + height - 2)));
    return image;
}

// The fixed seed gives the same pixels on every run. bounded(256) gives each channel a value from
// 0 to 255.
QImage Noise(int width, int height, quint32 seed = 7) {
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    return image;
}

// White with two lines of text, small black and larger bold red, giving sharp edges for the
// encoder.
QImage Text(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Sans"), 9));
    painter.drawText(QRect(4, 4, width - 8, height / 2), Qt::TextWordWrap,
                     QStringLiteral("The quick brown fox jumps over the lazy dog. 0123456789"));
    painter.setPen(QColor(200, 30, 30));
    painter.setFont(QFont(QStringLiteral("Serif"), 14, QFont::Bold));
    painter.drawText(QRect(4, height / 2, width - 8, height / 2), Qt::AlignLeft, QStringLiteral("Flash cards"));
    return image;
}

// Black and white pixels in turn: every 8 x 8 block ends in its highest-frequency coefficient.
QImage Checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// Takes the mean of the squared differences over all three channels of every pixel, then computes
// 10 log10(255² / MSE). For example, an MSE of 6.5 gives about 40.0 dB. Identical pictures give 99
// rather than infinity. The loop walks a's size, so both pictures must be at least that large.
double Psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Qt's own writer at the same quality, used as the reference for comparePsnr.
QByteArray QtJpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns true only when the call throws a RunTimeError with the given number. The description is
// stored even when the number differs. No exception gives false. Exceptions of other types pass
// through to the caller.
bool Throws(qint32 number, const std::function<void()>& call, QString* description = nullptr) {
    try {
        call();
    } catch (const RunTimeError& e) {
        if (description)
            *description = e.description();
        return e.number() == number;
    }
    return false;
}

QList<quint8> Markers(const jpegfile::File& file) {
    QList<quint8> markers;
    for (const jpegfile::Segment& s : file.segments)
        markers.append(s.marker);
    return markers;
}

} // namespace

class tst_Jpeg : public QObject {
    Q_OBJECT
private slots:
    void quantisationTables_data();
    void quantisationTables();
    void divisorsFollowNaturalPositions();
    void segments_data();
    void segments();
    void mcuLayout_data();
    void mcuLayout();
    void huffmanTablesCoverEverySymbol_data();
    void huffmanTablesCoverEverySymbol();
    void optimalTableFoldsLongCodes();
    void badHuffmanTables_data();
    void badHuffmanTables();
    void bitWriterStuffsAndPads();
    void decodesAsWellAsQt_data();
    void decodesAsWellAsQt();
    void oddSizes_data();
    void oddSizes();
    void samplingFactors_data();
    void samplingFactors();
    void invalidSampling_data();
    void invalidSampling();
    void saveFileRefusals();
    void sampleRefusesBadInput_data();
    void sampleRefusesBadInput();
    void unwritableFolders();

private:
    // m_files only grows, so every call names a file that no earlier call in the run has used.
    QString newPath() { return m_dir.path() + QStringLiteral("/p%1.jpg").arg(++m_files); }
    // Encodes the picture as the pasted-picture route does; the file's bytes, empty on failure.
    QByteArray encode(const QImage& picture, int quality, const Sampling& sampling = {2, 2, 1, 1, 1, 1});
    // Decoded by QImage: the picture's size, and at most 1 dB below Qt's own writer.
    void comparePsnr(const QImage& picture, int quality);

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

// If any step fails, an empty array is returned, and the caller's parse or decode checks then
// fail. A RunTimeError from SaveFile is logged with its number before the empty array is returned.
QByteArray tst_Jpeg::encode(const QImage& picture, int quality, const Sampling& sampling) {
    cImage image;
    qint16 bits = 0;
    if (!image.CopyStdPicture(picture, bits))
        return {};
    cJpeg jpeg;
    jpeg.setQuality(quality);
    jpeg.SetSamplingFrequencies(sampling[0], sampling[1], sampling[2], sampling[3], sampling[4], sampling[5]);
    if (jpeg.SampleHDC(image.hDC(), image.Width(), image.Height(), 0, 0) != 0)
        return {};
    const QString path = newPath();
    try {
        if (jpeg.SaveFile(path) != 0)
            return {};
    } catch (const RunTimeError& e) {
        qWarning("SaveFile: error %d %s", e.number(), qPrintable(e.description()));
        return {};
    }
    return ReadAll(path);
}

// An empty qualities list keeps the default of 75. The rows with 0, 101 and −3 show that an
// out-of-range quality leaves whatever quality was last in place, whether the default or 50.
void tst_Jpeg::quantisationTables_data() {
    QTest::addColumn<QList<int>>("qualities"); // set in turn
    QTest::addColumn<QList<int>>("luminance"); // the first eight in zig-zag order
    QTest::addColumn<int>("firstChrominance");
    const QList<int> at75{8, 6, 6, 8, 6, 6, 8, 8}; // 8.5 -> 8 and 7.5 -> 8: halves to even
    QTest::newRow("100: all 1") << QList<int>{100} << QList<int>(8, 1) << 1;
    QTest::newRow("1: all 255") << QList<int>{1} << QList<int>(8, 255) << 255;
    QTest::newRow("75, the default") << QList<int>{} << at75 << 9;
    QTest::newRow("50: odd values go up") << QList<int>{50} << QList<int>{16, 12, 12, 14, 12, 10, 16, 14} << 18;
    QTest::newRow("30: scale 167") << QList<int>{30} << QList<int>{27, 19, 21, 24, 21, 17, 27, 24} << 29;
    QTest::newRow("0 and 101 ignored") << QList<int>{0, 101, -3} << at75 << 9;
    QTest::newRow("ignored after 50") << QList<int>{50, 0, 101} << QList<int>{16, 12, 12, 14, 12, 10, 16, 14} << 18;
}

void tst_Jpeg::quantisationTables() {
    QFETCH(QList<int>, qualities);
    QFETCH(QList<int>, luminance);
    QFETCH(int, firstChrominance);
    cJpeg jpeg;
    for (const int q : qualities)
        jpeg.setQuality(q);
    // Whatever was set, the quality read back stays within 1 to 100.
    QVERIFY(jpeg.Quality() >= 1 && jpeg.Quality() <= 100);
    QList<int> first;
    for (int i = 0; i < 8; ++i)
        first.append(jpeg.QuantizationTable(0).values[i]);
    QCOMPARE(first, luminance);
    QCOMPARE(int(jpeg.QuantizationTable(1).values[0]), firstChrominance);
    // At the two extreme qualities, every one of the 64 entries in both tables must be that single
    // value.
    if (luminance == QList<int>(8, 1) || luminance == QList<int>(8, 255))
        for (int slot = 0; slot < 2; ++slot)
            for (const quint16 v : jpeg.QuantizationTable(slot).values)
                QCOMPARE(int(v), luminance[0]);

    // The file carries the tables the picture was sampled with, even when the quality changed since.
    QVERIFY(jpeg.SampleHDC(Gradient(16, 16), 16, 16, 0, 0) == 0);
    // The tables are copied before setQuality, because setQuality replaces them.
    const cJpeg::QuantTable sampled[2] = {jpeg.QuantizationTable(0), jpeg.QuantizationTable(1)};
    // Switch to a quality certain to differ from the current one.
    jpeg.setQuality(jpeg.Quality() == 100 ? 50 : 100);
    const QString path = newPath();
    QCOMPARE(jpeg.SaveFile(path), 0);
    const jpegfile::File file = jpegfile::Parse(ReadAll(path));
    int slot = 0;
    // 0xDB is DQT. Its first byte is 0 for table 0 and 1 for table 1, which also means 8-bit
    // values. The 64 bytes after it must equal values in the same order.
    for (const jpegfile::Segment& s : file.segments)
        if (s.marker == 0xDB) {
            QCOMPARE(int(quint8(s.body[0])), slot);
            for (int i = 0; i < 64; ++i)
                QCOMPARE(int(quint8(s.body[1 + i])), int(sampled[slot].values[i]));
            ++slot;
        }
    QCOMPARE(slot, 2);
}

// Each divisor is the product of two factors, one for each axis, divided by the table value at the
// same index. At quality 100 every value is 1, so d[0] is 0.353553² = 0.125. At 75, luminance
// value 5 is 6 and chrominance value 0 is 9, which gives the two divisions below.
void tst_Jpeg::divisorsFollowNaturalPositions() {
    cJpeg jpeg;
    jpeg.setQuality(100);
    const auto& d = jpeg.QuantizationTable(0).divisors;
    QCOMPARE(d[0], float(0.125));                                 // s(0) s(0)
    QCOMPARE(d[1], float(0.353553390593273 * 0.25489778955208));  // (0, 1)
    QCOMPARE(d[2], float(0.25489778955208 * 0.353553390593273));  // (1, 0)
    QCOMPARE(d[3], float(0.270598050073098 * 0.353553390593273)); // (2, 0)
    QCOMPARE(d[63], float(1.28145772387074 * 1.28145772387074));  // (7, 7)
    jpeg.setQuality(75);
    QCOMPARE(jpeg.QuantizationTable(0).divisors[5], float(0.353553390593273 * 0.270598050073098 / 6)); // (0, 2)
    QCOMPARE(jpeg.QuantizationTable(1).divisors[0], float(0.125 / 9));
}

void tst_Jpeg::segments_data() {
    QTest::addColumn<bool>("grey");
    QTest::newRow("three components") << false;
    QTest::newRow("grey") << true;
}

void tst_Jpeg::segments() {
    QFETCH(bool, grey);
    cJpeg jpeg;
    if (grey)
        jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    QCOMPARE(jpeg.SampleHDC(Noise(40, 24), 40, 24, 0, 0), 0);
    const QString path = newPath(), again = newPath();
    QCOMPARE(jpeg.SaveFile(path), 0);
    QCOMPARE(jpeg.SaveFile(again), 0); // fresh tables, same file
    const QByteArray bytes = ReadAll(path);
    // A second save from the same sampling must not be affected by anything the first save left
    // behind.
    QCOMPARE(ReadAll(again), bytes);
    const jpegfile::File file = jpegfile::Parse(bytes);
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));

    // SOI, APP0, COM, one DQT per table, SOF0, one DC and one AC DHT per table, a single SOS, then
    // EOI. A grey file has one DQT and two DHTs, and a colour file has two and four.
    const QList<quint8> expected =
        grey ? QList<quint8>{0xD8, 0xE0, 0xFE, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA, 0xD9}
             : QList<quint8>{0xD8, 0xE0, 0xFE, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9};
    QCOMPARE(Markers(file), expected);
    // SOI, then a 16-byte APP0 segment whose bytes are the same for every picture.
    QCOMPARE(bytes.left(20), QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000"));

    const QByteArray comment = file.segments[2].body;
    // The COM marker sits at bytes 20 and 21, after SOI (2 bytes) and APP0 (2 + 16 bytes), and its
    // length is at 22 and 23. The length counts its own two bytes, hence the + 2.
    QCOMPARE(quint16((quint8(bytes[22]) << 8) | quint8(bytes[23])), quint16(comment.size() + 2));
    QCOMPARE(comment.count("\r\n"), 2);
    for (const char c : comment)
        QVERIFY(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F));

    const int dqt = grey ? 1 : 2;
    for (int i = 0; i < dqt; ++i) {
        // Each body is one identifier byte plus 64 one-byte values.
        QCOMPARE(file.segments[3 + i].body.size(), 65); // length 67
        QCOMPARE(int(file.segments[3 + i].body[0]), i);
    }
    const QByteArray sof = file.segments[3 + dqt].body;
    // Precision 8, Y 24, X 40, then each component's identifier, H x 16 + V and table.
    QCOMPARE(sof, QByteArray::fromHex(grey ? "080018002801011100" : "080018002803012200021101031101"));
    // In each class byte, the high nibble is 0 for DC and 1 for AC, and the low nibble is the
    // table. They are expected in the order DC0, AC0, DC1, AC1.
    QList<int> dhtClasses;
    for (const jpegfile::Segment& s : file.segments)
        if (s.marker == 0xC4)
            dhtClasses.append(quint8(s.body[0]));
    const QList<int> classes = grey ? QList<int>{0x00, 0x10} : QList<int>{0x00, 0x10, 0x01, 0x11};
    QCOMPARE(dhtClasses, classes);
    // The SOS header gives the component count, then each identifier with its DC/AC table pair (Y
    // 00, chroma 11), then 00 3F 00.
    QCOMPARE(file.segments[file.segments.size() - 2].body,
             grey ? QByteArray::fromHex("010100003F00") : QByteArray::fromHex("03010002110311003F00"));
}

// With 2 x 2 Y sampling, an MCU covers 16 x 16 pixels with four Y blocks and one each of Cb and
// Cr. Y blocks outside the picture are dummies. At 20 x 20 there are 2 x 2 = 4 MCUs holding 16 Y
// blocks, of which 3 x 3 = 9 are real and 7 are dummies. At 40 x 9 there are 3 MCUs holding 12 Y
// blocks, of which 5 x 2 = 10 are real.
void tst_Jpeg::mcuLayout_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mcus");
    QTest::addColumn<int>("realY");
    QTest::addColumn<int>("dummyY");
    QTest::addColumn<int>("chromaBlocks"); // each of Cb and Cr, no dummies
    QTest::newRow("20 x 20: 2 x 2 MCUs, Y 3 x 3") << QSize(20, 20) << 4 << 9 << 7 << 4;
    QTest::newRow("8 x 8: one MCU, three dummy Y") << QSize(8, 8) << 1 << 1 << 3 << 1;
    QTest::newRow("16 x 16: none") << QSize(16, 16) << 1 << 4 << 0 << 1;
    QTest::newRow("40 x 9: lower row dummy") << QSize(40, 9) << 3 << 10 << 2 << 3;
}

void tst_Jpeg::mcuLayout() {
    QFETCH(QSize, size);
    QFETCH(int, mcus);
    QFETCH(int, realY);
    QFETCH(int, dummyY);
    QFETCH(int, chromaBlocks);
    const jpegfile::File file = jpegfile::Parse(encode(Noise(size.width(), size.height()), 90));
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    const jpegfile::Scan scan = jpegfile::DecodeScan(file, 0);
    QVERIFY2(scan.error.isEmpty(), qPrintable(scan.error));
    // Six blocks per MCU: four Y, one Cb, one Cr.
    QCOMPARE(int(scan.blocks.size()), mcus * 6);
    int counts[3][2] = {};
    for (size_t i = 0; i < scan.blocks.size(); ++i) {
        const jpegfile::Block& b = scan.blocks[i];
        QCOMPARE(b.component, i % 6 < 4 ? 0 : int(i % 6) - 3); // four Y, then Cb, then Cr
        ++counts[b.component][b.dummy];
        if (b.dummy) { // DC difference 0 and an end-of-block at once
            QCOMPARE(b.dcDiff, 0);
            QVERIFY(b.endsWithEob);
            QCOMPARE(b.coefficients, 0);
        } else {
            QVERIFY(b.coefficients > 0); // noise: every stored block has detail
        }
    }
    QCOMPARE(counts[0][0], realY);
    QCOMPARE(counts[0][1], dummyY);
    for (const int c : {1, 2}) {
        // Every chroma block is real: each MCU's single chroma block always covers some pixel.
        QCOMPARE(counts[c][0], chromaBlocks);
        QCOMPARE(counts[c][1], 0);
    }
}

void tst_Jpeg::huffmanTablesCoverEverySymbol_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("quality");
    QTest::addColumn<Sampling>("sampling");
    const Sampling standard{2, 2, 1, 1, 1, 1};
    QTest::newRow("noise at 75") << Noise(64, 48) << 75 << standard;
    QTest::newRow("gradient at 100") << Gradient(100, 70) << 100 << standard;
    QTest::newRow("text at 100") << Text(120, 60) << 100 << standard;
    QTest::newRow("grey noise at 100") << Noise(33, 17) << 100 << Sampling{1, 1, 0, 0, 0, 0};
    QTest::newRow("flat at 1") << Gradient(1, 1) << 1 << standard;
    // No stored Y block ends in zeros, but the dummy blocks write end-of-blocks.
    QTest::newRow("checkerboard 8 x 8 at 100") << Checkerboard(8, 8) << 100 << standard;
    QTest::newRow("checkerboard 24 x 24 at 100") << Checkerboard(24, 24) << 100 << standard;
    // Cb is sampled 4 x 4 while Y is 1 x 1, so the largest component is not Y.
    QTest::newRow("checkerboard 4 x 4 sampling") << Checkerboard(40, 40) << 100 << Sampling{1, 1, 4, 4, 1, 1};
}

void tst_Jpeg::huffmanTablesCoverEverySymbol() {
    QFETCH(QImage, picture);
    QFETCH(int, quality);
    QFETCH(Sampling, sampling);
    const QByteArray bytes = encode(picture, quality, sampling);
    const jpegfile::File file = jpegfile::Parse(bytes);
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    // Keys below 16 have class 0, so tables 0x00 and 0x01 are checked as DC tables and 0x10 and
    // 0x11 as AC tables.
    for (const auto& [key, table] : file.tables) {
        const QString problem = jpegfile::CheckTable(table.bits, table.huffval, key < 16);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("table %1: %2").arg(key, 0, 16).arg(problem)));
    }
    int scans = 0;
    for (const jpegfile::Segment& s : file.segments)
        scans += s.marker == 0xDA;
    for (int i = 0; i < scans; ++i) {
        const jpegfile::Scan scan = jpegfile::DecodeScan(file, i);
        QVERIFY2(scan.error.isEmpty(), qPrintable(scan.error));
        // The unused bits of the last byte of each scan must be 1s.
        QVERIFY(scan.paddingOnes);
        // Optimal tables hold only symbols that are written.
        for (const int tableKey : {0x00, 0x01, 0x10, 0x11}) {
            // With several scans, one scan need not use every symbol of a shared table. The count
            // of distinct symbols written is therefore matched to the table's size only in
            // single-scan files.
            if (!scan.symbolsUsed.count(tableKey) || scans > 1)
                continue;
            QCOMPARE(int(scan.symbolsUsed.at(tableKey).size()), int(file.tables.at(tableKey).huffval.size()));
        }
    }
    if (QByteArray(QTest::currentDataTag()).startsWith("checkerboard 8")) {
        const jpegfile::Scan scan = jpegfile::DecodeScan(file, 0);
        for (const jpegfile::Block& b : scan.blocks)
            if (b.component == 0)
                QCOMPARE(b.endsWithEob, b.dummy); // the fixture shows the case: only dummies end early
        // AC table 0 must hold the zero symbol, the end-of-block that only the dummy blocks write
        // here.
        QVERIFY(file.tables.at(0x10).huffval.contains('\0'));
    }
    const QImage decoded = QImage::fromData(bytes, "JPEG");
    QCOMPARE(decoded.size(), picture.size());
}

void tst_Jpeg::optimalTableFoldsLongCodes() {
    // Fibonacci counts give the merging codes far longer than 16 bits.
    std::array<qint64, 257> counts{};
    qint64 a = 1, b = 1;
    // Symbol 0 gets a count of 1 and symbol 29 gets 832040, the 30th Fibonacci number.
    for (int symbol = 0; symbol < 30; ++symbol) {
        counts[symbol] = a;
        const qint64 next = a + b;
        a = b;
        b = next;
    }
    JpegHuffman::Table table;
    JpegHuffman::BuildTable(counts, table);
    JpegHuffman::MakeCodes(table, false);
    // CheckTable on the resulting bits and huffval must find nothing wrong.
    QVERIFY(jpegfile::CheckTable(
                QByteArray(reinterpret_cast<const char*>(table.bits.data()), 16),
                QByteArray(reinterpret_cast<const char*>(table.huffval.data()), qsizetype(table.huffval.size())), false)
                .isEmpty());
    QCOMPARE(int(table.huffval.size()), 30);
    for (int symbol = 0; symbol < 30; ++symbol)
        QVERIFY(table.size[symbol] >= 1 && table.size[symbol] <= 16);
    QVERIFY(table.size[0] >= 15); // the rarest symbols were folded to the longest codes
    QVERIFY(table.size[29] <= 2); // the most frequent keeps a short code

    // A single symbol gets the one-bit code 0; the reserved symbol keeps the all-1s word free.
    std::array<qint64, 257> one{};
    one[5] = 1000;
    JpegHuffman::BuildTable(one, table);
    JpegHuffman::MakeCodes(table, true);
    // One code of length 1, and no other length is used.
    QCOMPARE(int(table.bits[0]), 1);
    QCOMPARE(table.size[5], quint8(1));
    QCOMPARE(table.code[5], quint16(0));
}

void tst_Jpeg::badHuffmanTables_data() {
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<QByteArray>("huffval");
    QTest::addColumn<bool>("dc");
    QTest::addColumn<bool>("bad");
    // Each bits entry is the number of codes of lengths 1 to 16. The lengths not given are 0.
    const auto bitsOf = [](std::initializer_list<int> counts) {
        QByteArray bits(16, '\0');
        int i = 0;
        for (const int n : counts)
            bits[i++] = char(n);
        return bits;
    };
    QTest::newRow("fine") << bitsOf({1, 1}) << QByteArray("\x00\x01", 2) << true << false;
    // Symbol 12 is refused in a DC table but accepted in an AC table.
    QTest::newRow("DC symbol 12") << bitsOf({1, 1}) << QByteArray("\x00\x0C", 2) << true << true;
    QTest::newRow("AC symbol 12") << bitsOf({1, 1}) << QByteArray("\x00\x0C", 2) << false << false;
    QTest::newRow("symbol twice") << bitsOf({1, 1}) << QByteArray("\x03\x03", 2) << false << true;
    // Two codes of length 1 are 0 and 1, and 1 is all ones. With {1, 2}, the codes are 0, 10 and
    // 11, and 11 is all ones.
    QTest::newRow("all-1s code") << bitsOf({2}) << QByteArray("\x01\x02", 2) << false << true;
    QTest::newRow("all-1s at length 2") << bitsOf({1, 2}) << QByteArray("\x01\x02\x03", 3) << false << true;
    QTest::newRow("no symbol") << bitsOf({}) << QByteArray() << false << true;
    // 255 codes of length 9 and 2 of length 10 make 257 symbols.
    QByteArray many = bitsOf({0, 0, 0, 0, 0, 0, 0, 0, 255, 2});
    QTest::newRow("257 symbols") << many << QByteArray(257, '\x01') << false << true;
}

void tst_Jpeg::badHuffmanTables() {
    QFETCH(QByteArray, bits);
    QFETCH(QByteArray, huffval);
    QFETCH(bool, dc);
    QFETCH(bool, bad);
    JpegHuffman::Table table;
    for (int i = 0; i < 16; ++i)
        table.bits[i] = quint8(bits[i]);
    table.huffval.assign(huffval.begin(), huffval.end());
    QString description;
    const bool threw = Throws(
        1, [&] { JpegHuffman::MakeCodes(table, dc); }, &description);
    QCOMPARE(threw, bad);
    if (bad)
        QCOMPARE(description, QStringLiteral("Bad Huffman Table"));
}

void tst_Jpeg::bitWriterStuffsAndPads() {
    // A written FF byte is followed by a 00, and flushBits fills the last part-byte with 1s.
    JpegOutput out(16);
    out.putBits(0xFF, 8); // FF 00
    out.putBits(0x1, 1);  // 1 + 1111111 padding: FF 00 again
    out.flushBits();
    out.putBits(0x0, 2); // 00 + 111111: 3F
    out.flushBits();
    out.putBits(0xABC, 12); // AB, then C + 1111: CF
    out.flushBits();
    out.flushBits(); // nothing pending: nothing written
    QCOMPARE(out.take(), QByteArray::fromHex("FF00FF003FABCF"));

    // The buffer's end is checked byte by byte.
    JpegOutput small(3);
    small.putWord(0xFFD8);
    // The capacity is 3: the word uses 2 bytes and FF takes the third, so the stuffed 00 overflows
    // and throws error 9.
    QVERIFY(Throws(9, [&] { // FF fits, its stuffed 0 does not
        small.putBits(0xFF, 8);
        small.flushBits();
    }));
    JpegOutput tiny(1);
    tiny.putByte(1);
    QVERIFY(Throws(9, [&] { tiny.putByte(2); }));
}

void tst_Jpeg::decodesAsWellAsQt_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("quality");
    for (const char* kind : {"gradient", "noise", "text", "testsrc"})
        for (const int quality : {100, 75})
            QTest::addRow("%s at %d", kind, quality) << QString::fromLatin1(kind) << quality;
}

void tst_Jpeg::decodesAsWellAsQt() {
    QFETCH(QString, kind);
    QFETCH(int, quality);
    QImage picture;
    if (kind == QLatin1String("gradient")) {
        picture = Gradient(256, 192);
    } else if (kind == QLatin1String("noise")) {
        picture = Noise(128, 96);
    } else if (kind == QLatin1String("text")) {
        picture = Text(240, 80);
    } else {
        // The testsrc frame is made once by ffmpeg and reused by later rows. Without ffmpeg,
        // waitForFinished fails and so do these rows.
        const QString frame = m_dir.path() + QStringLiteral("/testsrc.png");
        if (!QFile::exists(frame)) {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=1"),
                          QStringLiteral("-frames:v"), QStringLiteral("1"), frame});
            QVERIFY(ffmpeg.waitForFinished(60000));
            QCOMPARE(ffmpeg.exitCode(), 0);
        }
        picture = QImage(frame);
        QCOMPARE(picture.size(), QSize(320, 240));
    }
    comparePsnr(picture, quality);
}

void tst_Jpeg::comparePsnr(const QImage& picture, int quality) {
    const QImage ours = QImage::fromData(encode(picture, quality), "JPEG");
    const QImage theirs = QImage::fromData(QtJpeg(picture, quality), "JPEG");
    QCOMPARE(ours.size(), picture.size());
    QCOMPARE(theirs.size(), picture.size());
    const double ourPsnr = Psnr(picture, ours), theirPsnr = Psnr(picture, theirs);
    qInfo("%s: %.2f dB, Qt's writer %.2f dB", QTest::currentDataTag(), ourPsnr, theirPsnr);
    // Our PSNR may be at most 1 dB below Qt's.
    QVERIFY2(ourPsnr >= theirPsnr - 1.0, qPrintable(QStringLiteral("%1 dB against %2 dB").arg(ourPsnr).arg(theirPsnr)));
}

// Sizes that are not whole MCUs. 8193 = 512 x 16 + 1, so the last MCU column holds one pixel
// column. 1001 = 62 x 16 + 9. At 1 x 1, three of the four Y blocks are dummies.
void tst_Jpeg::oddSizes_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 x 1") << QSize(1, 1);
    QTest::newRow("7 x 9") << QSize(7, 9);
    QTest::newRow("8193 x 3") << QSize(8193, 3);
    QTest::newRow("3 x 1001") << QSize(3, 1001);
}

void tst_Jpeg::oddSizes() {
    QFETCH(QSize, size);
    const QImage picture = Gradient(size.width(), size.height());
    const QByteArray bytes = encode(picture, 100);
    const jpegfile::File file = jpegfile::Parse(bytes);
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    QVERIFY2(jpegfile::DecodeScan(file, 0).error.isEmpty(), qPrintable(jpegfile::DecodeScan(file, 0).error));
    comparePsnr(picture, 100);
}

// The rows show a scan holding at most ten blocks per MCU. At 4 x 2, 8 + 1 + 1 fits. At 3 x 3, 9 +
// 1 fits and Cr moves to a second scan. At 4 x 4, Y's 16 blocks go alone. In the grey row the zero
// chroma factors leave one component.
void tst_Jpeg::samplingFactors_data() {
    QTest::addColumn<Sampling>("sampling");
    QTest::addColumn<QList<QList<int>>>("scans"); // component identifiers of each scan
    QTest::newRow("1 1 1") << Sampling{1, 1, 1, 1, 1, 1} << QList<QList<int>>{{1, 2, 3}};
    QTest::newRow("2x1") << Sampling{2, 1, 1, 1, 1, 1} << QList<QList<int>>{{1, 2, 3}};
    QTest::newRow("1x2") << Sampling{1, 2, 1, 1, 1, 1} << QList<QList<int>>{{1, 2, 3}};
    QTest::newRow("4x2: ten blocks") << Sampling{4, 2, 1, 1, 1, 1} << QList<QList<int>>{{1, 2, 3}};
    QTest::newRow("3x3: Cr alone") << Sampling{3, 3, 1, 1, 1, 1} << QList<QList<int>>{{1, 2}, {3}};
    QTest::newRow("4x4: Y alone") << Sampling{4, 4, 1, 1, 1, 1} << QList<QList<int>>{{1}, {2, 3}};
    QTest::newRow("Cb larger") << Sampling{1, 1, 2, 2, 1, 1} << QList<QList<int>>{{1, 2, 3}};
    QTest::newRow("4x4 each: three scans") << Sampling{4, 4, 4, 4, 4, 4} << QList<QList<int>>{{1}, {2}, {3}};
    QTest::newRow("grey") << Sampling{3, 2, 0, 0, 0, 0} << QList<QList<int>>{{1}};
}

void tst_Jpeg::samplingFactors() {
    QFETCH(Sampling, sampling);
    QFETCH(QList<QList<int>>, scans);
    const QImage picture = Gradient(37, 29);
    const QByteArray bytes = encode(picture, 100, sampling);
    const jpegfile::File file = jpegfile::Parse(bytes);
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    QList<QList<int>> found;
    for (const jpegfile::Segment& s : file.segments)
        if (s.marker == 0xDA) {
            QList<int> ids;
            // The first byte is the component count, then two bytes per component, of which the
            // first is its identifier.
            for (int i = 0; i < quint8(s.body[0]); ++i)
                ids.append(quint8(s.body[1 + 2 * i]));
            found.append(ids);
        }
    QCOMPARE(found, scans);
    for (int i = 0; i < found.size(); ++i) {
        const jpegfile::Scan scan = jpegfile::DecodeScan(file, i);
        QVERIFY2(scan.error.isEmpty(), qPrintable(scan.error));
        QVERIFY(scan.paddingOnes);
    }
    const QImage decoded = QImage::fromData(bytes, "JPEG");
    QCOMPARE(decoded.size(), picture.size());
    // The grey output is measured against the 0.299, 0.587, 0.114 weighted luminance, with a 45 dB
    // bar. Colour output has a 30 dB bar.
    if (sampling[2] == 0) {
        QVERIFY(decoded.isGrayscale());
        QImage grey(picture.size(), QImage::Format_RGB888);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                const int v = qRound(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
                grey.setPixel(x, y, qRgb(v, v, v));
            }
        QVERIFY(Psnr(grey, decoded) > 45);
    } else {
        QVERIFY2(Psnr(picture, decoded) > 30, qPrintable(QString::number(Psnr(picture, decoded))));
    }
}

// Factors outside 1 to 4, or zero chroma factors for only one of the chroma components, must
// throw.
void tst_Jpeg::invalidSampling_data() {
    QTest::addColumn<Sampling>("sampling");
    QTest::newRow("H1 0") << Sampling{0, 1, 1, 1, 1, 1};
    QTest::newRow("V1 5") << Sampling{1, 5, 1, 1, 1, 1};
    QTest::newRow("grey with H1 0") << Sampling{0, 1, 0, 0, 0, 0};
    QTest::newRow("V3 5") << Sampling{2, 2, 1, 1, 1, 5};
    QTest::newRow("H2 -1") << Sampling{2, 2, -1, 1, 1, 1};
    QTest::newRow("only some zero") << Sampling{2, 2, 1, 1, 0, 0};
}

void tst_Jpeg::invalidSampling() {
    QFETCH(Sampling, sampling);
    cJpeg jpeg;
    jpeg.SetSamplingFrequencies(1, 2, 1, 1, 1, 1);
    // A valid sampling with Y at 1 x 2 is sampled first. The file saved after the refused call
    // still shows it, with V of 2.
    QCOMPARE(jpeg.SampleHDC(Noise(16, 16), 16, 16, 0, 0), 0);
    QString description;
    QVERIFY(Throws(
        1,
        [&] {
            jpeg.SetSamplingFrequencies(sampling[0], sampling[1], sampling[2], sampling[3], sampling[4], sampling[5]);
        },
        &description));
    QCOMPARE(description, QStringLiteral("Invalid Sampling Value"));
    // The components and what they sampled stay.
    const QString path = newPath();
    QCOMPARE(jpeg.SaveFile(path), 0);
    const jpegfile::File file = jpegfile::Parse(ReadAll(path));
    QCOMPARE(file.components.size(), size_t(3));
    QCOMPARE(file.components[0].V, 2);
    QCOMPARE(QImage::fromData(ReadAll(path), "JPEG").size(), QSize(16, 16));
}

void tst_Jpeg::saveFileRefusals() {
    cJpeg jpeg;
    QCOMPARE(jpeg.SampleHDC(Gradient(10, 10), 10, 10, 0, 0), 0);
    // An empty path returns 1.
    QCOMPARE(jpeg.SaveFile(QString()), 1);

    const QByteArray old("old content");
    const QString plain = m_dir.path() + QStringLiteral("/there.jpg");
    const QString hidden = m_dir.path() + QStringLiteral("/.hidden.jpg");
    const QString readOnly = m_dir.path() + QStringLiteral("/readonly.jpg");
    const QString dangling = m_dir.path() + QStringLiteral("/dangling.jpg");
    // Three existing files, one of them readable only by its owner, plus a symbolic link to a name
    // that does not exist. SaveFile returns 2 for each, leaves the old content in place and does
    // not create the link's target.
    for (const QString& path : {plain, hidden, readOnly}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    QVERIFY(QFile::link(m_dir.path() + QStringLiteral("/nowhere"), dangling));
    for (const QString& path : {plain, hidden, readOnly, dangling}) {
        QCOMPARE(jpeg.SaveFile(path), 2);
        if (path != dangling)
            QCOMPARE(ReadAll(path), old);
    }
    QVERIFY(!QFile::exists(m_dir.path() + QStringLiteral("/nowhere")));
    // The same refusal when the file appears between the check and the rename.
    QVERIFY(!NewFile::Write(plain, QByteArrayLiteral("new")));
    QCOMPARE(ReadAll(plain), old);

    // Nothing sampled, or a failed sampling: error 9 and no file.
    const QString none = newPath();
    cJpeg fresh;
    QVERIFY(Throws(9, [&] { fresh.SaveFile(none); }));
    // A failed sampling returns 1, and the earlier sampling is gone too, so the next save throws
    // 9.
    QCOMPARE(jpeg.SampleHDC(QImage(), 10, 10, 0, 0), 1);
    QVERIFY(Throws(9, [&] { jpeg.SaveFile(none); }));
    QVERIFY(!QFile::exists(none));
    // No temporary file, hidden or not, remains after any of the refusals above.
    const QStringList leftovers =
        QDir(m_dir.path()).entryList(QStringList{QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char(' '))));
}

void tst_Jpeg::sampleRefusesBadInput_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("no picture") << QImage() << QRect(0, 0, 8, 8);
    QTest::newRow("no width") << Gradient(8, 8) << QRect(0, 0, 0, 8);
    QTest::newRow("negative height") << Gradient(8, 8) << QRect(0, 0, 8, -8);
    // The frame header stores X in two bytes, so 65536 does not fit.
    QTest::newRow("wider than a frame holds") << Gradient(8, 8) << QRect(0, 0, 65536, 8);
    QTest::newRow("too large to hold") << Gradient(8, 8) << QRect(0, 0, 30000, 30000);
}

void tst_Jpeg::sampleRefusesBadInput() {
    QFETCH(QImage, picture);
    QFETCH(QRect, rect);
    cJpeg jpeg;
    // A refused sampling leaves nothing to save, so SaveFile throws 9 and creates no file.
    QCOMPARE(jpeg.SampleHDC(picture, rect.width(), rect.height(), rect.x(), rect.y()), 1);
    const QString path = newPath();
    QVERIFY(Throws(9, [&] { jpeg.SaveFile(path); }));
    QVERIFY(!QFile::exists(path));
}

void tst_Jpeg::unwritableFolders() {
    cJpeg jpeg;
    QCOMPARE(jpeg.SampleHDC(Noise(16, 16), 16, 16, 0, 0), 0);

    const QString missing = m_dir.path() + QStringLiteral("/missing/p.jpg");
    // A missing parent folder throws 76, and SaveFile does not create the folder.
    QVERIFY(Throws(76, [&] { jpeg.SaveFile(missing); }));
    QVERIFY(!QDir(m_dir.path() + QStringLiteral("/missing")).exists());

    // Root writes into any folder of a disk; sysfs refuses even root.
    QString folder = QStringLiteral("/sys");
    // Not root: a folder the owner can read and enter but not write to.
    if (::geteuid() != 0) {
        folder = m_dir.path() + QStringLiteral("/locked");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString target = folder + QStringLiteral("/p.jpg");
    QVERIFY(Throws(70, [&] { jpeg.SaveFile(target); }));
    QVERIFY(!QFile::exists(target));
    // No hidden file starting with .p.jpg remains in the folder.
    QCOMPARE(QDir(folder).entryList(QStringList{QStringLiteral(".p.jpg*")}, QDir::Files | QDir::Hidden).size(), 0);
}

QTEST_MAIN(tst_Jpeg)
#include "tst_jpeg.moc"
