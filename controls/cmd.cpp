/*
 * Implements the self-painted push button. Each setter stores its value and reports it through
 * PropertyChanged. When the look depends on the value, the setter calls faceChanged, which redraws
 * a visible button or marks a hidden one (state -1) so that paintEvent draws it later. redraw lays
 * out the caption and icon in twips from the width and m_ButtonState, clears the off-screen
 * surface, and paints the frame, icon and caption; paintEvent then shows that surface. Three
 * timers run beside this: a blinking border, the download icon animation, and a poll that ends
 * hover when the mouse leaves. Mouse handlers check a QPointer after each signal, because a
 * handler may delete the button.
 */
#include "controls/cmd.h"

#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/MainWindowModeSource.h"
#include "controls/Palettize.h"
#include "controls/Surface.h"
#include "controls/modGDIPlusResize.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/MathModule.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

using OleColor::RGB;
using platform::Twips::RoundHalfEven;

namespace {

// Twips-per-pixel factors; layout is kept in twips and converted to pixels only for drawing.
constexpr int TPPX = platform::Twips::TwipsPerPixelX;
constexpr int TPPY = platform::Twips::TwipsPerPixelY;

} // namespace

// DownloadBtnTimer_Timer reads this source through MainWindowModeSource::Mode().
void cmd::setMainWindowModeSource(std::function<qint32()> source) {
    MainWindowModeSource::install(std::move(source));
}

// The timers are only given intervals here: setters and ReadProperties start them. Flashing
// toggles every 500 ms, so a full blink takes one second, and mouse leave is polled every 100 ms.
cmd::cmd(QWidget* parent) : DrawnControl(parent) {
    m_FlashTimer.setInterval(500);
    m_DetectMouseLeaveTimer.setInterval(100);
    m_DownloadBtnTimer.setInterval(500);
    connect(&m_FlashTimer, &QTimer::timeout, this, &cmd::FlashTimer_Timer);
    connect(&m_DetectMouseLeaveTimer, &QTimer::timeout, this, &cmd::DetectMouseLeaveTimer_Timer);
    connect(&m_DownloadBtnTimer, &QTimer::timeout, this, &cmd::DownloadBtnTimer_Timer);
}

cmd::~cmd() = default;

// ---- properties -------------------------------------------------------------------------------

void cmd::setWithShadow(bool value) {
    m_WithShadow = value;
    PropertyChanged("WithShadow");
}

void cmd::setBorderNormalColor(qint32 value) {
    m_BorderNormalColor = value;
    PropertyChanged("BorderNormalColor");
    // Colour changes redraw in the current look (false); settings that move the caption or icon
    // redraw the whole face (true).
    faceChanged(false);
}

void cmd::setBorderHoverColor(qint32 value) {
    m_BorderHoverColor = value;
    PropertyChanged("BorderHoverColor");
    faceChanged(false);
}

void cmd::setBackColor(qint32 value) {
    // No repaint here: the new colour shows at the next draw.
    m_BackColor = value;
    PropertyChanged("BackColor");
}

void cmd::setBackBorderColor(qint32 value) {
    m_BackBorderColor = value;
    PropertyChanged("BackBorderColor");
}

void cmd::setFontColor(qint32 value) {
    m_FontColor = value;
    PropertyChanged("FontColor");
    faceChanged(false);
}

void cmd::setFontHoverColor(qint32 value) {
    m_FontHoverColor = value;
    PropertyChanged("FontHoverColor");
}

void cmd::setAndroidButton(bool value) {
    m_AndroidButton = value;
    PropertyChanged("AndroidButton");
}

void cmd::setDownloadButton(bool value) {
    m_DownloadButton = value;
    PropertyChanged("DownloadButton");
    // FlashTimer_Timer paints only while Flash is set and stops itself on a button without Border,
    // so this start alone may paint nothing.
    if (value)
        m_FlashTimer.start();
    else
        m_FlashTimer.stop();
}

void cmd::setLangToolsButton(bool value) {
    m_LangToolsButton = value;
    PropertyChanged("LangToolsButton");
}

