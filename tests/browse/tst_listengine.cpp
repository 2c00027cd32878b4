/*
 * Table-driven tests for the pure list helpers: how many rows fit a height, the scroll bar's range
 * and page, the scroll value that brings a record into view, and what a key press or release does
 * to the list. Each _data method fills a table of named rows, and its partner fetches one row and
 * compares the helper's result, so a failure names its case. No widget is created, and every
 * helper is called with plain values.
 */
#include "browse/ListEngine.h"
#include "platform/gui/Keys.h"

#include <QtTest>

using namespace ListEngine;
using namespace platform::Keys;

// Registering these types lets QTest::addColumn and QFETCH carry them through the data tables.
Q_DECLARE_METATYPE(ListEngine::KeyState)
Q_DECLARE_METATYPE(ListEngine::KeyAction)
Q_DECLARE_METATYPE(ListEngine::KeyUpEvent)

class tst_ListEngine : public QObject {
    Q_OBJECT
private slots:
    void visibleRows_data();
    void visibleRows();
    void scrollRange_data();
    void scrollRange();
    void gotoValueScroll_data();
    void gotoValueScroll();
    void keyDown_data();
    void keyDown();
    void keyUp_data();
    void keyUp();
};

// Every height holds a 20-twip margin before the rows. For example, 20 + 3*420 + 419 = 1699 gives
// (1699 - 20) / 420 = 3.997, which counts as 3 whole rows. A height still inside the margin gives
// 0.
void tst_ListEngine::visibleRows_data() {
    QTest::addColumn<double>("inner");
    QTest::addColumn<double>("rowHeight");
    QTest::addColumn<int>("rows");
    QTest::newRow("3 rows and 419 twips over") << 20.0 + 3 * 420 + 419 << 420.0 << 3;
    QTest::newRow("exactly 4 rows") << 20.0 + 4 * 420 << 420.0 << 4;
    QTest::newRow("one row") << 20.0 + 420 << 420.0 << 1;
    QTest::newRow("one twip short of a row") << 20.0 + 419 << 420.0 << 0;
    QTest::newRow("inside the margin") << 10.0 << 420.0 << 0;
    QTest::newRow("no height") << 0.0 << 600.0 << 0;
    QTest::newRow("main list rows") << 20.0 + 5 * 600 + 599 << 600.0 << 5;
    // Arithmetic with 0.1 is inexact in binary floating point, so this row checks that a quotient
    // lying a hair off 30 still yields 30 whole rows.
    QTest::newRow("fraction just under a whole") << 20.0 + 3 * 0.1 * 10 << 0.1 << 30;
    // A zero row height gives 0 rows, whatever the height.
    QTest::newRow("rows without height") << 5000.0 << 0.0 << 0;
}

void tst_ListEngine::visibleRows() {
    QFETCH(double, inner);
    QFETCH(double, rowHeight);
    QFETCH(int, rows);
    QCOMPARE(int(VisibleRows(inner, rowHeight)), rows);
}

// The bar appears only when there are more records than rows. Then the maximum is count - rows + 1
// (9 records in 8 rows give 2, and 50 give 43), and the page step is the row count. Without a bar,
// both follow the record count, so an empty list gives 0 and 0.
void tst_ListEngine::scrollRange_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("page");
    QTest::newRow("empty") << 8 << 0 << false << 0 << 0;
    QTest::newRow("fewer records than rows") << 8 << 3 << false << 3 << 3;
    QTest::newRow("exactly as many") << 8 << 8 << false << 8 << 8;
    QTest::newRow("one more") << 8 << 9 << true << 2 << 8;
    QTest::newRow("long list") << 8 << 50 << true << 43 << 8;
    // With no whole row, the bar still shows and the formula gives 5 - 0 + 1 = 6, with a page of
    // 0.
    QTest::newRow("no row fits") << 0 << 5 << true << 6 << 0;
    // 100000 - 10 + 1 = 99991 checks that the range is not cut to 16 bits.
    QTest::newRow("beyond 16 bits") << 10 << 100000 << true << 99991 << 10;
}

void tst_ListEngine::scrollRange() {
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(bool, bar);
    QFETCH(int, max);
    QFETCH(int, page);
    QCOMPARE(ScrollBarNeeded(rows, count), bar);
    QCOMPARE(ScrollMax(rows, count), max);
    QCOMPARE(PageStep(rows, count), page);
}

// The rows follow one rule. A position already in the window (first to first + rows - 1, here 10
// to 17) keeps the value. Any other position, above or below, becomes the bottom row: value =
// position - rows + 1, held at 1 at least. So 30 in 8 rows gives 23, and 3 gives 1.
void tst_ListEngine::gotoValueScroll_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("value");
    QTest::newRow("below the window: becomes the bottom row") << 1 << 8 << 30 << 23;
    QTest::newRow("above, near the top: the top of the list") << 20 << 8 << 3 << 1;
    QTest::newRow("above, further down: the bottom row") << 20 << 8 << 15 << 8;
    QTest::newRow("shown at the top") << 10 << 8 << 10 << 10;
    QTest::newRow("shown at the bottom") << 10 << 8 << 17 << 10;
    QTest::newRow("one below the window") << 10 << 8 << 18 << 11;
    // One above the window gives 9 - 8 + 1 = 2, not 9: above the window too, the record lands on
    // the bottom row.
    QTest::newRow("one above the window") << 10 << 8 << 9 << 2;
    QTest::newRow("the last record") << 1 << 8 << 50 << 43;
}

