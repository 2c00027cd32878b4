/*
 * Both conversions read the bitmap as RGB32 and write an 8-bit indexed copy. Gray8Picture averages
 * each pixel into a 256-grey palette. Color8Picture tries the rounds of kRounds in order and
 * collects masked colours in the sorted m_list until one round fits within MaxColors. The palette
 * is then the list's values in key order, and each pixel's index is the position of its masked
 * key.
 */
#include "controls/Palettize.h"

#include <cstring>

namespace {

// The source as rows of 32-bit pixels 0x00RRGGBB; a null image when it is not a usable bitmap.
QImage ReadSourcePixels(const Picture& original) {
    if (original.isNull() || original.type() != Picture::Bitmap)
        return {};
    const QImage image = original.image();
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

inline quint32 PixelAt(const QImage& pixels, int row, int column) {
    // The top byte is dropped so that keys compare colour only.
    return reinterpret_cast<const quint32*>(pixels.constScanLine(row))[column] & 0xFFFFFFu;
}

QImage NewIndexedImage(const QSize& size, const QList<QRgb>& colors) {
    QImage image(size, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    // Padding bytes at the end of each row stay 0.
    std::memset(image.bits(), 0, static_cast<size_t>(image.sizeInBytes()));
    image.setColorTable(colors);
    return image;
}

struct Round {
    quint32 mask;
    quint32 add;
};

constexpr Round kRounds[] = {
    {0xFFFFFF, 0x000000}, {0xFEFEFE, 0x000000}, {0xFCFCFC, 0x020202}, {0xF0F0F0, 0x080808}, {0xF0E0E0, 0x081010},
    {0xE0F0E0, 0x100810}, {0xE0E0E0, 0x101010}, {0xC0E0E0, 0x201010}, {0xC0C0C0, 0x202020}, {0x809080, 0x101010},
};

} // namespace

Picture Palettize::Gray8Picture(const Picture& Original) {
    const QImage pixels = ReadSourcePixels(Original);
    if (pixels.isNull())
        return {};
    QList<QRgb> greys;
    greys.reserve(256);
    for (int i = 0; i < 256; ++i)
        greys.append(qRgb(i, i, i));
    QImage result = NewIndexedImage(pixels.size(), greys);
    if (result.isNull())
        return {};
    for (int row = 0; row < pixels.height(); ++row) {
        uchar* out = result.scanLine(row);
        for (int column = 0; column < pixels.width(); ++column) {
            const quint32 pixel = PixelAt(pixels, row, column);
            // For a pixel (200, 100, 50): 350 / 3 = 116, which is lifted to 136.
            int grey = static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
            // The upper bound of 235 keeps the lifted grey at 255 or below.
            if (grey >= 90 && grey <= 235)
                grey += 20;
            out[column] = static_cast<uchar>(grey);
        }
    }
    return Picture::FromImage(result, Picture::Bitmap);
}

Picture Palettize::Color8Picture(const Picture& Original, qint16 MaxColors) {
    if (MaxColors < 32 || MaxColors > 256)
        return {};
    const QImage pixels = ReadSourcePixels(Original);
    if (pixels.isNull())
        return {};
    const int width = pixels.width();
    const int height = pixels.height();

    quint32 mask = 0;
    for (const Round& round : kRounds) {
        m_list.Clear();
        // Each round starts with black (key 0) and white (key equal to the mask). These are the
        // smallest and largest keys a masked pixel can have, so they become the first and last
        // palette entries.
        m_list.setItem(0, false, 0);
        m_list.setItem(static_cast<qint32>(round.mask & 0xFFFFFF), false, 0xFFFFFF);
        bool complete = true;
        // Rows alternate from the top and the bottom half so an abandoned round has seen both.
        for (int i = 0; i < height && complete; ++i) {
            // A height of 5 visits rows 0, 3, 2, 1, 4; a height of 4 visits rows 0, 3, 2, 1.
            const int row = (i % 2 == 0) ? i : height - i - (height % 2);
            for (int column = 0; column < width; ++column) {
                const quint32 key = PixelAt(pixels, row, column) & round.mask;
                // A key already present keeps its first value; a new key is stored with the value
                // key OR the round's add.
                m_list.setItem(static_cast<qint32>(key), false, static_cast<qint32>(key | round.add));
                // More than MaxColors entries ends the round; the check runs after every pixel,
                // before the 257-entry table can fill.
                if (m_list.Last() >= MaxColors) {
                    complete = false;
                    break;
                }
            }
        }
        if (complete) {
            mask = round.mask;
            break;
        }
    }

    QList<QRgb> colors;
    for (qint32 n = 0; n <= m_list.Last(); ++n)
        colors.append(0xFF000000u | static_cast<quint32>(m_list.ItemByIndex(n).toInt()));
    QImage result = NewIndexedImage(pixels.size(), colors);
    if (result.isNull())
        return {};
    for (int row = 0; row < height; ++row) {
        uchar* out = result.scanLine(row);
        for (int column = 0; column < width; ++column)
            out[column] =
                static_cast<uchar>(m_list.KeyToIndex(static_cast<qint32>(PixelAt(pixels, row, column) & mask)));
    }
    return Picture::FromImage(result, Picture::Bitmap);
}