void cmd::setFlash(bool value) {
    m_Flash = value;
    PropertyChanged("Flash");
    if (value) {
        m_FlashTimer.start();
    } else {
        m_FlashTimer.stop();
        // The whole face is drawn again so a frame lit by the last tick does not stay.
        faceChanged(true);
    }
}

void cmd::setUnderlineOnHover(bool value) {
    m_UnderlineOnHover = value;
    PropertyChanged("UnderlineOnHover");
}

void cmd::setBorder(bool value) {
    m_Border = value;
    PropertyChanged("Border");
    faceChanged(true);
}

void cmd::setReversePicForR2L(bool value) {
    m_ReversePicForR2L = value;
    PropertyChanged("ReversePicForR2L");
}

void cmd::setCentered(bool value) {
    m_Centered = value;
    PropertyChanged("Centered");
    faceChanged(true);
}

void cmd::setFontBold(bool value) {
    m_FontBold = value;
    PropertyChanged("FontBold");
    faceChanged(true);
}

void cmd::setEnabled(bool value) {
    // Unchanged values return early, with no repaint and no PropertyChanged.
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    faceChanged(true);
    QWidget::setEnabled(value);
    // Disabling also withdraws a help tip that targets this button.
    if (!value)
        CancelHelpTip();
    PropertyChanged("Enabled");
}

void cmd::setUnderline(bool value) {
    m_underline = value;
    PropertyChanged("UnderLine");
    faceChanged(true);
}

void cmd::setHandCursor(bool value) {
    m_HandCursor = value;
    PropertyChanged("HandCursor");
}

void cmd::setClickEventByMouseUpOnly(bool value) {
    m_ClickEventByMouseUpOnly = value;
    PropertyChanged("ClickEventByMouseUpOnly");
}

void cmd::setFontSize(qint16 value) {
    m_FontSize = value;
    PropertyChanged("FontSize");
    faceChanged(true);
}

void cmd::setRoundCorner(qint16 value) {
    m_RoundCorner = value;
    PropertyChanged("RoundCorner");
    faceChanged(false);
}

void cmd::setPictureAlign(qint16 value) {
    m_PictureAlign = value;
    PropertyChanged("PictureAlign");
    faceChanged(true);
}

void cmd::setCaption(const QString& value) {
    m_Caption = value;
    PropertyChanged("Caption");
    faceChanged(true);
}

void cmd::setPictureNormal(const Picture& value) {
    m_PictureNormal = value;
    // The pressed icon is made only for AndroidButton. An existing disabled picture is kept,
    // because MakeDisabledPicture returns early; a null normal picture clears both.
    derivePictures(m_AndroidButton);
    PropertyChanged("PictureNormal");
    faceChanged(true);
}

void cmd::setPictureDisabled(const Picture& value) {
    m_PictureDisabled = value;
    PropertyChanged("PictureDisabled");
}

void cmd::derivePictures(bool withPressed) {
    if (m_PictureNormal.isNull()) {
        m_PictureDisabled = Picture();
        m_PressedPicture = Picture();
        return;
    }
    MakeDisabledPicture();
    if (withPressed)
        m_PressedPicture = ScaledPicture(1);
}

void cmd::MakeDisabledPicture() {
    // A disabled picture that was set or read is never replaced by the grey one made from the
    // normal picture.
    if (!m_PictureDisabled.isNull())
        return;
    Palettize palettize;
    m_PictureDisabled = palettize.Gray8Picture(m_PictureNormal);
}

float cmd::Right() const {
    // Right pixel edge times TPPX.
    return static_cast<float>((x() + width()) * TPPX);
}

// ---- persistence ------------------------------------------------------------------------------

void cmd::ReadProperties(const PropertyBag& bag) {
    readCommonProperties(bag, true);
}

void cmd::WriteProperties(PropertyBag& bag) const {
    writeCommonProperties(bag, true);
}