void tst_ListEngine::gotoValueScroll() {
    QFETCH(int, first);
    QFETCH(int, rows);
    QFETCH(int, position);
    QFETCH(int, value);
    QCOMPARE(GotoValueScroll(first, rows, position), value);
}

namespace {

// Builds a KeyState from positional values. Shift follows the row names below: 0 plain, 1 Shift, 2
// Ctrl, 3 both. The last four parameters default to 0, 8, true and false.
KeyState State(int key, int shift, bool selection, bool bar, int r = 0, int S = 8, bool shown = true,
               bool last = false) {
    KeyState s;
    s.key = key;
    s.shift = shift;
    s.selection = selection;
    s.bar = bar;
    s.r = r;
    s.S = S;
    s.selectedShown = shown;
    s.onLastRecord = last;
    return s;
}

// Expected result. A selectRow of -1 means no row is to be selected, and bringBack defaults to
// false.
KeyAction Act(ScrollMove move, int row = -1, bool bringBack = false) {
    KeyAction a;
    a.move = move;
    a.selectRow = row;
    a.bringBack = bringBack;
    return a;
}

} // namespace

void tst_ListEngine::keyDown_data() {
    QTest::addColumn<KeyState>("state");
    QTest::addColumn<KeyAction>("action");
    const auto none = ScrollMove::None;
    // Ctrl scrolls only, with a bar, whatever the selection.
    QTest::newRow("ctrl+down, bar") << State(VK_DOWN, 2, true, true, 7) << Act(ScrollMove::Down);
    QTest::newRow("ctrl+up, bar") << State(VK_UP, 2, true, true, 0) << Act(ScrollMove::Up);
    QTest::newRow("ctrl+pgdn, bar") << State(VK_NEXT, 2, false, true) << Act(ScrollMove::PageDown);
    QTest::newRow("ctrl+pgup, bar") << State(VK_PRIOR, 2, false, true) << Act(ScrollMove::PageUp);
    QTest::newRow("ctrl+down, no bar") << State(VK_DOWN, 2, true, false, 2) << Act(none);
    // Ctrl with Shift (3) is treated as a plain Down, so without a bar the selection moves to the
    // next row, like the shift+down row below.
    QTest::newRow("ctrl+shift+down acts as down") << State(VK_DOWN, 3, true, false, 2) << Act(none, 3);
    // No selection: the bar scrolls, without a bar nothing.
    QTest::newRow("down, no selection, bar") << State(VK_DOWN, 0, false, true) << Act(ScrollMove::Down);
    QTest::newRow("pgup, no selection, bar") << State(VK_PRIOR, 0, false, true) << Act(ScrollMove::PageUp);
    QTest::newRow("down, no selection, no bar") << State(VK_DOWN, 0, false, false) << Act(none);
    // Selection without a bar moves within the rows.
    QTest::newRow("down, no bar") << State(VK_DOWN, 0, true, false, 2, 5) << Act(none, 3);
    // On the last row without a bar, Down has nowhere to go, so neither a scroll nor a new row is
    // asked for.
    QTest::newRow("down on the last row, no bar") << State(VK_DOWN, 0, true, false, 4, 5) << Act(none);
    QTest::newRow("pgdn, no bar") << State(VK_NEXT, 0, true, false, 1, 5) << Act(none, 4);
    QTest::newRow("up, no bar") << State(VK_UP, 0, true, false, 2, 5) << Act(none, 1);
    QTest::newRow("up on row 0, no bar") << State(VK_UP, 0, true, false, 0, 5) << Act(none);
    QTest::newRow("pgup, no bar") << State(VK_PRIOR, 0, true, false, 3, 5) << Act(none, 0);
    QTest::newRow("shift+down, no bar") << State(VK_DOWN, 1, true, false, 2, 5) << Act(none, 3);
    // Selection with a bar: at the edge row scroll and reselect it, else move.
    QTest::newRow("down on the bottom row") << State(VK_DOWN, 0, true, true, 7) << Act(ScrollMove::Down, 7);
    QTest::newRow("down inside") << State(VK_DOWN, 0, true, true, 3) << Act(none, 4);
    // Down inside the window does nothing when the selection is on the last record, even though it
    // is not on the bottom row.
    QTest::newRow("down inside on the last record") << State(VK_DOWN, 0, true, true, 3, 8, true, true) << Act(none);
    QTest::newRow("pgdn on the bottom row") << State(VK_NEXT, 0, true, true, 7) << Act(ScrollMove::PageDown, 7);
    QTest::newRow("pgdn inside") << State(VK_NEXT, 0, true, true, 2) << Act(none, 7);
    QTest::newRow("up on row 0") << State(VK_UP, 0, true, true, 0) << Act(ScrollMove::Up, 0);
    QTest::newRow("up inside") << State(VK_UP, 0, true, true, 5) << Act(none, 4);
    QTest::newRow("pgup on row 0") << State(VK_PRIOR, 0, true, true, 0) << Act(ScrollMove::PageUp, 0);
    QTest::newRow("pgup inside") << State(VK_PRIOR, 0, true, true, 5) << Act(none, 0);
    // A scrolled-off selection comes back first for Up and Down, not for the page keys.
    QTest::newRow("up, selection scrolled off") << State(VK_UP, 0, true, true, 3, 8, false) << Act(none, -1, true);
    QTest::newRow("down, selection scrolled off") << State(VK_DOWN, 0, true, true, 3, 8, false) << Act(none, -1, true);
    // Page keys ignore the scrolled-off state and select as if the selection were shown.
    QTest::newRow("pgdn, selection scrolled off") << State(VK_NEXT, 0, true, true, 3, 8, false) << Act(none, 7);
    // Other keys do nothing here.
    QTest::newRow("enter") << State(VK_RETURN, 0, true, true, 3) << Act(none);
    QTest::newRow("home") << State(VK_HOME, 0, true, true, 3) << Act(none);
}

