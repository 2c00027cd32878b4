/*
 * Rescales a Picture of a given kind into a new bitmap of a requested pixel size, filled with a
 * background colour. ResizePicture works only while StartGDIPlus has been called more often than
 * StopGDIPlus. LoadByKind loads the source as a raster image or a vector renderer. A metafile
 * takes its frame from a placeable header built at the requested size. DrawScaled then paints the
 * source onto a fresh RGB32 image. The start count and the token counter are file-level state
 * shared by every caller.
 */
#include "controls/modGDIPlusResize.h"

#include "controls/OleColor.h"
#include "platform/Twips.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

namespace modGDIPlusResize {

namespace {

// The number of starts not yet stopped; ResizePicture needs it above zero.
int g_started = 0;
// Tokens start at 1 and grow by one for each start.
qint32 g_nextToken = 1;

// The source as the imaging layer sees it: a raster image or a vector drawing with its frame.
struct LoadedImage {
    QImage raster;
    QSvgRenderer* vector = nullptr;
    QSize size;
    bool isNull() const { return raster.isNull() && !vector; }
};

LoadedImage LoadByKind(const Picture& source, qint32 kind) {
    LoadedImage loaded;
    // A picture whose type differs from the requested kind loads as null, so ResizePicture returns
    // none.
    if (source.isNull() || source.type() != kind)
        return loaded;
    switch (kind) {
    case Picture::Bitmap:
    case Picture::Icon:
        loaded.raster = source.image();
        loaded.size = loaded.raster.size();
        break;
    case Picture::Metafile:
    case Picture::EnhMetafile:
        loaded.vector = source.renderer();
        loaded.size = source.pixelSize();
        break;
    default:
        break;
    }
    return loaded;
}

// With image 200x100 into 100x100, the target ratio 1 is below the image ratio 2, so the height
// becomes 50 and y becomes 25. With 100x100 into 101x50, the width becomes 50 and x is 51/2 =
// 25.5, which rounds to 26.
void DrawScaled(const LoadedImage& image, QPainter& painter, qint32 width, qint32 height, bool keepAspect) {
    using platform::Twips::RoundHalfEven;
    QRectF target(0, 0, width, height);
    if (keepAspect) {
        const double w = image.size.width();
        const double h = image.size.height();
        // The caller's empty-size check keeps w and h nonzero here.
        const double imageRatio = w / h;
        const double targetRatio = static_cast<double>(width) / height;
        qint64 drawWidth = width;
        qint64 drawHeight = height;
        if (targetRatio < imageRatio)
            drawHeight = RoundHalfEven(width / imageRatio);
        else
            drawWidth = RoundHalfEven(height * imageRatio);
        const qint64 x = RoundHalfEven((width - drawWidth) / 2.0);
        const qint64 y = RoundHalfEven((height - drawHeight) / 2.0);
        target = QRectF(x, y, drawWidth, drawHeight);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image.vector)
        image.vector->render(&painter, target);
    else
        painter.drawImage(target, image.raster, QRectF(QPointF(0, 0), QSizeF(image.size)));
}

} // namespace

qint32 StartGDIPlus() {
    ++g_started;
    return g_nextToken++;
}

void StopGDIPlus(qint32 token) {
    // A zero token is ignored, and the count never drops below zero.
    if (token != 0 && g_started > 0)
        --g_started;
}

QByteArray MakePlaceableHeader(qint32 width, qint32 height) {
    QByteArray header(22, '\0');
    auto* bytes = reinterpret_cast<uchar*>(header.data());
    qToLittleEndian<quint32>(0x9AC6CDD7u, bytes + 0);
    qToLittleEndian<qint16>(0, bytes + 4);
    qToLittleEndian<qint16>(0, bytes + 6);
    qToLittleEndian<qint16>(0, bytes + 8);
    // Width and height are cut to 16 bits.
    qToLittleEndian<qint16>(static_cast<qint16>(width), bytes + 10);
    qToLittleEndian<qint16>(static_cast<qint16>(height), bytes + 12);
    qToLittleEndian<quint16>(1440, bytes + 14);
    qToLittleEndian<quint32>(0, bytes + 16);
    qToLittleEndian<quint16>(0, bytes + 20);
    return header;
}

Picture ResizePicture(const Picture& handle, qint32 kind, qint32 width, qint32 height, qint32 backColor,
                      bool keepAspect) {
    // For example, a width of 0 gives none before the source is even loaded.
    if (g_started <= 0 || width < 1 || height < 1)
        return {};
    LoadedImage image = LoadByKind(handle, kind);
    if (image.isNull())
        return {};
    if (kind == Picture::Metafile) {
        // A metafile has no extent of its own: its placeable header frames it at the requested size.
        const QByteArray header = MakePlaceableHeader(width, height);
        const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
        // The size is read back through the 16-bit fields, so a width of 70000 becomes 4464.
        image.size = QSize(qFromLittleEndian<qint16>(bytes + 10), qFromLittleEndian<qint16>(bytes + 12));
    }
    // Catches zero or negative sizes, including a metafile width of 40000 that reads back as
    // -25536.
    if (image.size.isEmpty())
        return {};

    QImage target(width, height, QImage::Format_RGB32);
    // The fill comes first, so the margins left by keepAspect show backColor.
    target.fill(OleColor::ToQColor(backColor));
    {
        // The painter is scoped so it finishes before the image is turned into a picture.
        QPainter painter(&target);
        DrawScaled(image, painter, width, height, keepAspect);
    }
    return Picture::FromImage(target, Picture::Bitmap);
}

} // namespace modGDIPlusResize
