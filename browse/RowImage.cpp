/*
 * Shows one picture at its own size and turns presses and releases on it into MouseDown and
 * MouseUp signals carrying DrawnPaint's button code.
 */
#include "browse/RowImage.h"

#include "controls/DrawnControl.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPainter>

RowImage::RowImage(QWidget* parent) : QWidget(parent) {
    // Starts 330 twips square until a picture gives its own size.
    resize(platform::Twips::ToPixelsX(330), platform::Twips::ToPixelsY(330));
}

void RowImage::setPicture(const Picture& picture) {
    // An equal picture changes nothing and repaints nothing.
    if (picture == m_picture)
        return;
    m_picture = picture;
    if (!picture.isNull())
        resize(picture.pixelSize());
    update();
}

void RowImage::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    m_picture.Render(painter, QRectF(QPointF(0, 0), QSizeF(m_picture.pixelSize())));
}

void RowImage::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(DrawnPaint::ButtonCode(event->button()));
}

void RowImage::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseUp(DrawnPaint::ButtonCode(event->button()));
}