void cmd::readCommonProperties(const PropertyBag& bag, bool withPictureDisabled) {
    // PictureDisabled is read before derivePictures, so a stored disabled picture wins over the
    // generated grey one. The pressed icon is always made here, because AndroidButton is read
    // later.
    bag.Read<Picture>("PictureNormal", m_PictureNormal, Picture());
    if (withPictureDisabled)
        bag.Read<Picture>("PictureDisabled", m_PictureDisabled, Picture());
    derivePictures(true);
    bag.Read<QString>("Caption", m_Caption, QString());
    bag.Read<qint16>("PictureAlign", m_PictureAlign, 0);
    bag.Read<qint16>("FontSize", m_FontSize, 9);
    bag.Read<bool>("FontBold", m_FontBold, false);
    bag.Read<bool>("Centered", m_Centered, true);
    bag.Read<bool>("WithShadow", m_WithShadow, true);
    bag.Read<bool>("UnderlineOnHover", m_UnderlineOnHover, false);
    bag.Read<bool>("Border", m_Border, false);
    bag.Read<bool>("ReversePicForR2L", m_ReversePicForR2L, false);
    bag.Read<bool>("Flash", m_Flash, false);
    bag.Read<bool>("DownloadButton", m_DownloadButton, false);
    bag.Read<bool>("LangToolsButton", m_LangToolsButton, false);
    bag.Read<bool>("AndroidButton", m_AndroidButton, true);
    bag.Read<bool>("HandCursor", m_HandCursor, false);
    bag.Read<bool>("UnderLine", m_underline, false);
    bag.Read<bool>("ClickEventByMouseUpOnly", m_ClickEventByMouseUpOnly, false);
    bag.Read<bool>("Enabled", m_Enabled, true);
    // Flashing starts only on an enabled button. The download timer always starts and stops itself
    // on its first tick unless the button is SharedListsCmd with a border.
    if (m_Flash && m_Enabled)
        m_FlashTimer.start();
    m_DownloadBtnTimer.start();
    bag.Read<qint16>("RoundCorner", m_RoundCorner, 10);
    bag.Read<qint32>("FontColor", m_FontColor, RGB(0, 0, 0));
    bag.Read<qint32>("FontHoverColor", m_FontHoverColor, RGB(0, 0, 255));
    bag.Read<qint32>("BackColor", m_BackColor, RGB(240, 240, 240));
    bag.Read<qint32>("BackBorderColor", m_BackBorderColor, RGB(240, 240, 240));
    bag.Read<qint32>("BorderNormalColor", m_BorderNormalColor, RGB(179, 179, 179));
    bag.Read<qint32>("BorderHoverColor", m_BorderHoverColor, RGB(255, 121, 0));
}

// The defaults passed here match those in readCommonProperties.
void cmd::writeCommonProperties(PropertyBag& bag, bool withPictureDisabled) const {
    WritePicture(bag, "PictureNormal", m_PictureNormal);
    if (withPictureDisabled)
        WritePicture(bag, "PictureDisabled", m_PictureDisabled);
    bag.WriteProperty("Caption", m_Caption, QString());
    bag.WriteProperty("FontSize", m_FontSize, qint16(9));
    bag.WriteProperty("RoundCorner", m_RoundCorner, qint16(10));
    bag.WriteProperty("PictureAlign", m_PictureAlign, qint16(0));
    bag.WriteProperty("WithShadow", m_WithShadow, true);
    bag.WriteProperty("AndroidButton", m_AndroidButton, true);
    bag.WriteProperty("DownloadButton", m_DownloadButton, false);
    bag.WriteProperty("LangToolsButton", m_LangToolsButton, false);
    bag.WriteProperty("Flash", m_Flash, false);
    bag.WriteProperty("UnderlineOnHover", m_UnderlineOnHover, false);
    bag.WriteProperty("Border", m_Border, false);
    bag.WriteProperty("ReversePicForR2L", m_ReversePicForR2L, false);
    bag.WriteProperty("Centered", m_Centered, true);
    bag.WriteProperty("FontBold", m_FontBold, false);
    bag.WriteProperty("Enabled", m_Enabled, true);
    bag.WriteProperty("UnderLine", m_underline, false);
    bag.WriteProperty("HandCursor", m_HandCursor, false);
    bag.WriteProperty("ClickEventByMouseUpOnly", m_ClickEventByMouseUpOnly, false);
    bag.WriteProperty("BorderNormalColor", m_BorderNormalColor);
    bag.WriteProperty("BorderHoverColor", m_BorderHoverColor);
    bag.WriteProperty("BackColor", m_BackColor);
    bag.WriteProperty("BackBorderColor", m_BackBorderColor);
    bag.WriteProperty("FontColor", m_FontColor);
    bag.WriteProperty("FontHoverColor", m_FontHoverColor);
}

