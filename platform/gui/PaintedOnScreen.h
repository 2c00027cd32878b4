#pragma once

#include <functional>

class QWidget;

namespace platform {

// Calls then() once the widget's next paint has gone out to the display and the display has taken
// it (its window's backing store flushed, then one round trip to the window system), or after
// limitMs when no paint comes (a window that is never exposed). The widget is asked to paint. Nothing
// is called when the widget goes first.
void WhenPaintedOnScreen(QWidget* widget, std::function<void()> then, int limitMs);

} // namespace platform
