/*
 * Picture holds its Data through a shared pointer. Bitmaps and icons keep a QImage, and the two
 * metafile types keep SVG bytes with a renderer. Sizes are held in pixels and reported in HIMETRIC
 * at 96 dots per inch. Render draws either kind into a rectangle and mirrors it for negative
 * extents; toImage uses Render to build an ARGB copy.
 */
#include "controls/Picture.h"

#include "platform/Resources.h"
#include "platform/Twips.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

struct Picture::Data {
    Type type = None;
    QImage image;
    QByteArray svg;
    std::shared_ptr<QSvgRenderer> renderer;
    QSize size;
};

namespace {
constexpr double kDotsPerInch = 96.0;
constexpr double kHimetricPerInch = 2540.0;
} // namespace

qint32 Picture::PixelsToHimetric(int pixels) {
    // 96 px gives 2540; 1 px gives 26.46, rounded to 26.
    return static_cast<qint32>(platform::Twips::RoundHalfEven(pixels * kHimetricPerInch / kDotsPerInch));
}

int Picture::HimetricToPixels(qint32 himetric) {
    // 1000 HIMETRIC gives 37.8, rounded to 38 px.
    return static_cast<int>(platform::Twips::RoundHalfEven(himetric * kDotsPerInch / kHimetricPerInch));
}

Picture Picture::FromImage(const QImage& image, Type type) {
    Picture picture;
    // Only Bitmap and Icon take an image; any other type gives an empty Picture, whose type is
    // None.
    if (image.isNull() || (type != Bitmap && type != Icon))
        return picture;
    auto data = std::make_shared<Data>();
    data->type = type;
    data->image = image;
    data->size = image.size();
    picture.d = std::move(data);
    return picture;
}

Picture Picture::FromSvg(const QByteArray& svg, Type type) {
    Picture picture;
    if (type != Metafile && type != EnhMetafile)
        return picture;
    auto renderer = std::make_shared<QSvgRenderer>(svg);
    // SVG that does not parse gives an empty Picture.
    if (!renderer->isValid())
        return picture;
    auto data = std::make_shared<Data>();
    data->type = type;
    data->svg = svg;
    data->renderer = std::move(renderer);
    data->size = data->renderer->defaultSize();
    picture.d = std::move(data);
    return picture;
}

Picture Picture::FromResource(int id) {
    const QString path = platform::Resources::Path(id, QStringLiteral("BITMAP"));
    if (path.isEmpty())
        return {};
    return FromImage(QImage(path), Bitmap);
}

Picture Picture::CachedResource(int id) {
    // Entries are never removed, and a failed lookup is stored as an empty Picture, so each id is
    // resolved only once.
    static QHash<int, Picture> pictures;
    auto it = pictures.find(id);
    if (it == pictures.end())
        it = pictures.insert(id, FromResource(id));
    return it.value();
}

Picture Picture::Load(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return FromSvg(file.readAll(), EnhMetafile);
    }
    // Any other suffix loads as a Bitmap; an unreadable file gives a null image and so an empty
    // Picture.
    return FromImage(QImage(fileName), suffix == QLatin1String("ico") ? Icon : Bitmap);
}

Picture::Type Picture::type() const {
    return d ? d->type : None;
}

qint32 Picture::Width() const {
    return d ? PixelsToHimetric(d->size.width()) : 0;
}

qint32 Picture::Height() const {
    return d ? PixelsToHimetric(d->size.height()) : 0;
}

QSize Picture::pixelSize() const {
    return d ? d->size : QSize();
}

bool Picture::isVector() const {
    return d && d->renderer;
}

QImage Picture::image() const {
    return d ? d->image : QImage();
}

QSvgRenderer* Picture::renderer() const {
    return d ? d->renderer.get() : nullptr;
}

void Picture::Render(QPainter& painter, const QRectF& target) const {
    if (!d || target.width() == 0 || target.height() == 0)
        return;
    painter.save();
    QRectF box = target;
    if (box.width() < 0) {
        // Mirrored: the box runs leftwards from its x.
        painter.translate(box.x(), 0);
        // With target x 100 and width -40, the box becomes 0 to 40 and is drawn from x 100
        // leftwards to 60.
        painter.scale(-1, 1);
        box = QRectF(0, box.y(), -box.width(), box.height());
    }
    if (box.height() < 0) {
        painter.translate(0, box.y());
        painter.scale(1, -1);
        box = QRectF(box.x(), 0, box.width(), -box.height());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (d->renderer)
        d->renderer->render(&painter, box);
    else
        painter.drawImage(box, d->image);
    // Restores the painter's transform and render hints for the caller.
    painter.restore();
}

QImage Picture::toImage(const QSize& size) const {
    if (!d || size.isEmpty())
        return {};
    // A bitmap at its own size is only converted, not scaled.
    if (!d->renderer && size == d->image.size())
        return d->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // Any part the drawing leaves uncovered stays transparent.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    Render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return out;
}
