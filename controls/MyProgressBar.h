#pragma once

#include "controls/OleColor.h"
#include "controls/PropertyBag.h"

#include <QImage>
#include <QWidget>

// A drawn progress bar: a rounded frame, a rounded bar as long as Value percent of the width and a
// centred caption "<Value rounded to 2 places>% <Text>" (the user's decimal separator).
// The constructor gives the creation values (square corners, light blue bar); ReadProperties loads a
// layout with its read defaults (a layout without BarColor gives a bar the colour of the frame).
class MyProgressBar : public QWidget, public PersistedProperties {
    Q_OBJECT
public:
    explicit MyProgressBar(QWidget* parent = nullptr);

    qint16 RoundCorner() const { return m_RoundCorner; }
    void setRoundCorner(qint16 value);
    qint32 BorderColor() const { return m_BorderColor; }
    void setBorderColor(qint32 value);
    qint32 BackColor() const { return m_BackColor; }
    void setBackColor(qint32 value);
    QString Text() const { return m_Text; }
    void setText(const QString& value);
    qint32 BarColor() const { return m_BarColor; }
    void setBarColor(qint32 value);
    qint16 FontSize() const { return m_FontSize; }
    void setFontSize(qint16 value);
    // Percentage; above 100 is stored as 100, below 0 unchanged (no bar shows).
    double Value() const { return m_Value; }
    void setValue(double value);
    // Measures text wrapped to the control's width, in twips (CaptionWidth, CaptionHeight).
    void Calculaterct(const QString& text);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // The caption for the current Value and Text.
    QString Caption() const;
    // A percentage as the caption writes it: rounded to 2 places, halves to even, shortest form.
    static QString PercentText(double value);
    double CaptionWidth() const { return m_captionWidth; }
    double CaptionHeight() const { return m_captionHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Draws the bar now, or when it is next shown or painted while it is hidden.
    void drawit();
    void drawNow();
    QFont captionFont() const;

    QString m_Text = QStringLiteral("Please wait...");
    qint16 m_FontSize = 9;
    qint32 m_BarColor = OleColor::RGB(192, 192, 255);
    qint32 m_BackColor = OleColor::RGB(240, 240, 240);
    qint32 m_BorderColor = OleColor::RGB(217, 216, 210);
    qint16 m_RoundCorner = 0;
    double m_Value = 0;
    double m_captionWidth = 0;
    double m_captionHeight = 0;
    QImage m_surface;
    bool m_drawPending = false;
};
