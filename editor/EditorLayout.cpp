#include "editor/EditorLayout.h"

#include "platform/Twips.h"

namespace EditorLayout {

namespace {

constexpr int Overlap = 25; // twips
constexpr int EdgePixels = 3;
// Our pages draw no frame at their left edge, so the panes start at the control's: 3 pixels further
// left, as a framed page would need, the first pixels of every line would be cut off. Their right
// edge stays where it was, so the page's scroll bar keeps its width.
constexpr int PaneLeft = 0;
constexpr int PaneExtraWidth = 60; // twips

} // namespace

Result Arrange(const Input& in) {
    using platform::Twips::TwipsPerPixelX;
    using platform::Twips::TwipsPerPixelY;
    Result r;
    r.backShown = in.backVisible;
    r.frontShown = in.frontVisible;
    r.toolbarShown = in.backVisible && in.toolbarOn;

    const int paneWidth = in.width + PaneExtraWidth - EdgePixels * TwipsPerPixelX;
    r.front = {PaneLeft, in.frontTop, paneWidth, in.frontHeight};
    r.back.left = PaneLeft;
    r.back.width = paneWidth;
    r.toolbar = {0, in.toolbarTop, in.width, in.toolbarHeight};

    if (in.frontVisible) {
        r.front.top = -Overlap;
        const int t = r.front.height + r.front.top - Overlap;
        if (in.toolbarOn) {
            r.toolbar.top = t;
            r.back.top = t + in.toolbarHeight - Overlap;
        } else {
            r.back.top = t - Overlap;
        }
    } else if (in.toolbarOn) {
        r.toolbar.top = 0;
        r.back.top = in.toolbarHeight - Overlap;
    } else {
        r.back.top = -Overlap;
    }
    r.back.height = in.height - r.back.top + EdgePixels * TwipsPerPixelY;

    r.hideToolbarTop = (in.toolbarOn ? r.toolbar.top : r.back.top) + 50;
    r.hideToolbarShown = !in.readOnly;
    r.line0Top = 0;
    r.line1Top = in.toolbarHeight - 10;
    return r;
}

HideButton PlaceHideButton(int controlWidth, int buttonWidth, int lastButtonRight, bool readOnly, bool shownNow) {
    HideButton b;
    b.left = controlWidth - buttonWidth - 50;
    b.shown = readOnly ? shownNow : lastButtonRight <= b.left;
    return b;
}

} // namespace EditorLayout
