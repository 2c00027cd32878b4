#pragma once

#include <QtGlobal>

// The arithmetic of the position slider, in the control's pixels and apart from any window: the scale
// (pixels per value unit), where the thumb goes for a value, and what a drag or a track click makes of
// the pointer. Whole values are rounded halves to even; a drag cuts the unit count toward zero, a track
// click floors it. A Max of 0 or less never divides: the thumb stays at the left end and a pointer action
// gives Min.
class SliderScale {
public:
    qint32 Max() const { return m_max; }
    // Stores Max and recomputes the unit width from the last track width.
    void setMax(qint32 value);
    qint32 Min() const { return m_min; }
    void setMin(qint32 value) { m_min = value; }
    qint32 Value() const { return m_value; }
    // Stores the value as given (no limits).
    void setValue(qint32 value) { m_value = value; }

    double ThumbWidth() const { return m_thumbWidth; }
    void setThumbWidth(double pixels) { m_thumbWidth = pixels; }

    // Scale update: the track is trackWidth pixels wide.
    void update(double trackWidth);
    double TrackWidth() const { return m_trackWidth; }
    qint32 RoundedTrackWidth() const { return m_roundedTrackWidth; }
    double UnitWidth() const { return m_unitWidth; }

    // The thumb's left edge for the value v (not limited: a negative v lies left of the track).
    double ThumbLeftFor(qint32 v) const;

    // A press on the thumb whose left edge is thumbLeft, at pointer x: remembers the grab offset.
    void press(double thumbLeft, double pointerX);
    // A pointer move while dragging, at pointer x over a track trackWidth wide: sets Value and
    // returns the thumb's new left edge.
    double drag(double pointerX, double trackWidth);
    // A left-button release over the track at pointer x: the thumb centred on the pointer, snapped down
    // to a whole unit; sets Value and returns the thumb's new left edge.
    double trackClick(double pointerX, double trackWidth);

    double GrabOffset() const { return m_grabOffset; }

private:
    // Limits a snapped thumb position p and sets Value from it.
    double settle(double p);

    qint32 m_max = 10;
    qint32 m_min = 0;
    qint32 m_value = 0;
    double m_thumbWidth = 0;
    double m_trackWidth = 0;
    qint32 m_roundedTrackWidth = 0;
    double m_unitWidth = 0;
    double m_thumbLeft = 0; // working left of the thumb during a drag
    double m_grabOffset = 0;
};
