/*
 * Paints the bar's shadow as a vertical gradient from a darkened ground colour at the bar's edge
 * to the plain ground, while mouse events pass through it.
 */
#include "shell/ShadowStrip.h"

#include <QLinearGradient>
#include <QPainter>

ShadowStrip::ShadowStrip(Edge edge, QWidget* parent, QColor ground) : QWidget(parent), m_edge(edge), m_ground(ground) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShadowStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient shade(0, 0, 0, height());
    // Each channel is scaled to three quarters with integer division, so a white ground of 255
    // becomes 191.
    const QColor dark(m_ground.red() * 3 / 4, m_ground.green() * 3 / 4, m_ground.blue() * 3 / 4);
    shade.setColorAt(m_edge == Edge::Top ? 0 : 1, dark);
    shade.setColorAt(m_edge == Edge::Top ? 1 : 0, m_ground);
    p.fillRect(rect(), shade);
}
