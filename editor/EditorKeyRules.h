#pragma once

// What the card editor does with a key in its front or back document, decided before the page sees
// the key: one plain function of the key and the editor's state, so that the rules read as a table.
namespace EditorKeyRules {

enum class Action {
    None,
    LengthNotice, // the front holds its 255 characters: the notice at the parent form
    Space,        // Enter in the front: a space at the caret instead
    Escape,       // raise escapekey
    FocusBack,
    ScrollDown, // a read-only back scrolls by 55 pixels
    ScrollUp,
    TogglePlayPause,
    Forward,
    Rewind,
    PasteFront,
    PasteBack,
    SelectAll,
};

struct KeyDown {
    int keyCode = 0; // Windows virtual-key code
    bool ctrl = false;
    bool shift = false;
    bool inBack = false;     // the back document, else the front
    int frontLength = 0;     // characters in the front text area
    bool selection = false;  // text is selected in the document
    bool readOnly = false;   // EditorReadOnly
    bool formActive = false; // the parent form is the active window
    bool visible = false;    // the control is visible
    bool backShown = false;  // the back pane shows
};

struct Decision {
    bool swallow = false; // the page never sees the key
    bool record = false;  // the key is stored as the last key-down (KeyDownCode, KeyDownCtrl, KeyDownShift)
    Action action = Action::None;
    bool operator==(const Decision&) const = default;
};

constexpr int MaxFrontLength = 255;

Decision Down(const KeyDown& key);

enum class UpAction {
    Clear, // the stored key-down becomes -1, the modifiers False
    Keep,  // an Enter or Esc that went down elsewhere: nothing changes
    Search // Ctrl+F: clear, then search cards for the selected text
};

UpAction Up(int releasedKey, bool visible, int keyDownCode, bool keyDownCtrl);

} // namespace EditorKeyRules
