/*
 * Paints the card-set browser's pictures with QPainter and writes them as PNG files. Each picture
 * is drawn into a premultiplied ARGB image kScale times larger than its final size, using
 * coordinates in final-size units through p.scale, and is then scaled down smoothly, which softens
 * the edges at 16 or 24 pixels. WriteBrowserPictures saves the two chevrons without alpha and the
 * six mode pictures with alpha. Every file is reported on stdout, and the remaining files are
 * still attempted after a failure.
 */
#include "BrowserPictures.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>

namespace {

// Only the size of the work image depends on this value; the drawing coordinates stay in
// final-size units.
constexpr int kScale = 4;

bool SavePng(const QImage& image, const QString& folder, const QString& name, bool alpha) {
    const QString path = QDir(folder).filePath(name + ".png");
    // Saving without alpha converts to RGB888, which drops transparency; the chevrons fill their
    // whole square, so nothing is lost.
    const bool ok = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888).save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

QImage BannerChevron(bool up) {
    QImage big(16 * kScale, 16 * kScale, QImage::Format_ARGB32_Premultiplied);
    // The blue background covers every pixel, so the chevron pictures carry no transparency.
    big.fill(QColor(66, 103, 178));
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    if (up) {
        path.moveTo(3.5, 10.5);
        path.lineTo(8, 6);
        path.lineTo(12.5, 10.5);
    } else {
        path.moveTo(3.5, 6);
        path.lineTo(8, 10.5);
        path.lineTo(12.5, 6);
    }
    p.drawPath(path);
    p.end();
    return big.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ModePicture(const QString& key) {
    // A "gray" suffix is stripped and switches to grey ink: "addgray" draws the add picture in
    // grey. A kind that matches no branch gives a fully transparent picture.
    const bool grey = key.endsWith(QLatin1String("gray"));
    const QString kind = grey ? key.left(key.size() - 4) : key;
    QImage big(24 * kScale, 24 * kScale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    const QColor greyInk(150, 150, 150);
    if (kind == QLatin1String("add")) {
        // A plus in a disc.
        p.setPen(Qt::NoPen);
        p.setBrush(grey ? greyInk : QColor(60, 160, 70));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(10.5, 6, 3, 12), 1, 1);
        p.drawRoundedRect(QRectF(6, 10.5, 12, 3), 1, 1);
    } else if (kind == QLatin1String("browse")) {
        // A stack of three cards.
        const QColor ink = grey ? greyInk : QColor(40, 95, 200);
        // The back card (i = 2, at 8,3 and lightened by 170) is drawn first, so the front card (i
        // = 0, at 3,9 and in full ink) ends up on top.
        for (int i = 2; i >= 0; --i) {
            p.setPen(QPen(ink.darker(120), 1));
            p.setBrush(i == 0 ? ink : ink.lighter(130 + 20 * i));
            p.drawRoundedRect(QRectF(3 + 2.5 * i, 9 - 3 * i, 14, 11), 1.5, 1.5);
        }
    } else if (kind == QLatin1String("star")) {
        QPainterPath star;
        // Ten points, 36 degrees apart starting straight up, alternate between the outer radius
        // 10.5 and the inner 4.6. The centre sits at y 12.8, slightly below the middle, so point 0
        // lands at (12, 2.3).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 10.5 : 4.6;
            const double a = qDegreesToRadians(-90.0 + 36.0 * i);
            const QPointF point(12 + r * std::cos(a), 12.8 + r * std::sin(a));
            if (i == 0)
                star.moveTo(point);
            else
                star.lineTo(point);
        }
        star.closeSubpath();
        p.setPen(QPen(grey ? greyInk.darker(120) : QColor(200, 120, 0), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(grey ? greyInk : QColor(255, 176, 0));
        p.drawPath(star);
    }
    p.end();
    return big.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool WriteBrowserPictures(const QString& folder) {
    bool ok = SavePng(BannerChevron(false), folder, QStringLiteral("76"), false);
    // Combining with &= keeps every remaining picture being written after one fails, while the
    // result still reports the failure.
    ok &= SavePng(BannerChevron(true), folder, QStringLiteral("77"), false);
    for (const char* key : {"add", "addgray", "browse", "browsegray", "star", "stargray"})
        ok &= SavePng(ModePicture(QLatin1String(key)), folder, QStringLiteral("mode_") + QLatin1String(key), true);
    return ok;
}
