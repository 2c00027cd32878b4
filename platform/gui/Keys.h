#pragma once

#include <QKeyEvent>

// Windows virtual-key codes, so that key handlers can be written with the program's own numbers.
namespace platform::Keys {

enum VirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_APPS = 0x5D, // the context-menu key
    VK_F1 = 0x70,
    VK_F5 = 0x75,
    VK_F12 = 0x7B
};

// The virtual-key code of a Qt key (letters and digits map to their upper-case character code);
// 0 when there is none.
int ToVirtualKey(int qtKey);
int ToVirtualKey(const QKeyEvent* event);

// Shift 1, Ctrl 2, Alt 4, as the program's handlers expect.
int ShiftState(Qt::KeyboardModifiers modifiers);

} // namespace platform::Keys
