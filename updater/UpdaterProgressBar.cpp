/*
 * setValue clamps the stored percentage and repaints, while paintEvent fills the background, draws
 * a rounded frame and a filled bar scaled to the widget's width, then centers Caption's text.
 */
#include "updater/UpdaterProgressBar.h"

#include "platform/Twips.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
const QColor kFrame(217, 216, 210);
const QColor kBar(192, 192, 255);
constexpr double kRadius = 5;
} // namespace

UpdaterProgressBar::UpdaterProgressBar(QWidget* parent) : QWidget(parent) {}

void UpdaterProgressBar::setValue(double value) {
    // Negative values pass through unchanged here and are only floored when painted.
    m_Value = std::isnan(value) ? 0 : std::min(value, 100.0);
    update();
}

QString UpdaterProgressBar::Caption() const {
    // The -1e15 floor keeps the qint64 cast in range, and truncation shows 99.9 as 99.
    return QString::number(static_cast<qint64>(std::trunc(std::max(m_Value, -1e15)))) +
           QStringLiteral("% Please wait...");
}

void UpdaterProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame(0.5, 0.5, width() - 1, height() - 1);
    painter.setPen(QPen(kFrame, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, kRadius, kRadius);
    // Example: 50 on a 200-pixel widget gives a 100-pixel bar, while negative values draw no bar.
    const auto bar = static_cast<int>(platform::Twips::RoundHalfEven(std::max(m_Value, 0.0) / 100.0 * width()));
    if (bar > 0) {
        painter.setPen(QPen(kBar, 1));
        painter.setBrush(kBar);
        painter.drawRoundedRect(QRectF(0.5, 0.5, bar - 1, height() - 1), kRadius, kRadius);
    }
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, Caption());
}
