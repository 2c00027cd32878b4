/*
 * Draws one list row into an off-screen surface and shows it. Most setters only store a value and
 * report it; redraw then works out the layout in twips and the colours from Checked, Enabled and
 * m_ButtonState, and the next paint turns that layout into pixels. Twips are pixel sizes times
 * twips per pixel, rounded half to even on the way back. Mouse handlers move between looks through
 * DrawLarge, DrawNormal and DrawSmall and raise the host's signals.
 */
#include "controls/ListCMD.h"

#include "controls/Surface.h"
#include "controls/mCommon.h"
#include "platform/Twips.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

using OleColor::RGB;
using platform::Twips::RoundHalfEven;

namespace {
constexpr int TPPX = platform::Twips::TwipsPerPixelX;
constexpr int TPPY = platform::Twips::TwipsPerPixelY;

// Hosts may give system colours (the main list's selected rows have the button face).
QColor Colour(qint32 colour) {
    return OleColor::ToQColor(mCommon::ResolveColour(colour));
}
} // namespace

ListCMD::ListCMD(QWidget* parent) : DrawnControl(parent) {
    // The starting size is given in twips and divided to pixels; resizeEvent then derives m_W and
    // m_H from it.
    resize(2610 / TPPX, 735 / TPPY);
}

// ---- properties -------------------------------------------------------------------------------

void ListCMD::setCheckedFontColor(qint32 value) {
    // Setters other than setEnabled do not repaint: the host calls redraw once it has set what it
    // needs.
    m_CheckedFontColor = value;
    PropertyChanged("CheckedFontColor");
}

void ListCMD::setCheckedColor(qint32 value) {
    m_CheckedColor = value;
    PropertyChanged("CheckedColor");
}

void ListCMD::setUnderline(bool value) {
    m_underline = value;
    PropertyChanged("UnderLine");
}

void ListCMD::setFontColor(qint32 value) {
    m_FontColor = value;
    PropertyChanged("FontColor");
}

void ListCMD::setBackColor(qint32 value) {
    m_BackColor = value;
    PropertyChanged("BackColor");
}

void ListCMD::setBorder(bool value) {
    m_Border = value;
    // -1 is neither 1 nor 2, the states this file tests, so the next mouse move calls
    // WhenMouseEnter again and redraws the hover look.
    m_ButtonState = -1;
    PropertyChanged("Border");
}

void ListCMD::setCentered(bool value) {
    m_Centered = value;
    m_ButtonState = -1;
    PropertyChanged("Centered");
}

void ListCMD::setFontBold(bool value) {
    m_FontBold = value;
    m_ButtonState = -1;
    PropertyChanged("FontBold");
}

void ListCMD::setDisableHoverEffect(bool value) {
    m_DisableHoverEffect = value;
    PropertyChanged("DisableHoverEffect");
}

void ListCMD::setEnabled(bool value) {
    // Only a real change repaints and switches the widget's input; PropertyChanged is sent either
    // way.
    if (value != m_Enabled) {
        m_Enabled = value;
        fullRepaint();
        QWidget::setEnabled(value);
    }
    PropertyChanged("Enabled");
}

void ListCMD::setHandCursor(bool value) {
    m_HandCursor = value;
    PropertyChanged("HandCursor");
}

void ListCMD::setFontSize(qint16 value) {
    m_FontSize = value;
    m_ButtonState = -1;
    PropertyChanged("FontSize");
}

void ListCMD::setPictureAlign(qint16 value) {
    m_PictureAlign = value;
    m_ButtonState = -1;
    PropertyChanged("PictureAlign");
}

void ListCMD::setCaption(const QString& value) {
    m_Caption = value;
    PropertyChanged("Caption");
}

void ListCMD::setPictureNormal(const Picture& value) {
    m_PictureNormal = value;
    PropertyChanged("PictureNormal");
}

// ---- persistence ------------------------------------------------------------------------------

void ListCMD::ReadProperties(const PropertyBag& bag) {
    bag.Read<qint32>("CheckedColor", m_CheckedColor, RGB(0, 0, 255));
    bag.Read<qint32>("CheckedFontColor", m_CheckedFontColor, RGB(255, 255, 255));
    bag.Read<Picture>("PictureNormal", m_PictureNormal, Picture());
    bag.Read<qint32>("BackColor", m_BackColor, RGB(240, 240, 240));
    bag.Read<QString>("Caption", m_Caption, QString());
    bag.Read<QString>("ValueStr", m_ValueStr, QString());
    bag.Read<qint32>("Value2Str", m_Value2Str, -1);
    bag.Read<qint16>("PictureAlign", m_PictureAlign, 0);
    bag.Read<qint16>("FontSize", m_FontSize, 12);
    bag.Read<bool>("FontBold", m_FontBold, false);
    bag.Read<bool>("DisableHoverEffect", m_DisableHoverEffect, false);
    bag.Read<bool>("UnderLine", m_underline, false);
    bag.Read<bool>("Centered", m_Centered, true);
    bag.Read<bool>("Border", m_Border, false);
    bag.Read<bool>("HandCursor", m_HandCursor, false);
    bag.Read<bool>("Enabled", m_Enabled, true);
    bag.Read<qint32>("FontColor", m_FontColor, RGB(0, 0, 0));
    // Read a second time: a layout without BackColor ends with the list grey.
    bag.Read<qint32>("BackColor", m_BackColor, RGB(212, 212, 212));
}

