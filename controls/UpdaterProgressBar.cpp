#include "controls/UpdaterProgressBar.h"

#include "controls/Surface.h"
#include "platform/Twips.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::Twips::RoundHalfEven;

namespace {
constexpr int TPPX = platform::Twips::TwipsPerPixelX;
constexpr int TPPY = platform::Twips::TwipsPerPixelY;
const QColor kFrame(217, 216, 210);
const QColor kBar(192, 192, 255);
} // namespace

UpdaterProgressBar::UpdaterProgressBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void UpdaterProgressBar::setValue(double value) {
    if (std::isnan(value))
        value = 0; // not a number: nothing done yet
    m_Value = value > 100 ? 100 : value;
    drawit();
}

QString UpdaterProgressBar::Caption() const {
    return QString::number(static_cast<qint64>(std::trunc(std::max(m_Value, -1e15)))) +
           QStringLiteral("% Please wait...");
}

void UpdaterProgressBar::Calculaterct(const QString& text) {
    const QFontMetrics metrics(font());
    const QRect measured =
        text.isEmpty() ? QRect() : metrics.boundingRect(QRect(0, 0, qMax(width(), 1), 1 << 20), Qt::TextWordWrap, text);
    m_captionWidth = double(measured.width()) * TPPX;
    m_captionHeight = double(measured.height()) * TPPY;
}

void UpdaterProgressBar::drawit() {
    Surface::Fit(m_surface, this);
    if (m_surface.isNull())
        return;
    m_surface.fill(palette().color(QPalette::Button));
    QPainter painter(&m_surface);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = 2.5;
    painter.setPen(QPen(kFrame, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), radius, radius);
    const auto B = static_cast<int>(RoundHalfEven(std::max(m_Value, -1.0) / 100.0 * width()));
    if (B > 0) {
        painter.setPen(QPen(kBar, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(kBar);
        painter.drawRoundedRect(QRectF(0.5, 0.5, B - 1, height() - 1), radius, radius);
    }
    const QString caption = Caption();
    Calculaterct(caption);
    const double x = width() * TPPX / 2.0 - m_captionWidth / 2.0;
    const double y = height() * TPPY / 2.0 - m_captionHeight / 2.0;
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x / TPPX, y / TPPY + QFontMetrics(font()).ascent()), caption);
    update();
}

void UpdaterProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_surface.isNull())
        painter.fillRect(rect(), palette().color(QPalette::Button));
    else
        painter.drawImage(0, 0, m_surface);
}

void UpdaterProgressBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    drawit();
}
