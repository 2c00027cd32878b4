#pragma once

#include <QtGlobal>

// The arithmetic of the virtual row lists, apart from any widget: how many rows fit, when the
// scroll bar is needed, its range, where GotoValue scrolls to and what a key does.
// Scroll values are 1-based record positions of the top row (the bar's Min is 1).
namespace ListEngine {

// Width of the list's scroll bar in twips.
constexpr int ScrollBarWidth = 255;

// Rows of rowHeight twips that fit in a list innerHeight twips high (a 20-twip margin); 0 when none
// fits. Numeric and independent of the locale.
qint16 VisibleRows(double innerHeight, double rowHeight);

// The bar is needed when the records do not all fit.
bool ScrollBarNeeded(qint32 rows, qint32 count);

// The bar's Max: the value that shows the last record on the bottom row, or count when all fit.
qint32 ScrollMax(qint32 rows, qint32 count);

// One page: the visible rows, or fewer when the list is shorter.
qint32 PageStep(qint32 rows, qint32 count);

// The scroll value that shows the record at position (1-based) on the bottom row, or the top of the
// list when it is among the first rows.
qint32 BottomRowScrollValue(qint32 position, qint32 rows);

// The scroll value after GotoValue of the record at position while first is the scroll value shown:
// unchanged when the record is shown, else the record becomes the bottom row.
qint32 GotoValueScroll(qint32 first, qint32 rows, qint32 position);

enum class ScrollMove { None, Up, Down, PageUp, PageDown };

// What the list knows when a key goes down. r is the selected row index; S the rows with records
// (min(rows, count)).
struct KeyState {
    int key = 0;   // virtual-key code
    int shift = 0; // Shift 1, Ctrl 2, Alt 4
    bool selection = false;
    bool bar = false;
    int r = 0;
    int S = 0;
    bool selectedShown = true; // the selected record is on one of the shown rows
    bool onLastRecord = false; // the selected record is the list's last
};

// The key's action. bringBack: GotoValue the selected record first, then ask again (the selection
// is then shown and r is its row). Otherwise the scroll move runs before the row is selected.
struct KeyAction {
    bool bringBack = false;
    ScrollMove move = ScrollMove::None;
    int selectRow = -1; // -1: no selection change
    bool operator==(const KeyAction&) const = default;
};
KeyAction KeyDownAction(const KeyState& state);

enum class KeyUpEvent { None, Click, DblClick, RightClick, DeleteButton };

// The event at key-up of key, given the key code and shift state remembered at the last key-down
// in the list (-1 when none went down there since the last key-up).
KeyUpEvent KeyUpAction(int key, int rememberedKey, int rememberedShift, bool selection);

} // namespace ListEngine
