#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace ScreenPlacement {

// The top left corner moved so that a window of that size lies on the available area of near's screen
// (the primary screen without near), where it fits.
QPoint OnScreen(QPoint topLeft, QSize size, const QWidget* near);

} // namespace ScreenPlacement