// ---- states -----------------------------------------------------------------------------------

void cmd::CancelHelpTip() {
    // Only a tip shown for this button is cancelled; another control's tip stays.
    if (FormsModule::ToolTipTargetHwnd && FormsModule::ToolTipTargetHwnd.data() == this)
        HelpFrm::instance()->cancelshow();
}

void cmd::BeginHover() {
    // The large look is only for AndroidButton, but MouseEnter is emitted for every button.
    if (m_AndroidButton)
        DrawLarge();
    emit MouseEnter();
}

void cmd::EndHover() {
    if (m_AndroidButton)
        DrawNormal();
    CancelHelpTip();
    emit MouseLeave();
}

// ---- painting ---------------------------------------------------------------------------------

QFont cmd::controlFont() const {
    QFont font = DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), m_FontSize);
    font.setBold(m_FontBold);
    return font;
}

QSize cmd::measureWrapped(const QString& text, int wrapWidth) const {
    return DrawnPaint::MeasureWrapped(controlFont(), text, wrapWidth);
}

qint16 cmd::stdPicWidth(const Picture& picture) {
    return DrawnPaint::HimetricToTwips(picture.Width(), TPPX); // 0 for no picture
}

qint16 cmd::stdPicHeight(const Picture& picture) {
    return DrawnPaint::HimetricToTwips(picture.Height(), TPPY);
}

Picture cmd::ScaledPicture(int /*mode*/) {
    const qint32 token = modGDIPlusResize::StartGDIPlus();
    // The mode argument is not used. The pressed icon is 3 pixels smaller in each direction: with
    // 15 twips per pixel, a 480-twip icon becomes 32 - 3 = 29 pixels.
    const int w = static_cast<int>(RoundHalfEven(stdPicWidth(m_PictureNormal) / double(TPPX) - 3));
    const int h = static_cast<int>(RoundHalfEven(stdPicHeight(m_PictureNormal) / double(TPPY) - 3));
    Picture scaled =
        modGDIPlusResize::ResizePicture(m_PictureNormal, m_PictureNormal.type(), w, h, RGB(240, 240, 240), false);
    modGDIPlusResize::StopGDIPlus(token);
    return scaled;
}

void cmd::faceChanged(bool whole) {
    // A hidden button draws its face when it is shown, as its show event draws it whole: windows set up
    // many buttons that stay hidden until their panel shows, and every setting drew the face again.
    if (!isVisible()) {
        // -1 means "face not drawn"; paintEvent checks it and draws the normal look first.
        m_ButtonState = -1;
        return;
    }
    if (whole)
        fullRepaint();
    else
        redraw();
}

void cmd::clearSurface() {
    // Fit sizes the surface to the widget before it is filled with the colour outside the frame.
    Surface::Fit(m_surface, this);
    if (!m_surface.isNull())
        m_surface.fill(OleColor::ToQColor(m_surfaceBackColor));
    update();
}

