/*
 * Converts between slider values and thumb pixels. Both setMax and update keep the unit width
 * equal to track width divided by Max, so either may be called first. ThumbLeftFor maps a value to
 * a pixel. drag and trackClick snap the pointer to whole units, and settle turns that pixel back
 * into Value.
 */
#include "media/SliderScale.h"

#include "platform/Twips.h"

#include <cmath>
#include <limits>

using platform::Twips::RoundHalfEven;

void SliderScale::setMax(qint32 value) {
    m_max = value;
    // With no track width yet this gives 0. A later update fixes it.
    m_unitWidth = m_max > 0 ? m_trackWidth / m_max : 0;
}

void SliderScale::update(double trackWidth) {
    m_trackWidth = trackWidth;
    // The rounded width becomes the thumb's left at Max, before the right-edge limit pulls it
    // back.
    m_roundedTrackWidth = static_cast<qint32>(RoundHalfEven(trackWidth));
    m_unitWidth = m_max > 0 ? m_trackWidth / m_max : 0;
}

double SliderScale::ThumbLeftFor(qint32 v) const {
    if (m_max <= 0)
        return 0;
    // The working position is single precision, as the thumb's left is.
    double left = static_cast<float>(double(v) * m_unitWidth);
    if (v == 0)
        left = 0;
    // Max uses the rounded width rather than Max times the unit width. For example, with track
    // 200, Max 10 and thumb 10, it sets 200, and the next line lowers it to 190.
    if (v == m_max)
        left = m_roundedTrackWidth;
    if (m_thumbWidth + left > m_trackWidth)
        left = m_trackWidth - m_thumbWidth;
    return left;
}

void SliderScale::press(double thumbLeft, double pointerX) {
    m_thumbLeft = thumbLeft;
    m_grabOffset = m_thumbLeft - pointerX;
}

double SliderScale::drag(double pointerX, double trackWidth) {
    update(trackWidth);
    if (m_max <= 0)
        return settle(0);
    double p = pointerX + m_grabOffset;
    // For example, with unit 20, pointer 47 and grab offset -3, p is 44, which truncates to 2
    // units, or 40 pixels.
    p = std::trunc(p / m_unitWidth) * m_unitWidth;
    return settle(p);
}

double SliderScale::trackClick(double pointerX, double trackWidth) {
    update(trackWidth);
    if (m_max <= 0)
        return settle(0);
    double p = pointerX - m_thumbWidth / 2;
    // Floor and truncation differ only for negative p, which settle then lifts to 0.
    p = std::floor(p / m_unitWidth) * m_unitWidth;
    return settle(p);
}

double SliderScale::settle(double p) {
    if (p < 0)
        p = 0;
    qint32 v = m_min;
    if (m_max > 0) {
        const double units = std::fabs(p) / m_unitWidth;
        constexpr double top = std::numeric_limits<qint32>::max();
        // Unit counts beyond the qint32 range are capped here so the cast cannot overflow.
        v = units >= top ? std::numeric_limits<qint32>::max() : static_cast<qint32>(RoundHalfEven(units));
    }
    if (v <= m_min) {
        v = m_min;
        p = 0;
    }
    if (m_max > 0 && v >= m_max) {
        v = m_max;
        p = m_roundedTrackWidth;
    }
    if (m_thumbWidth + p > m_trackWidth)
        p = m_trackWidth - m_thumbWidth;
    m_value = v;
    m_thumbLeft = p;
    return p;
}
