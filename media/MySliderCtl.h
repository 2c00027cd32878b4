#pragma once

#include "controls/OleColor.h"
#include "controls/PropertyBag.h"
#include "media/SliderScale.h"

#include <QWidget>

class QMimeData;

// The horizontal position slider of the players: a coloured track (SliderBack) and a thumb (Slider)
// on it. Value runs from 0 at the track's left end to Max at its right end; mouse actions give no less
// than Min. Dragging the thumb raises Scroll on each move and Changed at the left-button release; a
// left click on the track moves the thumb there (centred on the pointer) and raises Changed. Hosts
// move the thumb from their play position only while DragSeek is false. Measures are pixels.
class MySliderCtl : public QWidget, public PersistedProperties {
    Q_OBJECT
public:
    explicit MySliderCtl(QWidget* parent = nullptr);

    qint32 SliderBackColor() const { return m_SliderBackColor; }
    void setSliderBackColor(qint32 value);
    qint32 SliderColor() const { return m_SliderColor; }
    void setSliderColor(qint32 value);
    QWidget* hwnd() { return this; }
    qint32 Max() const { return m_scale.Max(); }
    void setMax(qint32 value);
    qint32 Min() const { return m_scale.Min(); }
    void setMin(qint32 value);
    qint32 Value() const { return m_scale.Value(); }
    // Stores the value as given and places the thumb; raises nothing.
    void setValue(qint32 value);

    // True from a left press on the thumb until the next button release over it.
    bool DragSeek = false;

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    QWidget* SliderBack() const { return m_SliderBack; }
    QWidget* Slider() const { return m_Slider; }
    const SliderScale& scale() const { return m_scale; }

    static constexpr qint32 DefaultBackColor = OleColor::RGB(12, 117, 178);
    static constexpr qint32 DefaultColor = OleColor::RGB(172, 171, 155);

signals:
    void Scroll(qint32 Value);
    void Changed(qint32 Value);
    void DropData(const QMimeData* Data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyColors();
    void UpdateScale();
    void PlaceThumb(double left);
    void ThumbMouseDown(QMouseEvent* event);
    void ThumbMouseMove(QMouseEvent* event);
    void ThumbMouseUp(QMouseEvent* event);
    void TrackMouseUp(QMouseEvent* event, QWidget* source);

    qint32 m_SliderBackColor = DefaultBackColor;
    qint32 m_SliderColor = DefaultColor;
    SliderScale m_scale;
    double m_thumbLeft = 0; // the thumb's left as computed (the widget sits at whole pixels)
    QWidget* m_SliderBack = nullptr;
    QWidget* m_Slider = nullptr;
};