void cmd::redraw() {
    m_surfaceBackColor = m_BackBorderColor;
    const bool hasPicture = !m_PictureNormal.isNull();
    // 55 twips separate the icon from the caption and, when not centred, from the edge.
    m_PictureGap = hasPicture ? 55 : 0;
    Calculaterct(m_Caption);

    // Non-Android buttons always lay out as state 0. Any state other than 0, 1 and 2 leaves icon
    // null, so no icon width is counted and none is drawn.
    int s = m_AndroidButton ? m_ButtonState : 0;
    if (s == 1)
        s = 0; // hover changes colours, not the icon
    const int W = width() * TPPX;
    const int H = height() * TPPY;
    Picture icon;
    if (s == 0)
        icon = m_PictureNormal;
    else if (s == 2)
        icon = m_PressedPicture;

    const double P = stdPicWidth(m_PictureNormal);
    const double Pi = stdPicWidth(icon);
    const double G = m_PictureGap;
    const double TW = m_TextWidth;
    const bool rightToLeft = m_PictureAlign == 2;
    if (m_Centered) {
        // With W 1500, TW 600, G 55 and P 300, S = 750 - 477.5 = 272.5, which rounds half-even to
        // 272; the caption starts at 627 and the icon at 627 - 300 - 55 = 272.
        const auto S = static_cast<qint16>(RoundHalfEven(W / 2.0 - (TW + G + P) / 2.0));
        if (!hasPicture) {
            m_CaptionLeft = static_cast<qint16>(RoundHalfEven(W / 2.0 - TW / 2.0));
            m_PictureLeft = 0;
        } else {
            if (!rightToLeft) {
                m_CaptionLeft = static_cast<qint16>(S + P + G);
                // Pi is the width of the icon actually drawn, so the smaller pressed icon still
                // ends one gap before the caption.
                m_PictureLeft = m_CaptionLeft - Pi - G;
            } else {
                // Right-to-left: caption first, then the icon one gap after the caption's end.
                m_CaptionLeft = static_cast<qint16>(RoundHalfEven(S + G / 2.0));
                m_PictureLeft = m_CaptionLeft + TW + G;
            }
            if (m_Caption.isEmpty())
                m_PictureLeft = W / 2.0 - Pi / 2.0;
        }
    } else if (!rightToLeft) {
        // Left aligned: gap, icon, gap, caption.
        m_CaptionLeft = static_cast<qint16>(hasPicture ? G + P + G : G);
        m_PictureLeft = hasPicture ? G : 0;
    } else if (!hasPicture) {
        m_CaptionLeft = static_cast<qint16>(RoundHalfEven(W - TW - G));
        m_PictureLeft = 0;
    } else {
        // In the pressed state the icon is moved 3 pixels right.
        m_PictureLeft = W - Pi - G + (s == 2 ? 3 * TPPX : 0);
        m_CaptionLeft = static_cast<qint16>(RoundHalfEven(m_PictureLeft - TW - G));
    }

    // 240 twips is used only to set PictureTop when there is no picture.
    double iconHeight = 240;
    if (hasPicture)
        iconHeight = (s == 2) ? stdPicHeight(icon) - 3 * TPPY : stdPicHeight(icon);
    m_PictureTop = H / 2.0 - iconHeight / 2.0;

    clearSurface();
    // Hover and pressed both use the hover colours; a disabled button always uses the fixed
    // disabled colours.
    const bool hot = m_AndroidButton && (m_ButtonState == 1 || m_ButtonState == 2);
    paintFrameForRedraw(!m_Enabled ? DisabledBorderColor : hot ? m_BorderHoverColor : m_BorderNormalColor);
    if (hasPicture) {
        // States other than 0 and 2 draw no icon; a disabled button draws disabledIcon(), which a
        // subclass may override.
        if (s == 2)
            DrawPicture(m_PressedPicture);
        else if (s == 0)
            DrawPicture(m_Enabled ? m_PictureNormal : disabledIcon());
    }
    drawCaption(!m_Enabled ? DisabledFontColor : hot ? m_FontHoverColor : m_FontColor);
}

void cmd::paintFrameForRedraw(qint32 borderColour) {
    // Without Border, redraw paints no frame and no BackColor fill.
    if (m_Border)
        DrawBorders(borderColour, 0);
}

void cmd::paintFrameForTick(qint32 borderColour) {
    // Draws the frame whatever Border is; FlashTimer_Timer, its caller, has already stopped for
    // borderless buttons.
    DrawBorders(borderColour, 0);
}

void cmd::Calculaterct(const QString& sText) {
    // Width in pixels minus the icon block. With a width of 100, an icon of 480 twips and 15 twips
    // per pixel: 100 - 35.67 = 64.33, which rounds to 64, so the wrap width is 61 - 3 = 58.
    double available = width();
    if (!m_PictureNormal.isNull())
        available -= (stdPicWidth(m_PictureNormal) + m_PictureGap) / double(TPPX);
    const int left = 3;
    const int right = static_cast<int>(RoundHalfEven(available)) - 3;
    const QSize size = measureWrapped(sText, right - left);
    m_TextRect = QRect(left, 0, size.width(), size.height());
    // Converted to twips for the layout in redraw; DrawUnicode replaces m_TextRect when it draws.
    m_TextWidth = double(TPPX) * size.width();
    m_TextHeight = double(TPPY) * size.height();
}

