/*
 * Pure arithmetic for the virtual row lists, with no widget state. The sizing functions turn
 * heights and counts into a number of rows and scroll bar values. KeyDownAction and KeyUpAction
 * map a key and a snapshot of the list to what the list does next.
 */
#include "browse/ListEngine.h"

#include "platform/gui/Keys.h"
#include "store/MathModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform::Keys;

namespace ListEngine {

// A row height that is not positive, or NaN, gives 0; the count is clamped to qint16. For a list
// 2000 twips high with 240-twip rows, (2000 - 20) / 240 = 8.25, which gives 8 rows.
qint16 VisibleRows(double innerHeight, double rowHeight) {
    if (!(rowHeight > 0))
        return 0;
    const double whole = MathModule::IntegerPart((innerHeight - 20) / rowHeight);
    if (!std::isfinite(whole))
        return 0;
    const double bounded = std::clamp(whole, 0.0, double(std::numeric_limits<qint16>::max()));
    return static_cast<qint16>(MathModule::NonNegative(static_cast<qint32>(bounded)));
}

bool ScrollBarNeeded(qint32 rows, qint32 count) {
    return rows < count && count > 0;
}

// Max is count - rows + 1 so the last record can sit on the bottom row: 10 rows of 25 records give
// 16, and value 16 shows records 16 to 25.
qint32 ScrollMax(qint32 rows, qint32 count) {
    return rows < count ? count - rows + 1 : count;
}

qint32 PageStep(qint32 rows, qint32 count) {
    return std::min(rows, count);
}

// For position 12 and 10 rows the value is 3, showing records 3 to 12; positions up to 10 give 1.
qint32 BottomRowScrollValue(qint32 position, qint32 rows) {
    return MathModule::NonNegative(position - rows) + 1;
}

qint32 GotoValueScroll(qint32 first, qint32 rows, qint32 position) {
    // A record between first and first + rows - 1 is already visible.
    if (position >= first && position <= first + rows - 1)
        return first;
    return BottomRowScrollValue(position, rows);
}

KeyAction KeyDownAction(const KeyState& s) {
    const bool up = s.key == VK_UP;
    const bool down = s.key == VK_DOWN;
    const bool pageUp = s.key == VK_PRIOR;
    const bool pageDown = s.key == VK_NEXT;
    if (!(up || down || pageUp || pageDown))
        return {};
    const ScrollMove move = up       ? ScrollMove::Up
                            : down   ? ScrollMove::Down
                            : pageUp ? ScrollMove::PageUp
                                     : ScrollMove::PageDown;
    KeyAction action;
    // Exactly 2 means Ctrl with no other modifier; it only scrolls, and only when the bar exists.
    if (s.shift == 2) {
        // Ctrl scrolls and leaves the selection where it is.
        if (s.bar)
            action.move = move;
        return action;
    }
    if (!s.selection) {
        if (s.bar)
            action.move = move;
        return action;
    }
    const bool upward = up || pageUp;
    // With no bar, every record is shown, so keys only move the selection. Up from row 3 selects 2
    // and PageUp selects 0; at either edge nothing changes.
    if (!s.bar) {
        if (upward && s.r > 0)
            action.selectRow = up ? s.r - 1 : 0;
        else if (!upward && s.r < s.S - 1)
            action.selectRow = down ? s.r + 1 : s.S - 1;
        return action;
    }
    // An arrow key with the selection scrolled away first brings it back; page keys act from row r
    // directly.
    if ((up || down) && !s.selectedShown) {
        action.bringBack = true;
        return action;
    }
    if (upward) {
        // On the top row the list scrolls and row 0 is selected again; elsewhere the selection
        // moves within the shown rows.
        if (s.r == 0) {
            action.move = move;
            action.selectRow = 0;
        } else {
            action.selectRow = up ? s.r - 1 : 0;
        }
    } else if (s.r == s.S - 1) {
        action.move = move;
        action.selectRow = s.S - 1;
    } else if (!s.onLastRecord) {
        action.selectRow = down ? s.r + 1 : s.S - 1;
    }
    return action;
}

KeyUpEvent KeyUpAction(int key, int rememberedKey, int rememberedShift, bool selection) {
    // A key that went down with any modifier gives no event at key-up.
    if (rememberedShift != 0)
        return KeyUpEvent::None;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        return KeyUpEvent::Click;
    case VK_RETURN:
        // Return gives a double click only when Return also went down in this list, so a Return
        // pressed elsewhere does not act here.
        return selection && rememberedKey == VK_RETURN ? KeyUpEvent::DblClick : KeyUpEvent::None;
    case VK_APPS:
        return selection ? KeyUpEvent::RightClick : KeyUpEvent::None;
    case VK_DELETE:
        return selection ? KeyUpEvent::DeleteButton : KeyUpEvent::None;
    default:
        return KeyUpEvent::None;
    }
}

} // namespace ListEngine
