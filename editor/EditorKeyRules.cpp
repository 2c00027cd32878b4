/*
 * Turns a snapshot of a key-down into a Decision, and a key-up into an UpAction. Down drops every
 * key for an inactive or hidden editor, then hands the key to Front or Back by inBack. Both handle
 * their own keys first and send the remaining Ctrl combinations to CtrlKey, while plain keys pass.
 * Up reads the key-down the caller stored when a Decision had record set.
 */
#include "editor/EditorKeyRules.h"

namespace EditorKeyRules {

namespace {

constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int Space = 32;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Delete = 46;
constexpr int KeyA = 65;
constexpr int KeyF = 70;
constexpr int KeyN = 78;
constexpr int KeyO = 79;
constexpr int KeyP = 80;
constexpr int KeyV = 86;
constexpr int F5 = 116;

// A swallowed key is still recorded, so that Up can match its release.
constexpr Decision Swallow(Action action = Action::None) {
    return {true, true, action};
}
constexpr Decision Pass() {
    return {false, true, Action::None};
}

// The Ctrl combinations both documents take for themselves; the rest go through.
Decision CtrlKey(const KeyDown& key) {
    switch (key.keyCode) {
    case Space:
        return Swallow(Action::TogglePlayPause);
    case Right:
        return Swallow(Action::Forward);
    case Left:
        return Swallow(Action::Rewind);
    case KeyF: // the search starts at the key-up
    case KeyN:
    case KeyO:
    case KeyP:
        return Swallow();
    case KeyV:
        // A read-only document does not paste here: Ctrl+V goes on to the page.
        if (key.readOnly)
            return Pass();
        return Swallow(key.inBack ? Action::PasteBack : Action::PasteFront);
    case KeyA:
        return Swallow(Action::SelectAll);
    default:
        return Pass();
    }
}

Decision Front(const KeyDown& key) {
    const int k = key.keyCode;
    // This is tested before Enter, so with 255 characters and nothing selected Enter also gives
    // the notice; only deletion and arrow keys get past.
    if (!key.selection && key.frontLength == MaxFrontLength && k != Delete && k != Backspace && k != Left && k != Up &&
        k != Right && k != Down)
        return Swallow(Action::LengthNotice);
    if (k == Enter)
        return Swallow(Action::Space);
    if (k == Esc)
        return Swallow(Action::Escape);
    // Read-only: a plain Space is eaten, while Ctrl+Space still reaches CtrlKey's play/pause.
    if (k == Space && !key.ctrl && key.readOnly)
        return Swallow();
    if (k == Tab)
        return Swallow(Action::FocusBack);
    if ((k == Backspace && key.readOnly) || k == F5)
        return Swallow();
    if (!key.ctrl)
        return Pass();
    return CtrlKey(key);
}

Decision Back(const KeyDown& key) {
    const int k = key.keyCode;
    if (k == Space && !key.ctrl && key.readOnly)
        return Swallow();
    if ((k == Backspace && key.readOnly) || k == F5 || k == Tab)
        return Swallow();
    if (k == Esc)
        return Swallow(Action::Escape);
    // The arrows scroll only a read-only back that shows; otherwise they pass.
    if (key.readOnly && key.backShown && k == Down)
        return Swallow(Action::ScrollDown);
    if (key.readOnly && key.backShown && k == Up)
        return Swallow(Action::ScrollUp);
    if (!key.ctrl)
        return Pass();
    return CtrlKey(key);
}

} // namespace

Decision Down(const KeyDown& key) {
    // Keys meant for a window in the background, or for a hidden editor, never reach it.
    if (!key.formActive || !key.visible)
        return {true, false, Action::None};
    return key.inBack ? Back(key) : Front(key);
}

UpAction Up(int releasedKey, bool visible, int keyDownCode, bool keyDownCtrl) {
    if (!visible)
        return UpAction::Clear;
    // An Enter or Esc released without its own key-down here leaves the stored one alone, e.g. an
    // Esc pressed down in another window.
    if ((releasedKey == Enter && keyDownCode != Enter) || (releasedKey == Esc && keyDownCode != Esc))
        return UpAction::Keep;
    // Ctrl+F acts at its release; its key-down was swallowed with no action.
    if (keyDownCode == KeyF && keyDownCtrl)
        return UpAction::Search;
    return UpAction::Clear;
}

} // namespace EditorKeyRules
