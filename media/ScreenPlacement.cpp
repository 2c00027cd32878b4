/*
 * Moves a window's top left corner so that the whole window lies inside the available area of a
 * screen.
 */
#include "media/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ScreenPlacement {

QPoint OnScreen(QPoint topLeft, QSize size, const QWidget* near) {
    const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return topLeft;
    const QRect area = screen->availableGeometry();
    // QRect::right() is left + width - 1, hence the +1. On an area 1920 wide, a 400-wide window at
    // x 1800 moves to 1520. A window wider than the area ends at the left edge, because std::max
    // is applied last.
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height())));
    return topLeft;
}

} // namespace ScreenPlacement
