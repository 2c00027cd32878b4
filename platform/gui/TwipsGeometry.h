#pragma once

#include "platform/Twips.h"

#include <QWidget>
#include <algorithm>

// Windows laid out by hand keep their places in twips: a widget placed, and its place read back.
namespace platform::Twips {

// A negative size (a window narrower than its fixed parts) places the widget with no size.
inline void PlaceTwips(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(std::max(0.0, width)), ToPixelsY(std::max(0.0, height)));
}
inline double Left(const QWidget* w) {
    return FromPixelsX(w->x());
}
inline double Top(const QWidget* w) {
    return FromPixelsY(w->y());
}
inline double Width(const QWidget* w) {
    return FromPixelsX(w->width());
}
inline double Height(const QWidget* w) {
    return FromPixelsY(w->height());
}

} // namespace platform::Twips
