#pragma once

#include <QColor>
#include <QtGlobal>

// Colours of the own controls are kept as the program stores them: 0x00BBGGRR.
namespace OleColor {

constexpr qint32 RGB(int red, int green, int blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

inline QColor ToQColor(qint32 color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

inline qint32 FromQColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

} // namespace OleColor