void cmd::drawCaption(qint32 colour) {
    // Recomputed because the timer ticks call drawCaption without going through redraw.
    m_PictureGap = m_PictureNormal.isNull() ? 0 : 55;
    m_textColour = colour;
    const int H = height() * TPPY;
    const auto left = static_cast<qint16>(RoundHalfEven(m_CaptionLeft / double(TPPX)));
    // Vertically centred on the TextHeight from the last Calculaterct.
    const auto top = static_cast<qint16>(RoundHalfEven((H / 2.0 - m_TextHeight / 2.0) / TPPY));
    DrawUnicode(m_Caption, top, left);
}

void cmd::DrawUnicode(const QString& sText, int top, int left) {
    const int surfaceWidth = width();
    int right = surfaceWidth;
    const double pictureBlock = (stdPicWidth(m_PictureNormal) + m_PictureGap) / double(TPPX);
    // Clipped only when the icon block and the caption span together are wider than the button.
    if (m_PictureAlign == 2 && pictureBlock + std::abs(right - left) > surfaceWidth) {
        // A right-to-left caption stops short of the icon on its right.
        left = MathModule::NonNegative(left);
        right = static_cast<int>(RoundHalfEven(surfaceWidth - pictureBlock));
    }
    const QSize size = measureWrapped(sText, right - left);
    m_TextRect = QRect(left, top, size.width(), size.height());
    // The text rectangle is still updated when nothing can be drawn.
    if (m_surface.isNull() || sText.isEmpty())
        return;
    // The caption is underlined when underline is set, or when UnderlineOnHover is set and the
    // button is in hover state 1.
    DrawnPaint::CaptionText(m_surface, controlFont(), m_textColour, m_TextRect, sText,
                            m_Centered ? Qt::AlignHCenter : (Qt::AlignLeft | Qt::AlignAbsolute), true,
                            m_PictureAlign == 2, (m_UnderlineOnHover && m_ButtonState == 1) || m_underline);
}

void cmd::DrawBorders(qint32 colour, int fillFlag) {
    if (m_surface.isNull())
        return;
    QPainter painter(&m_surface);
    painter.setRenderHint(QPainter::Antialiasing, m_RoundCorner > 0); // square corners stay crisp
    const int w = platform::Twips::ToPixelsX(width() * TPPX);
    const int h = platform::Twips::ToPixelsY(height() * TPPY);
    // fillFlag 0 fills the frame with BackColor, and any other value draws only the outline; the
    // corner radius is half of RoundCorner.
    DrawnPaint::RoundedFrame(painter, OleColor::ToQColor(colour),
                             fillFlag == 0 ? QBrush(OleColor::ToQColor(m_BackColor)) : QBrush(Qt::NoBrush), w, h,
                             m_RoundCorner / 2.0);
}

void cmd::DrawPicture(const Picture& picture) {
    if (picture.isNull() || m_surface.isNull())
        return;
    QPainter painter(&m_surface);
    // Mirrored only when PictureAlign is 2 and ReversePicForR2L is set.
    DrawnPaint::PictureAt(painter, picture, m_PictureLeft, m_PictureTop, m_PictureAlign == 2 && m_ReversePicForR2L);
}

// ---- timers -----------------------------------------------------------------------------------

void cmd::FlashTimer_Timer() {
    if (!m_Border) {
        m_FlashTimer.stop(); // a button without border never blinks
        return;
    }
    // Pressed or disabled buttons, or a button with Flash off, keep their face; the timer keeps
    // running.
    if (m_ButtonState == 2 || !m_Enabled || !m_Flash)
        return;
    // The phase alternates each tick: lit ticks use the hover border and font colours.
    m_FlashPhase = !m_FlashPhase;
    const bool lit = m_FlashPhase;
    clearSurface();
    paintFrameForTick(lit ? m_BorderHoverColor : m_BorderNormalColor);
    // A download button shows the cached animation frame under the caption; other buttons draw
    // their normal icon after the caption.
    if (m_DownloadButton)
        DrawPicture(Picture::CachedResource(lit ? 28 : 29));
    drawCaption(lit ? m_FontHoverColor : m_FontColor);
    if (!m_DownloadButton)
        DrawPicture(m_PictureNormal);
}