// The defaults mirror the values ReadProperties finally falls back to, BackColor included (the
// second read's grey); ValueStr and Value2Str are stored though never drawn.
void ListCMD::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("CheckedColor", m_CheckedColor, RGB(0, 0, 255));
    bag.WriteProperty("CheckedFontColor", m_CheckedFontColor, RGB(255, 255, 255));
    WritePicture(bag, "PictureNormal", m_PictureNormal);
    bag.WriteProperty("BackColor", m_BackColor, RGB(212, 212, 212));
    bag.WriteProperty("Caption", m_Caption, QString());
    bag.WriteProperty("ValueStr", m_ValueStr, QString());
    bag.WriteProperty("Value2Str", m_Value2Str, -1);
    bag.WriteProperty("PictureAlign", m_PictureAlign, qint16(0));
    bag.WriteProperty("FontSize", m_FontSize, qint16(12));
    bag.WriteProperty("FontBold", m_FontBold, false);
    bag.WriteProperty("DisableHoverEffect", m_DisableHoverEffect, false);
    bag.WriteProperty("UnderLine", m_underline, false);
    bag.WriteProperty("Centered", m_Centered, true);
    bag.WriteProperty("Border", m_Border, false);
    bag.WriteProperty("HandCursor", m_HandCursor, false);
    bag.WriteProperty("Enabled", m_Enabled, true);
    bag.WriteProperty("FontColor", m_FontColor, RGB(0, 0, 0));
}

// ---- states -----------------------------------------------------------------------------------

void ListCMD::WhenMouseEnter() {
    // Already hovered: no second redraw and no repeated MouseEnter while the pointer keeps moving
    // over the row.
    if (m_ButtonState == 1)
        return;
    DrawLarge();
    emit MouseEnter();
}

void ListCMD::WhenMouseLeave() {
    DrawNormal();
}

// ---- painting ---------------------------------------------------------------------------------

QFont ListCMD::surfaceFont() const {
    QFont font = DrawnPaint::CaptionFont(QStringLiteral("Arial Unicode MS"), m_FontSize);
    font.setBold(m_FontBold);
    return font;
}

