#pragma once

// Where the card editor puts its front pane, toolbar and back pane: plain geometry in twips, without
// widgets. The panes start at the control's left edge and end 60 twips less 3 pixels past its right
// edge, and overlap the toolbar and each other by 25 twips, so that no frame of a page shows.
namespace EditorLayout {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Input {
    int width = 0;  // the control, twips
    int height = 0; // twips
    bool frontVisible = false;
    bool backVisible = false;
    bool toolbarOn = false;
    bool readOnly = false;
    int frontHeight = 0;   // the front pane's height as its text needs it, twips
    int toolbarHeight = 0; // twips
    // Where the toolbar and the front pane are now (they stay where they are when not placed).
    int toolbarTop = 0;
    int frontTop = 0;
};

struct Result {
    bool frontShown = false;
    bool backShown = false;
    bool toolbarShown = false;
    Rect front;
    Rect back;
    Rect toolbar;
    int hideToolbarTop = 0;
    bool hideToolbarShown = false;
    // The separator lines' rows inside the toolbar, each across its whole width.
    int line0Top = 0;
    int line1Top = 0;
};

Result Arrange(const Input& in);

// The hide-toolbar button at the control's right edge; while editable it shows only where it does not
// cover the toolbar's last button of the top row (which ends at lastButtonRight). Twips.
struct HideButton {
    int left = 0;
    bool shown = false;
};
HideButton PlaceHideButton(int controlWidth, int buttonWidth, int lastButtonRight, bool readOnly, bool shownNow);

} // namespace EditorLayout