void cmd::DownloadBtnTimer_Timer() {
    // Every other button stops this timer on its first tick.
    if (objectName() != QLatin1String("SharedListsCmd") || !m_Border) {
        m_DownloadBtnTimer.stop();
        return;
    }
    if (m_Flash)
        return; // blinking takes precedence
    // Ticks are skipped while the window is inactive or the button is pressed or disabled.
    if (!window()->isActiveWindow() || m_ButtonState == 2 || !m_Enabled)
        return;
    const qint32 mode = MainWindowModeSource::Mode();
    // Animates only in main window mode 0 and only for a download button.
    if (mode != 0 || !m_DownloadButton)
        return;
    // Paints the current phase, then flips it for the next tick.
    paintDownloadFrame(m_DownloadPhase);
    m_DownloadPhase = !m_DownloadPhase;
}

void cmd::paintDownloadFrame(bool phase) {
    clearSurface();
    DrawBorders(m_BorderNormalColor, 0);
    DrawPicture(Picture::CachedResource(phase ? 28 : 29));
    drawCaption(m_FontColor);
}

void cmd::DetectMouseLeaveTimer_Timer() {
    // Leave is found by polling: once the mouse is off the button, polling stops and hover ends.
    if (FormsModule::IsMouseOverWindow(this))
        return;
    m_DetectMouseLeaveTimer.stop();
    EndHover();
}

// ---- events -----------------------------------------------------------------------------------

void cmd::paintEvent(QPaintEvent*) {
    // Painted while hidden (a grab): the face was never drawn.
    if (m_ButtonState < 0)
        DrawNormal();
    Surface::Show(this, m_surface, OleColor::ToQColor(m_surfaceBackColor));
}

void cmd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A hidden button is only marked, through faceChanged.
    faceChanged(true);
}

void cmd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Always a full repaint, which also replaces a -1 state left while the button was hidden.
    fullRepaint();
}

void cmd::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The download timer is not stopped here.
    m_DetectMouseLeaveTimer.stop();
    m_FlashTimer.stop();
}

void cmd::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (!m_Enabled)
        return;
    // The cursor is set again on every move while the button is enabled.
    if (m_HandCursor)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // An inactive leave timer means hover has not begun. A MouseEnter handler may delete the
    // button, so self is checked before the timer is touched.
    if (!m_DetectMouseLeaveTimer.isActive()) {
        QPointer<cmd> self(this);
        BeginHover();
        if (!self)
            return;
    }
    if (!m_DetectMouseLeaveTimer.isActive())
        m_DetectMouseLeaveTimer.start();
}

void cmd::mousePressEvent(QMouseEvent* event) {
    if (!m_Enabled)
        return;
    if (event->button() == Qt::LeftButton) {
        // Only a left press counts towards a click, but MouseDown is sent for any button, with
        // coordinates in twips.
        m_leftPressed = true;
        if (m_AndroidButton)
            DrawSmall();
    }
    emit MouseDown(DrawnPaint::ButtonCode(event->button()),
                   static_cast<qint16>(platform::Keys::ShiftState(event->modifiers())),
                   static_cast<float>(event->position().x() * TPPX), static_cast<float>(event->position().y() * TPPY));
}

void cmd::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<cmd> self(this);
    // A click needs a left release after a left press on this button, with the pointer still
    // inside it.
    const bool completedClick =
        event->button() == Qt::LeftButton && m_leftPressed && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    // In mouse-up-only mode, Click is sent on any release while enabled, even outside the button
    // or for another button; the test at 800 keeps it from being sent twice.
    if (m_Enabled && m_ClickEventByMouseUpOnly) {
        emit Click();
        if (!self)
            return;
    }
    if (!completedClick || !m_Enabled)
        return;
    // The normal look comes back and any tip is withdrawn before Click, so a handler sees the
    // button at rest.
    DrawNormal();
    CancelHelpTip();
    if (!m_ClickEventByMouseUpOnly)
        emit Click();
}
