#pragma once

#include "controls/DrawnControl.h"
#include "controls/Picture.h"

// One owner-drawn row of the program's virtual lists: an optional icon and a one-line Unicode caption,
// three payload values for the host, a selected look when the host sets Checked and a hover look.
// The row knows nothing of records, selection or scrolling: the host fills its properties and calls
// redraw. Hosts create rows, load their layout with ReadProperties (an empty bag gives the read
// defaults) and run their own leave detection (WhenMouseLeave once the pointer has left hwnd()).
class ListCMD : public DrawnControl {
    Q_OBJECT
public:
    explicit ListCMD(QWidget* parent = nullptr);

    qint32 CheckedFontColor() const { return m_CheckedFontColor; }
    void setCheckedFontColor(qint32 value);
    qint32 CheckedColor() const { return m_CheckedColor; }
    void setCheckedColor(qint32 value);
    bool underline() const { return m_underline; }
    void setUnderline(bool value);
    qint32 FontColor() const { return m_FontColor; }
    void setFontColor(qint32 value);
    qint32 BackColor() const { return m_BackColor; }
    void setBackColor(qint32 value);
    QWidget* hwnd() { return this; }
    bool Border() const { return m_Border; }
    void setBorder(bool value);
    bool Centered() const { return m_Centered; }
    void setCentered(bool value);
    bool FontBold() const { return m_FontBold; }
    void setFontBold(bool value);
    bool DisableHoverEffect() const { return m_DisableHoverEffect; }
    void setDisableHoverEffect(bool value);
    // Hides QWidget::setEnabled: a change repaints in the normal state and switches mouse input.
    bool Enabled() const { return m_Enabled; }
    void setEnabled(bool value);
    bool HandCursor() const { return m_HandCursor; }
    void setHandCursor(bool value);
    qint16 FontSize() const { return m_FontSize; }
    void setFontSize(qint16 value);
    // The caption's width in pixels as it is drawn at the current font.
    int CaptionWidth() const { return measureLine(m_Caption).width(); }
    // 0 icon left of the caption; 2 icon right, right-to-left reading; 1 keeps the last placement.
    qint16 PictureAlign() const { return m_PictureAlign; }
    void setPictureAlign(qint16 value);
    QString ValueStr() const { return m_ValueStr; }
    void setValueStr(const QString& value) { m_ValueStr = value; }
    qint32 Value2Str() const { return m_Value2Str; }
    void setValue2Str(qint32 value) { m_Value2Str = value; }
    QString Caption() const { return m_Caption; }
    void setCaption(const QString& value);
    Picture PictureNormal() const { return m_PictureNormal; }
    void setPictureNormal(const Picture& value);

    // Hover look and MouseEnter, unless already hovered.
    void WhenMouseEnter();
    // Normal look, unless already normal.
    void WhenMouseLeave();
    void Calculaterct(const QString& sText);
    void DrawUnicode(const QString& sText, int top, int left);
    // Lays out the whole row from its properties, Checked and ButtonState; its face is painted from
    // that at the row's next paint.
    void redraw() override;

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // Payload the host keeps with the row; never drawn.
    QString Others;
    // The row is the selected one; read only by redraw.
    bool Checked = false;

    double textX() const { return m_textX; }
    double picX() const { return m_picX; }

    static constexpr qint32 HoverFillColor = OleColor::RGB(219, 223, 223);
    static constexpr qint32 HoverFontColor = OleColor::RGB(0, 0, 255);
    static constexpr qint32 LineColor = OleColor::RGB(212, 212, 212);
    static constexpr qint32 DisabledFontColor = OleColor::RGB(128, 128, 128);

signals:
    void MouseUp();
    // 1 left, 2 right, 4 middle.
    void MouseDown(qint16 Button);
    void DblClick();
    void MouseEnter();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintFace();
    QFont surfaceFont() const;
    QSize measureLine(const QString& text) const;

    qint32 m_CheckedColor = OleColor::RGB(0, 0, 255);
    qint32 m_CheckedFontColor = OleColor::RGB(255, 255, 255);
    Picture m_PictureNormal;
    qint32 m_BackColor = OleColor::RGB(212, 212, 212);
    QString m_Caption;
    QString m_ValueStr;
    qint32 m_Value2Str = -1;
    qint16 m_PictureAlign = 0;
    qint16 m_FontSize = 12;
    bool m_FontBold = false;
    bool m_DisableHoverEffect = false;
    bool m_underline = false;
    bool m_Centered = true;
    bool m_Border = false;
    bool m_HandCursor = false;
    bool m_Enabled = true;
    qint32 m_FontColor = OleColor::RGB(0, 0, 0);

    int m_W = 0;
    int m_H = 0;
    double m_textW = 0;
    double m_textH = 0;
    double m_picX = 0;
    double m_picY = 0;
    double m_textX = 0;
    qint32 m_foreColor = 0;
    // What the last layout chose, for the paint of the face.
    qint32 m_fill = 0;
    bool m_checkedFace = false;
    QString m_faceCaption;
    Picture m_facePicture;
    bool m_faceStale = false;
};
