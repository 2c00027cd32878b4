#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

// The persistent drawing surface of an own control: it keeps its picture between paints and is
// redrawn only when the control's look changes. It has the control's size in logical pixels, at the
// screen's pixel density so that text and frames stay sharp on high-density screens.
namespace Surface {

// Remakes surface when the widget's size or pixel density changed; a null image for an empty widget.
inline void Fit(QImage& surface, const QWidget* widget) {
    const qreal ratio = widget->devicePixelRatioF();
    if (widget->size().isEmpty()) {
        surface = QImage();
        return;
    }
    if (!surface.isNull() && surface.deviceIndependentSize() == QSizeF(widget->size()) &&
        surface.devicePixelRatio() == ratio)
        return;
    surface = QImage(widget->size() * ratio, QImage::Format_RGB32);
    surface.setDevicePixelRatio(ratio);
}

// Paints the kept picture onto the widget (from its paint event); background until there is one.
inline void Show(QWidget* widget, const QImage& surface, const QColor& background) {
    QPainter painter(widget);
    if (surface.isNull())
        painter.fillRect(widget->rect(), background);
    else
        painter.drawImage(0, 0, surface);
}

} // namespace Surface