QSize ListCMD::measureLine(const QString& text) const {
    if (text.isEmpty())
        return {0, 0};
    const QFontMetrics metrics(surfaceFont());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void ListCMD::Calculaterct(const QString& sText) {
    const QSize size = measureLine(sText);
    // Pixels times twips per pixel, so redraw can compare these with m_W and m_H, which are twips
    // too.
    m_textW = double(size.width()) * TPPX;
    m_textH = double(size.height()) * TPPY;
}

void ListCMD::DrawUnicode(const QString& sText, int top, int left) {
    // Nothing is drawn before the surface exists or for an empty caption; top and left are pixels,
    // and the colour is the one redraw chose.
    if (m_surface.isNull() || sText.isEmpty())
        return;
    const QSize size = measureLine(sText);
    DrawnPaint::CaptionText(m_surface, surfaceFont(), mCommon::ResolveColour(m_foreColor),
                            QRect(QPoint(left, top), size), sText, Qt::AlignLeft | Qt::AlignAbsolute, false,
                            m_PictureAlign == 2, m_underline);
}

void ListCMD::redraw() {
    const bool hasPicture = !m_PictureNormal.isNull();
    Calculaterct(m_Caption);
    const int gap = hasPicture ? 55 : 0;
    const double picH = hasPicture ? DrawnPaint::HimetricToTwips(m_PictureNormal.Height(), TPPY) : 0;
    const double picW = hasPicture ? DrawnPaint::HimetricToTwips(m_PictureNormal.Width(), TPPX) : 0;
    if (m_Centered) {
        // Centres picture plus text as one block. Example in twips: m_W 3000, picW 240, m_textW
        // 1200 gives x0 = 1500 - 720 = 780, and with PictureAlign 0 the text starts after the
        // picture at 1020.
        const auto x0 = static_cast<qint16>(
            RoundHalfEven(hasPicture ? m_W / 2.0 - (picW + m_textW) / 2.0 : m_W / 2.0 - m_textW / 2.0));
        m_textX = (hasPicture && m_PictureAlign == 0) ? x0 + picW : x0;
    } else if (m_PictureAlign == 0) {
        m_picX = 0;
        m_textX = gap + picW;
    } else if (m_PictureAlign == 2) {
        if (!hasPicture) {
            m_picX = 0;
            m_textX = m_W - m_textW;
        } else {
            m_picX = m_W - picW - gap;
            m_textX = m_picX - m_textW;
        }
    }
    m_picY = m_H / 2.0 - picH / 2.0;
    // The face fields keep what this layout used, so paintFace draws it even if Caption,
    // PictureNormal or Checked change before the paint.
    m_checkedFace = Checked;
    m_faceCaption = m_Caption;
    m_facePicture = m_PictureNormal;
    // Priority: selected fill, then hover fill, then the back colour; a disabled row has no fill
    // of its own.
    m_fill = Checked ? m_CheckedColor : m_ButtonState == 1 ? HoverFillColor : m_BackColor;
    // A disabled row that is not the selected one shows its caption in grey.
    m_foreColor = Checked              ? m_CheckedFontColor
                  : !m_Enabled         ? DisabledFontColor
                  : m_ButtonState == 1 ? HoverFontColor
                                       : m_FontColor;
    // Text never starts inside the picture strip or left of 0. Example: right aligned with no
    // picture, m_W 3000 and m_textW 3500 gives -500, clamped to 0.
    m_textX = hasPicture ? std::max(m_textX, gap + picW) : std::max(m_textX, 0.0);
    // The face is painted at the row's next paint: a list fills and marks its rows several times while it
    // loads, and only the last look is ever seen.
    m_faceStale = true;
    update();
}

void ListCMD::paintFace() {
    // Cleared before any return, so a row without a surface is not painted again until redraw
    // marks it stale.
    m_faceStale = false;
    Surface::Fit(m_surface, this);
    if (m_surface.isNull())
        return;
    const bool hasPicture = !m_facePicture.isNull();
    const int gap = hasPicture ? 55 : 0;
    const double picW = hasPicture ? DrawnPaint::HimetricToTwips(m_facePicture.Width(), TPPX) : 0;
    // BackColor covers the whole row first; the fill starts only right of the picture strip, so
    // the picture sits on the back colour.
    m_surface.fill(Colour(m_BackColor));
    {
        QPainter painter(&m_surface);
        // (gap + picture width) in twips over twips per pixel, rounded half to even, gives the
        // fill's left edge in pixels.
        const int left = static_cast<int>(RoundHalfEven((gap + picW) / TPPX));
        const int right = static_cast<int>(RoundHalfEven(double(m_W) / TPPX));
        const int bottom = static_cast<int>(RoundHalfEven(double(m_H) / TPPY));
        painter.fillRect(QRect(left, 0, right - left, bottom), Colour(m_fill));
        if (hasPicture)
            DrawnPaint::PictureAt(painter, m_facePicture, m_picX, m_picY);
    }
    DrawUnicode(m_faceCaption, static_cast<qint16>(RoundHalfEven((m_H / 2.0 - m_textH / 2.0) / TPPY)),
                static_cast<qint16>(RoundHalfEven(m_textX / TPPX)));

    QPainter painter(&m_surface);
    const QColor line = OleColor::ToQColor(LineColor);
    // The frame is left off the selected row; antialiasing is turned off after it, so the
    // separator below is drawn without it.
    if (m_Border && !m_checkedFace) {
        painter.setRenderHint(QPainter::Antialiasing);
        const int w = static_cast<int>(RoundHalfEven(double(m_W) / TPPX));
        const int h = static_cast<int>(RoundHalfEven(double(m_H) / TPPY));
        DrawnPaint::RoundedFrame(painter, line, Qt::NoBrush, w, h, 2.5);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setPen(line);
    const int separator = static_cast<int>(RoundHalfEven((m_H - 10) / double(TPPY)));
    painter.drawLine(0, separator, width(), separator);
}

// ---- events -----------------------------------------------------------------------------------

void ListCMD::paintEvent(QPaintEvent*) {
    // The face is rebuilt only when redraw marked it stale; other paints reuse the surface as it
    // is.
    if (m_faceStale)
        paintFace();
    Surface::Show(this, m_surface, Colour(m_BackColor));
}

void ListCMD::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_W = width() * TPPX;
    m_H = height() * TPPY;
    fullRepaint();
}

void ListCMD::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After showing, the state is neither 1 nor 2, so the first mouse move draws the hover look.
    m_ButtonState = -1;
}

void ListCMD::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // The cursor is set again on every move, so a change of Enabled or HandCursor shows at the
    // next move.
    if (!m_DisableHoverEffect && m_ButtonState != 1)
        WhenMouseEnter();
    if (m_Enabled && m_HandCursor)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void ListCMD::mousePressEvent(QMouseEvent* event) {
    if (!m_Enabled)
        return;
    const qint16 button = DrawnPaint::ButtonCode(event->button());
    // Left and right call DrawSmall; MouseDown goes out for any button, middle included.
    if (button == 1 || button == 2)
        DrawSmall();
    emit MouseDown(button);
}

void ListCMD::mouseReleaseEvent(QMouseEvent* event) {
    const qint16 button = DrawnPaint::ButtonCode(event->button());
    // MouseUp needs m_ButtonState 2 and a left or right button; where the button is released is
    // not checked.
    if (m_Enabled && m_ButtonState == 2 && (button == 1 || button == 2))
        emit MouseUp();
}

void ListCMD::mouseDoubleClickEvent(QMouseEvent*) {
    emit DblClick();
}
