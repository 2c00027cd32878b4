/*
 * Draws the study screen's pictures with QPainter. Each one is painted with antialiasing on a
 * canvas four times the output size, through a 4x scale so that coordinates stay in output pixels,
 * and is then smoothly scaled down. Begin and Finish bracket every 32 x 32 drawing: Begin starts
 * the painter on a new white canvas, and Finish ends it before scaling. ChooserArrow does the same
 * steps inline, on a 16 x 16 canvas with a grey ground.
 */
#include "StudyPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Drawn at 4x and scaled down, so that the outlines stay smooth.
constexpr int kScale = 4;

// Replaces big with a 128 x 128 white canvas and starts p on it, so p must not already be active.
// The callers draw into big itself and ignore the returned copy.
QImage Begin(QPainter& p, QImage& big) {
    big = QImage(32 * kScale, 32 * kScale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::white);
    p.begin(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    return big;
}

// big must be the image p was painting. Ending the painter first completes the drawing before the
// 128 x 128 canvas is smoothed down to 32 x 32.
QImage Finish(QPainter& p, const QImage& big) {
    p.end();
    return big.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage OpenHand(const QColor& colour) {
    QImage big;
    QPainter p;
    Begin(p, big);
    p.setPen(QPen(colour.darker(140), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    // Four fingers of different lengths, the thumb to the left, the palm below.
    const struct { double left, top; } fingers[4] = {{9.2, 5.5}, {13.2, 3.2}, {17.2, 4.0}, {21.2, 6.5}};
    QPainterPath hand;
    for (const auto& f : fingers)
        hand.addRoundedRect(QRectF(f.left, f.top, 3.6, 15), 1.8, 1.8);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-1.8, -8, 3.6, 11), 1.8, 1.8);
    // The thumb is built upright around its own origin, then rotated 40 degrees and moved to (7.5,
    // 19.5), so that it leans out to the left of the palm.
    hand.addPath(QTransform().translate(7.5, 19.5).rotate(-40).map(thumb));
    QPainterPath palm;
    palm.addRoundedRect(QRectF(8.8, 14, 16.2, 14.5), 5, 5);
    // The union merges the overlapping fingers, thumb and palm into one outline, so the pen draws
    // no lines inside the hand.
    hand = hand.united(palm);
    p.drawPath(hand.simplified());
    return Finish(p, big);
}

QImage Star(bool filled) {
    QImage big;
    QPainter p;
    Begin(p, big);
    QPainterPath star;
    const QPointF centre(16, 17);
    // Ten points, 36 degrees apart, alternate between the outer radius 14.5 and the inner radius
    // 6.2. The first point is straight up, because y grows downward. For example, i = 1 lies at
    // -54 degrees, radius 6.2.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 14.5 : 6.2;
        const double angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(40, 90, 190), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QColor(255, 150, 20) : QColor(236, 242, 252));
    p.drawPath(star);
    return Finish(p, big);
}

QImage Pencil(bool withLock) {
    QImage big;
    QPainter p;
    Begin(p, big);
    // A pencil from the bottom left to the top right.
    p.save();
    // With the lock, the pencil is shorter and shifted up and left, which leaves the bottom right
    // free for the padlock.
    p.translate(withLock ? 12 : 16, withLock ? 14 : 16);
    p.rotate(-45);
    const double length = withLock ? 22 : 26;
    const double half = length / 2;
    p.setPen(QPen(QColor(70, 70, 70), 1.0));
    p.setBrush(QColor(250, 190, 40));
    // In the rotated frame, x runs from the tip (-half) to the eraser (+half). For length 26: tip
    // -13..-8, body -8..9 (width 17), eraser 9..13.
    p.drawRect(QRectF(-half + 5, -3, length - 9, 6)); // body
    p.setBrush(QColor(230, 110, 110));
    p.drawRoundedRect(QRectF(half - 4, -3, 4, 6), 1.2, 1.2); // eraser
    QPainterPath tip;
    tip.moveTo(-half + 5, -3);
    tip.lineTo(-half, 0);
    tip.lineTo(-half + 5, 3);
    tip.closeSubpath();
    p.setBrush(QColor(240, 215, 170));
    p.drawPath(tip);
    p.setBrush(QColor(50, 50, 50));
    p.setPen(Qt::NoPen);
    QPainterPath lead;
    lead.moveTo(-half + 1.8, -1.1);
    lead.lineTo(-half, 0);
    lead.lineTo(-half + 1.8, 1.1);
    lead.closeSubpath();
    p.drawPath(lead);
    // Undoing the rotation lets the padlock use plain pixel coordinates.
    p.restore();
    if (withLock) {
        // A padlock at the bottom right.
        p.setPen(QPen(QColor(90, 90, 90), 2.0));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half as the
        // shackle. The two lines extend its ends down into the body.
        p.drawArc(QRectF(20, 14.5, 8, 9), 0, 180 * 16);
        p.drawLine(QPointF(20, 19), QPointF(20, 21));
        p.drawLine(QPointF(28, 19), QPointF(28, 21));
        p.setPen(QPen(QColor(120, 90, 10), 1.0));
        p.setBrush(QColor(230, 175, 30));
        p.drawRoundedRect(QRectF(18, 20.5, 12, 9.5), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 60, 0));
        p.drawEllipse(QPointF(24, 24.5), 1.3, 1.3);
        p.drawRect(QRectF(23.4, 24.5, 1.2, 3));
    }
    return Finish(p, big);
}

QImage ChooserArrow(bool up) {
    // 16 x 16 on the chooser's face colour: a small filled triangle.
    QImage big(16 * kScale, 16 * kScale, QImage::Format_ARGB32_Premultiplied);
    big.fill(QColor(240, 240, 240));
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 192));
    QPainterPath arrow;
    if (up) {
        arrow.moveTo(3.5, 10.5);
        arrow.lineTo(8, 5.5);
        arrow.lineTo(12.5, 10.5);
    } else {
        arrow.moveTo(3.5, 5.5);
        arrow.lineTo(8, 10.5);
        arrow.lineTo(12.5, 5.5);
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
    // The painter must end before the canvas is scaled to 16 x 16.
    p.end();
    return big.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
