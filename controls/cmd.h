#pragma once

#include "controls/DrawnControl.h"
#include "controls/Picture.h"

#include <QTimer>
#include <functional>

// The program's push button: paints itself (Unicode caption, optional icon, optional rounded border),
// with hover, pressed, flashing and disabled looks, and reports what the user does by its signals.
// A heading is a cmd with no Click handler and AndroidButton false.
//
// Layout values are twips. The constructor gives every property its default (as a window that loads a
// layout without stored values); ReadProperties loads a saved layout and also starts the timers a
// running window starts; it does not repaint (showing or resizing does), so load before showing.
// The control keeps its picture between paints and repaints only when its look changes; a hidden
// control lays out and draws its face when it is shown (its layout values are those of its last draw).
// Hosts put the button's look into a state with DrawNormal/DrawLarge/DrawSmall; a click on the
// button itself shows the normal look again.
class cmd : public DrawnControl {
    Q_OBJECT
public:
    explicit cmd(QWidget* parent = nullptr);
    ~cmd() override;

    bool WithShadow() const { return m_WithShadow; }
    void setWithShadow(bool value);
    qint32 BorderNormalColor() const { return m_BorderNormalColor; }
    void setBorderNormalColor(qint32 value);
    qint32 BorderHoverColor() const { return m_BorderHoverColor; }
    void setBorderHoverColor(qint32 value);
    qint32 BackColor() const { return m_BackColor; }
    void setBackColor(qint32 value);
    qint32 BackBorderColor() const { return m_BackBorderColor; }
    void setBackBorderColor(qint32 value);
    qint32 FontColor() const { return m_FontColor; }
    void setFontColor(qint32 value);
    qint32 FontHoverColor() const { return m_FontHoverColor; }
    void setFontHoverColor(qint32 value);
    // The control itself: what balloon tips and leave detection compare with.
    QWidget* hwnd() { return this; }
    bool AndroidButton() const { return m_AndroidButton; }
    void setAndroidButton(bool value);
    bool DownloadButton() const { return m_DownloadButton; }
    void setDownloadButton(bool value);
    bool LangToolsButton() const { return m_LangToolsButton; }
    void setLangToolsButton(bool value);
    bool Flash() const { return m_Flash; }
    void setFlash(bool value);
    bool UnderlineOnHover() const { return m_UnderlineOnHover; }
    void setUnderlineOnHover(bool value);
    bool Border() const { return m_Border; }
    void setBorder(bool value);
    bool ReversePicForR2L() const { return m_ReversePicForR2L; }
    void setReversePicForR2L(bool value);
    bool Centered() const { return m_Centered; }
    void setCentered(bool value);
    bool FontBold() const { return m_FontBold; }
    void setFontBold(bool value);
    // Hides QWidget::setEnabled: the button's own enabled state, with its disabled look.
    bool Enabled() const { return m_Enabled; }
    void setEnabled(bool value);
    bool underline() const { return m_underline; }
    void setUnderline(bool value);
    bool HandCursor() const { return m_HandCursor; }
    void setHandCursor(bool value);
    bool ClickEventByMouseUpOnly() const { return m_ClickEventByMouseUpOnly; }
    void setClickEventByMouseUpOnly(bool value);
    qint16 FontSize() const { return m_FontSize; }
    void setFontSize(qint16 value);
    qint16 RoundCorner() const { return m_RoundCorner; }
    void setRoundCorner(qint16 value);
    // 0: icon left of the caption; 2: right-to-left caption with the icon on its right.
    qint16 PictureAlign() const { return m_PictureAlign; }
    void setPictureAlign(qint16 value);
    QString Caption() const { return m_Caption; }
    void setCaption(const QString& value);
    Picture PictureNormal() const { return m_PictureNormal; }
    void setPictureNormal(const Picture& value);
    Picture PictureDisabled() const { return m_PictureDisabled; }
    void setPictureDisabled(const Picture& value);

    // Measures sText as the caption would wrap, into TextWidth and TextHeight (twips).
    void Calculaterct(const QString& sText);
    // Left plus width in the host, in twips.
    float Right() const;

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    Picture PressedPicture() const { return m_PressedPicture; }
    double TextWidth() const { return m_TextWidth; }
    double TextHeight() const { return m_TextHeight; }
    qint16 CaptionLeft() const { return m_CaptionLeft; }
    double PictureLeft() const { return m_PictureLeft; }
    double PictureTop() const { return m_PictureTop; }
    const QTimer& FlashTimer() const { return m_FlashTimer; }
    const QTimer& DetectMouseLeaveTimer() const { return m_DetectMouseLeaveTimer; }
    const QTimer& DownloadBtnTimer() const { return m_DownloadBtnTimer; }

