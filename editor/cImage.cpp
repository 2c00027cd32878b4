/*
 * Fills a cImage from a QImage. Create sets size and depth, checks the bitmap's byte size and
 * makes a blank picture with a grey table. CopyStdPicture picks the depth, calls Create, then
 * converts the source. ToRgb888 handles 24 bits, laying transparency over white. Otherwise the
 * source keeps its own indexed colours, or ToIndexed matches each colour to the nearest table
 * entry. The blank picture is replaced only when the converted copy has exactly its size and
 * format.
 */
#include "editor/cImage.h"

#include <QHash>
#include <climits>
#include <cmath>

namespace {

// The picture with its transparency laid over white, alpha dropped.
QImage OverWhite(const QImage& picture) {
    // Premultiplied channels never exceed alpha, so adding 255 - alpha gives the colour over white
    // without overflow: half-transparent red (128,0,0,128) becomes (128+127, 127, 127) =
    // (255,127,127).
    QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (premultiplied.isNull())
        return {};
    QImage result(picture.size(), QImage::Format_RGB888);
    if (result.isNull())
        return {};
    for (int y = 0; y < result.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            const int white = 255 - qAlpha(in[x]);
            *out++ = uchar(qRed(in[x]) + white);
            *out++ = uchar(qGreen(in[x]) + white);
            *out++ = uchar(qBlue(in[x]) + white);
        }
    }
    return result;
}

// Only a picture with an alpha channel goes through OverWhite; any other is converted directly.
QImage ToRgb888(const QImage& picture) {
    return picture.hasAlphaChannel() ? OverWhite(picture) : picture.convertToFormat(QImage::Format_RGB888);
}

// Each colour as the index of the nearest table entry (straight-line distance in RGB).
QImage ToIndexed(const QImage& picture, const QList<QRgb>& table, QImage::Format format) {
    const QImage rgb = ToRgb888(picture).convertToFormat(QImage::Format_RGB32);
    QImage result(picture.size(), format);
    if (rgb.isNull() || result.isNull())
        return {};
    result.setColorTable(table);
    // Caches the answer per distinct colour, so each colour is searched over the table only once;
    // on equal distances the lower index wins, as only a strictly smaller distance replaces best.
    QHash<QRgb, int> nearest;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            auto found = nearest.constFind(line[x]);
            if (found == nearest.constEnd()) {
                int best = 0, bestDistance = INT_MAX;
                for (int i = 0; i < table.size(); ++i) {
                    const int r = qRed(line[x]) - qRed(table[i]), g = qGreen(line[x]) - qGreen(table[i]),
                              b = qBlue(line[x]) - qBlue(table[i]);
                    if (r * r + g * g + b * b < bestDistance) {
                        bestDistance = r * r + g * g + b * b;
                        best = i;
                    }
                }
                found = nearest.insert(line[x], best);
            }
            result.setPixel(x, y, uint(*found));
        }
    }
    return result;
}

} // namespace

// Each depth rounds the row up to a multiple of four bytes; for width 10: 24 bits gives 30 rounded
// to 32, 8 bits 10 to 12, 4 bits (9/2+4)&~3 = 8, 1 bit (9/8+4)&~3 = 4.
qint32 cImage::BytesPerScanLine() const {
    switch (m_bitCount) {
    case 24:
        return (3 * m_width + 3) & ~3;
    case 8:
        return (m_width + 3) & ~3;
    case 4:
        return ((m_width - 1) / 2 + 4) & ~3;
    case 1:
        return ((m_width - 1) / 8 + 4) & ~3;
    default:
        return 0;
    }
}

void cImage::Release() {
    m_image = QImage();
}

bool cImage::Create(qint32 Width, qint32 Height, qint16 BitCount) {
    Release();
    QImage::Format format;
    switch (BitCount) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 4:
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 24:
        format = QImage::Format_RGB888;
        break;
    default:
        return false;
    }
    // Stored before the size check because BytesPerScanLine reads them; a rejected size leaves
    // these values set with no picture held.
    m_width = Width;
    m_height = Height;
    m_bitCount = BitCount;
    // The bitmap's image size is a 32-bit count of bytes.
    if (Width <= 0 || Height <= 0 || qint64(BytesPerScanLine()) * Height > qint64(0x7FFFFFFF))
        return false;

    QImage image(Width, Height, format);
    if (image.isNull())
        return false;
    if (BitCount != 24) {
        // Evenly spaced greys: 1 bit gives 0 and 255, 4 bits 0, 17, 34 up to 255, 8 bits every
        // level.
        const int entries = 1 << BitCount;
        QList<QRgb> grey(entries);
        for (int i = 0; i < entries; ++i) {
            const int level = int(std::nearbyint(i * 255.0 / (entries - 1)));
            grey[i] = qRgb(level, level, level);
        }
        image.setColorTable(grey);
    }
    // Index 0 is black in every grey table, and 0 is black at 24 bits too, so the new picture
    // starts all black.
    image.fill(0);
    m_image = image;
    return true;
}

bool cImage::CopyStdPicture(const QImage& Picture, qint16& BitCount) {
    if (Picture.isNull())
        return false;
    const bool ownDepth = BitCount == 0;
    if (ownDepth) {
        // Depth 32 or 16 becomes 24, while 1 and 8 stay as they are; a BitCount given by the
        // caller is used unchanged, and Create rejects anything but 1, 4, 8 and 24.
        BitCount = qint16(Picture.depth());
        if (BitCount == 16 || BitCount > 24)
            BitCount = 24;
    }
    if (!Create(Picture.width(), Picture.height(), BitCount))
        return false;

    QImage copy;
    if (BitCount == 24) {
        copy = ToRgb888(Picture);
    } else {
        QList<QRgb> table = m_image.colorTable();
        const bool indexed = Picture.format() == QImage::Format_Indexed8 || Picture.format() == QImage::Format_Mono ||
                             Picture.format() == QImage::Format_MonoLSB;
        // The source's own colours replace the grey entries from index 0 and stop at the table's
        // size; unused grey entries stay in place.
        if (ownDepth && indexed && Picture.colorCount() > 0) {
            // Its own colours, and its pixels as they are.
            for (int i = 0; i < Picture.colorCount() && i < table.size(); ++i)
                table[i] = Picture.color(i);
            copy = Picture.convertToFormat(BitCount == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
            if (!copy.isNull())
                copy.setColorTable(table);
        } else {
            // Also the path for 4 bits and for any depth the caller asked for: the pixels become
            // indices into the grey table.
            copy = ToIndexed(Picture, table, m_image.format());
        }
    }
    // This guards against a conversion that came back null or in another size or format, such as a
    // failed conversion.
    if (copy.isNull() || copy.size() != m_image.size() || copy.format() != m_image.format())
        return false; // the new, empty picture stays
    m_image = copy;
    return true;
}
