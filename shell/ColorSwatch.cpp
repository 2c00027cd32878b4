/*
 * A colour box that the learner clicks. It paints the colour that mCommon::ResolveColour makes of
 * the stored value, with a grey outline, and it calls Click only for a left-button press and
 * release inside the box.
 */
#include "shell/ColorSwatch.h"

#include "controls/mCommon.h"

#include <QMouseEvent>
#include <QPainter>

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setColor(qint32 value) {
    m_color = value;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qint32 rgb = mCommon::ResolveColour(m_color);
    // The resolved value holds red in its lowest byte, then green, then blue. For example,
    // 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    painter.fillRect(rect(), QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
    painter.setPen(QColor(160, 160, 160));
    // Shrinking by one pixel keeps the outline's right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged out of the box and released outside it is no click.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (clicked && Click)
        Click();
}
