/*
 * Draws the progress bar into an off-screen image and copies that image to the widget when it is
 * painted. Each setter stores its field, reports PropertyChanged and calls drawit. drawit draws at
 * once when the bar is visible, or sets m_drawPending when it is hidden; paintEvent and showEvent
 * then do the pending draw. Calculaterct measures the caption wrapped to the width and keeps its
 * size in twips.
 */
#include "controls/MyProgressBar.h"

#include "controls/DrawnControl.h"
#include "controls/Surface.h"
#include "platform/Twips.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

using OleColor::RGB;
using platform::Twips::RoundHalfEven;

namespace {
constexpr int TPPX = platform::Twips::TwipsPerPixelX;
constexpr int TPPY = platform::Twips::TwipsPerPixelY;
} // namespace

MyProgressBar::MyProgressBar(QWidget* parent) : QWidget(parent) {
    // The widget promises to paint every pixel itself, so Qt skips erasing it before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MyProgressBar::setRoundCorner(qint16 value) {
    m_RoundCorner = value;
    PropertyChanged("RoundCorner");
    drawit();
}

void MyProgressBar::setBorderColor(qint32 value) {
    m_BorderColor = value;
    PropertyChanged("BorderColor");
    drawit();
}

void MyProgressBar::setBackColor(qint32 value) {
    m_BackColor = value;
    PropertyChanged("BackColor");
    drawit();
}

void MyProgressBar::setText(const QString& value) {
    m_Text = value;
    PropertyChanged("Text");
    drawit();
}

void MyProgressBar::setBarColor(qint32 value) {
    m_BarColor = value;
    PropertyChanged("BarColor");
    drawit();
}

void MyProgressBar::setFontSize(qint16 value) {
    m_FontSize = value;
    PropertyChanged("FontSize");
    drawit();
}

void MyProgressBar::setValue(double value) {
    // Value is not persisted, so no PropertyChanged is reported.
    m_Value = DrawnPaint::ProgressValue(value);
    drawit();
}

void MyProgressBar::ReadProperties(const PropertyBag& bag) {
    // Nothing is drawn here; the loaded values appear at the next setter, resize or pending draw.
    bag.Read<QString>("Text", m_Text, QStringLiteral("Please wait..."));
    bag.Read<qint16>("FontSize", m_FontSize, 9);
    bag.Read<qint32>("BarColor", m_BarColor, RGB(217, 216, 210));
    bag.Read<qint32>("BackColor", m_BackColor, RGB(240, 240, 240));
    bag.Read<qint32>("BorderColor", m_BorderColor, RGB(217, 216, 210));
    bag.Read<qint16>("RoundCorner", m_RoundCorner, 5);
}

void MyProgressBar::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("Text", m_Text, QStringLiteral("Please wait..."));
    bag.WriteProperty("FontSize", m_FontSize, qint16(9));
    bag.WriteProperty("BarColor", m_BarColor);
    bag.WriteProperty("BackColor", m_BackColor);
    bag.WriteProperty("BorderColor", m_BorderColor);
    bag.WriteProperty("RoundCorner", m_RoundCorner, qint16(5));
}

QString MyProgressBar::PercentText(double value) {
    // nearbyint follows the current rounding mode, which halves to even by default: 0.125 gives
    // 12.5, then 12, so 0.12.
    double rounded = std::nearbyint(value * 100.0) / 100.0;
    if (rounded == 0)
        rounded = 0; // no "-0"
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest form drops trailing zeros, so 50 gives "50" and 37.5 gives "37.5"; the decimal
    // separator follows the default locale.
    return locale.toString(rounded, 'f', QLocale::FloatingPointShortest);
}

QString MyProgressBar::Caption() const {
    return PercentText(m_Value) + QStringLiteral("% ") + m_Text;
}

QFont MyProgressBar::captionFont() const {
    return DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), m_FontSize);
}

void MyProgressBar::Calculaterct(const QString& text) {
    const QSize measured = DrawnPaint::MeasureWrapped(captionFont(), text, width());
    m_captionWidth = double(measured.width()) * TPPX;
    m_captionHeight = double(measured.height()) * TPPY;
}

void MyProgressBar::drawit() {
    // A hidden bar is drawn when it is shown or painted: windows set up their bars hidden, and each
    // setting would draw it again.
    if (!isVisible()) {
        m_drawPending = true;
        return;
    }
    drawNow();
}

void MyProgressBar::drawNow() {
    m_drawPending = false;
    Surface::Fit(m_surface, this);
    // When Fit leaves no surface, nothing is drawn, and the pending flag is already cleared.
    if (m_surface.isNull())
        return;
    // Bar length in pixels, with halves rounded to even; values below -1 count as -1. With a width
    // of 200, Value 37.5 gives 75 and Value -5 gives -2.
    const auto B = static_cast<int>(RoundHalfEven(std::max(m_Value, -1.0) / 100.0 * width() * TPPX / TPPX));
    const QString caption = Caption();
    Calculaterct(caption);
    // Square corners stay crisp.
    const DrawnPaint::ProgressLook look{OleColor::ToQColor(m_BackColor), OleColor::ToQColor(m_BorderColor),
                                        OleColor::ToQColor(m_BarColor), m_RoundCorner / 2.0, m_RoundCorner > 0};
    DrawnPaint::ProgressBar(m_surface, look, B, captionFont(), caption, QSizeF(m_captionWidth, m_captionHeight));
    // Schedules paintEvent to copy the new image to the screen.
    update();
}

void MyProgressBar::paintEvent(QPaintEvent*) {
    // A draw deferred while the bar was hidden is done first, so the shown surface is current.
    if (m_drawPending)
        drawNow();
    Surface::Show(this, m_surface, OleColor::ToQColor(m_BackColor));
}

void MyProgressBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_drawPending)
        drawNow();
}

void MyProgressBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar length and the caption's wrapping both depend on the width.
    drawit();
}
