/*
 * Draws the updater's progress bar into a kept image and repaints from it. Setting a value or
 * resizing the widget redraws the whole picture: the bar width, the caption text and the caption
 * size in twips go to DrawnPaint::ProgressBar.
 */
#include "controls/UpdaterProgressBar.h"

#include "controls/DrawnControl.h"
#include "controls/Surface.h"
#include "platform/Twips.h"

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
    m_Value = DrawnPaint::ProgressValue(value);
    drawit();
}

QString UpdaterProgressBar::Caption() const {
    // The -1e15 floor keeps the cast to qint64 in range. For example, 99.9 truncates to 99 and
    // gives "99% Please wait...".
    return QString::number(static_cast<qint64>(std::trunc(std::max(m_Value, -1e15)))) +
           QStringLiteral("% Please wait...");
}

void UpdaterProgressBar::Calculaterct(const QString& text) {
    const QSize measured = DrawnPaint::MeasureWrapped(font(), text, width());
    // The wrapped size is measured in pixels and then converted to twips by the per-pixel factors.
    m_captionWidth = double(measured.width()) * TPPX;
    m_captionHeight = double(measured.height()) * TPPY;
}

void UpdaterProgressBar::drawit() {
    Surface::Fit(m_surface, this);
    // An empty widget has no surface, so nothing is drawn.
    if (m_surface.isNull())
        return;
    // This is the bar width in pixels. For example, a value of 50 on a 200-pixel widget gives 100.
    // Values below -1 count as -1.
    const auto B = static_cast<int>(RoundHalfEven(std::max(m_Value, -1.0) / 100.0 * width()));
    const QString caption = Caption();
    Calculaterct(caption);
    const DrawnPaint::ProgressLook look{palette().color(QPalette::Button), kFrame, kBar, 2.5, true};
    DrawnPaint::ProgressBar(m_surface, look, B, font(), caption, QSizeF(m_captionWidth, m_captionHeight));
    update();
}

void UpdaterProgressBar::paintEvent(QPaintEvent*) {
    Surface::Show(this, m_surface, palette().color(QPalette::Button));
}

void UpdaterProgressBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size makes Surface::Fit remake the image, so the picture is drawn again.
    drawit();
}
