/*
 * Implements the shared base of the owner-drawn controls and the painting helpers they use. The
 * base keeps a look state and calls the subclass's redraw only when that state changes.
 * fullRepaint resets the state to -1 so that the next state change always repaints. Every drag is
 * accepted, and dropped data is handed on through mDragDrop. The DrawnPaint helpers convert
 * between twips, HIMETRIC and pixels, and paint captions, pictures, rounded frames and progress
 * bars onto a painter or a QImage surface.
 */
#include "controls/DrawnControl.h"

#include "platform/Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>
#include <cmath>

using platform::Twips::RoundHalfEven;

namespace {
// Twips per screen pixel, used to turn twip positions into painter pixels.
constexpr int TPPX = platform::Twips::TwipsPerPixelX;
constexpr int TPPY = platform::Twips::TwipsPerPixelY;
} // namespace

DrawnControl::DrawnControl(QWidget* parent) : QWidget(parent) {
    // Mouse tracking delivers moves with no button pressed, which the hover look needs.
    setMouseTracking(true);
    setAcceptDrops(true);
    // The widget paints all its pixels itself, so Qt skips clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawnControl::setState(qint32 state) {
    // An unchanged state returns here, so repeated hover events cause no repaint.
    if (m_ButtonState == state)
        return;
    m_ButtonState = state;
    redraw();
}

void DrawnControl::DrawNormal() {
    setState(0);
}

void DrawnControl::DrawLarge() {
    setState(1);
}

void DrawnControl::DrawSmall() {
    setState(2);
}

void DrawnControl::fullRepaint() {
    // -1 matches no look, so DrawNormal's equality check fails and redraw always runs.
    m_ButtonState = -1;
    DrawNormal();
}

void DrawnControl::WritePicture(PropertyBag& bag, const QString& name, const Picture& picture) {
    // A null picture removes the property rather than storing an empty value.
    if (picture.isNull())
        bag.Remove(name);
    else
        bag.WriteProperty(name, QVariant::fromValue(picture));
}

void DrawnControl::dragEnterEvent(QDragEnterEvent* event) {
    // Every drag is accepted whatever its data; the host judges the data in mDragDrop.
    event->acceptProposedAction();
}

void DrawnControl::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void DrawnControl::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    emit mDragDrop(event->mimeData());
}

namespace DrawnPaint {

qint16 ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

qint16 HimetricToTwips(qint32 himetric, int twipsPerPixel) {
    // 2540 HIMETRIC make one inch, which is 96 pixels; at 15 twips per pixel, 2540 gives 96 * 15 =
    // 1440 twips.
    return static_cast<qint16>(RoundHalfEven(himetric * 96.0 / 2540.0 * twipsPerPixel));
}

QFont CaptionFont(const QString& family, double pointSize) {
    QFont font;
    font.setFamilies({family, QStringLiteral("DejaVu Sans")});
    // Sizes of 0 or less become 1 point, because QFont does not take non-positive point sizes.
    font.setPointSizeF(pointSize > 0 ? pointSize : 1);
    return font;
}

QSize MeasureWrapped(const QFont& font, const QString& text, int wrapWidth) {
    if (text.isEmpty())
        return {0, 0};
    const QFontMetrics metrics(font);
    // A height of 1 << 20 leaves the layout practically unbounded, so only wrapWidth limits it;
    // widths below 1 are raised to 1.
    return metrics.boundingRect(QRect(0, 0, qMax(wrapWidth, 1), 1 << 20), Qt::TextWordWrap, text).size();
}

void RoundedFrame(QPainter& painter, const QColor& colour, const QBrush& fill, double w, double h, double radius) {
    painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(fill);
    // The half-pixel offset and the one-pixel-smaller size put the 1-pixel pen on whole pixels
    // inside the w x h box.
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
}

void PictureAt(QPainter& painter, const Picture& picture, double leftTwips, double topTwips, bool mirrored) {
    int w = Picture::HimetricToPixels(picture.Width());
    const int h = Picture::HimetricToPixels(picture.Height());
    int x = static_cast<int>(RoundHalfEven(leftTwips / TPPX));
    const int y = static_cast<int>(RoundHalfEven(topTwips / TPPY));
    // Mirroring moves x to the right edge and negates the width, so the picture is drawn flipped
    // in the same place: x 10 with w 40 becomes x 50 with w -40.
    if (mirrored) {
        x += w;
        w = -w;
    }
    picture.Render(painter, QRectF(x, y, w, h));
}

void CaptionText(QImage& surface, const QFont& font, qint32 colour, const QRect& rect, const QString& text,
                 Qt::Alignment alignment, bool wrap, bool rightToLeft, bool underline) {
    QPainter painter(&surface);
    painter.setFont(font);
    painter.setPen(OleColor::ToQColor(colour));
    QTextOption option(alignment);
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    if (rightToLeft)
        option.setTextDirection(Qt::RightToLeft);
    painter.drawText(QRectF(rect), text, option);
    if (underline) {
        // QRect's bottom() is top + height - 1, so this line lies one pixel below the rect.
        const int bottom = rect.top() + rect.height();
        painter.drawLine(rect.left(), bottom, rect.left() + rect.width() - 1, bottom);
    }
}

double ProgressValue(double value) {
    // A NaN fails every comparison, so it is caught first and read as 0; values below 0 pass
    // through unchanged.
    if (std::isnan(value))
        return 0;
    return value > 100 ? 100 : value;
}

void ProgressBar(QImage& surface, const ProgressLook& look, int barPixels, const QFont& font, const QString& caption,
                 const QSizeF& captionTwips) {
    const QSizeF size = surface.deviceIndependentSize();
    surface.fill(look.back);
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing, look.antialiased);
    RoundedFrame(painter, look.frame, Qt::NoBrush, size.width(), size.height(), look.radius);
    // A bar of 0 pixels or less draws nothing, leaving only the frame.
    if (barPixels > 0)
        RoundedFrame(painter, look.bar, look.bar, barPixels, size.height(), look.radius);
    // The caption is centred in twips: half the surface size minus half the measured caption size,
    // divided back into pixels below.
    const double x = size.width() * TPPX / 2.0 - captionTwips.width() / 2.0;
    const double y = size.height() * TPPY / 2.0 - captionTwips.height() / 2.0;
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes a baseline point, so the font's ascent is added to the top of the caption
    // block.
    painter.drawText(QPointF(x / TPPX, y / TPPY + QFontMetrics(font).ascent()), caption);
}

} // namespace DrawnPaint