void tst_ListEngine::keyDown() {
    QFETCH(KeyState, state);
    QFETCH(KeyAction, action);
    // The three fields are compared one by one, the enum through int, so a failure names the field
    // that differs.
    const KeyAction got = KeyDownAction(state);
    QCOMPARE(got.bringBack, action.bringBack);
    QCOMPARE(int(got.move), int(action.move));
    QCOMPARE(got.selectRow, action.selectRow);
}

// rememberedKey and rememberedShift are what the matching key press left behind. A -1 in both
// stands for a key that went down outside the list.
void tst_ListEngine::keyUp_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("rememberedKey");
    QTest::addColumn<int>("rememberedShift");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<KeyUpEvent>("event");
    // Arrow and page keys released after a plain press raise Click whether or not there is a
    // selection, while a Ctrl press (shift 2) raises nothing.
    QTest::newRow("down") << int(VK_DOWN) << int(VK_DOWN) << 0 << false << KeyUpEvent::Click;
    QTest::newRow("pgup") << int(VK_PRIOR) << int(VK_PRIOR) << 0 << true << KeyUpEvent::Click;
    QTest::newRow("ctrl+down") << int(VK_DOWN) << int(VK_DOWN) << 2 << true << KeyUpEvent::None;
    QTest::newRow("down went down elsewhere") << int(VK_DOWN) << -1 << -1 << true << KeyUpEvent::None;
    QTest::newRow("enter") << int(VK_RETURN) << int(VK_RETURN) << 0 << true << KeyUpEvent::DblClick;
    QTest::newRow("enter without selection") << int(VK_RETURN) << int(VK_RETURN) << 0 << false << KeyUpEvent::None;
    // Enter raises DblClick only if Enter itself was the remembered press, without Shift, and a
    // row is selected.
    QTest::newRow("enter after another key") << int(VK_RETURN) << int(VK_DOWN) << 0 << true << KeyUpEvent::None;
    QTest::newRow("enter went down elsewhere") << int(VK_RETURN) << -1 << -1 << true << KeyUpEvent::None;
    QTest::newRow("shift+enter") << int(VK_RETURN) << int(VK_RETURN) << 1 << true << KeyUpEvent::None;
    // The menu key and Delete also need a selection, and Escape raises nothing here.
    QTest::newRow("menu key") << int(VK_APPS) << int(VK_APPS) << 0 << true << KeyUpEvent::RightClick;
    QTest::newRow("menu key without selection") << int(VK_APPS) << int(VK_APPS) << 0 << false << KeyUpEvent::None;
    QTest::newRow("delete") << int(VK_DELETE) << int(VK_DELETE) << 0 << true << KeyUpEvent::DeleteButton;
    QTest::newRow("delete without selection") << int(VK_DELETE) << int(VK_DELETE) << 0 << false << KeyUpEvent::None;
    QTest::newRow("escape") << int(VK_ESCAPE) << int(VK_ESCAPE) << 0 << true << KeyUpEvent::None;
}

void tst_ListEngine::keyUp() {
    QFETCH(int, key);
    QFETCH(int, rememberedKey);
    QFETCH(int, rememberedShift);
    QFETCH(bool, selection);
    QFETCH(KeyUpEvent, event);
    QCOMPARE(int(KeyUpAction(key, rememberedKey, rememberedShift, selection)), int(event));
}

// No QApplication is created, since every helper tested here works on plain values.
QTEST_APPLESS_MAIN(tst_ListEngine)
#include "tst_listengine.moc"