    // The main window's mode (0 is the card-set list); the download icon animates only there.
    // Installs the one source of controls/MainWindowModeSource.h, which the card editor reads too.
    static void setMainWindowModeSource(std::function<qint32()> source);

    static constexpr qint32 DisabledBorderColor = OleColor::RGB(212, 212, 212);
    static constexpr qint32 DisabledFontColor = OleColor::RGB(120, 120, 120);

signals:
    void Click();
    void MouseEnter();
    void MouseLeave();
    // Button 1 left, 2 right, 4 middle; Shift 1, Ctrl 2, Alt 4; X and Y in twips.
    void MouseDown(qint16 Button, qint16 Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Lays out and paints the whole button in the current state.
    void redraw() override;
    void drawCaption(qint32 colour);
    void DrawUnicode(const QString& sText, int top, int left);
    void DrawBorders(qint32 colour, int fillFlag);
    // Paints a picture at PictureLeft, PictureTop at its own size (mirrored for right-to-left).
    virtual void DrawPicture(const Picture& picture);
    Picture ScaledPicture(int mode);
    static qint16 stdPicWidth(const Picture& picture);
    static qint16 stdPicHeight(const Picture& picture);
    void clearSurface();
    // After a setting: the face drawn again in the current look, or whole (normal look); a hidden
    // button only notes it, as its show event draws the face.
    void faceChanged(bool whole);

    // What the skinned button paints differently.
    virtual void paintFrameForRedraw(qint32 borderColour);
    virtual void paintFrameForTick(qint32 borderColour);
    virtual Picture disabledIcon() const { return m_PictureDisabled; }
    virtual void MakeDisabledPicture();
    // The disabled icon (MakeDisabledPicture) and, on request, the pressed icon for PictureNormal.
    void derivePictures(bool withPressed);
    // One frame of the download icon's animation (the phase is toggled by the caller).
    virtual void paintDownloadFrame(bool phase);
    QFont controlFont() const;
    QSize measureWrapped(const QString& text, int wrapWidth) const;
    void readCommonProperties(const PropertyBag& bag, bool withPictureDisabled);
    void writeCommonProperties(PropertyBag& bag, bool withPictureDisabled) const;

    qint32 m_textColour = 0;
    qint32 m_surfaceBackColor = OleColor::RGB(240, 240, 240);

private slots:
    void FlashTimer_Timer();
    void DetectMouseLeaveTimer_Timer();
    void DownloadBtnTimer_Timer();

private:
    void CancelHelpTip();
    void BeginHover();
    void EndHover();

    bool m_WithShadow = true;
    qint32 m_BorderNormalColor = OleColor::RGB(179, 179, 179);
    qint32 m_BorderHoverColor = OleColor::RGB(255, 121, 0);
    qint32 m_BackColor = OleColor::RGB(240, 240, 240);
    qint32 m_BackBorderColor = OleColor::RGB(240, 240, 240);
    qint32 m_FontColor = OleColor::RGB(0, 0, 0);
    qint32 m_FontHoverColor = OleColor::RGB(0, 0, 255);
    bool m_AndroidButton = true;
    bool m_DownloadButton = false;
    bool m_LangToolsButton = false;
    bool m_Flash = false;
    bool m_UnderlineOnHover = false;
    bool m_Border = false;
    bool m_ReversePicForR2L = false;
    bool m_Centered = true;
    bool m_FontBold = false;
    bool m_Enabled = true;
    bool m_underline = false;
    bool m_HandCursor = false;
    bool m_ClickEventByMouseUpOnly = false;
    qint16 m_FontSize = 9;
    qint16 m_RoundCorner = 10;
    qint16 m_PictureAlign = 0;
    QString m_Caption;
    Picture m_PictureNormal;
    Picture m_PictureDisabled;
    Picture m_PressedPicture;

    bool m_DownloadPhase = false;
    bool m_FlashPhase = false;
    bool m_leftPressed = false;

    QRect m_TextRect;
    double m_TextWidth = 0;
    double m_TextHeight = 0;
    qint16 m_CaptionLeft = 0;
    double m_PictureLeft = 0;
    double m_PictureTop = 0;
    qint16 m_PictureGap = 0;

    QTimer m_FlashTimer;
    QTimer m_DetectMouseLeaveTimer;
    QTimer m_DownloadBtnTimer;
};
