/*
 * Computes where each of the main window's controls goes for the current mode, as a sequence of
 * rules over named places. Arrange picks the rules by input.mode: modes 0, 1 and 3 share the
 * top-bar rules and then add the list, overview or statistics rules; modes 4 and 5 give one hosted
 * control the whole scaled area; any other mode gets only the common tail. Each rule is one p.step
 * that reads other places by name, so a rule must follow the step that sets any place it reads.
 * The waiting overlay and the notification label are placed last for every mode, and p.result is
 * returned.
 */
#include "shell/IntroFrmLayout.h"

#include "platform/Twips.h"

#include <algorithm>

namespace IntroFrmLayout {

namespace {

// The rules also read the window's mode, size and direction.
class Pass : public LayoutPass::Pass {
public:
    // Holds a reference to the input, so the input must outlive the pass; Arrange keeps both on
    // its own stack.
    explicit Pass(const Input& input) : LayoutPass::Pass(input.places), in(input) {}
    const Input& in;
};

// TopPic keeps its top and height and spans the full width. The banner fills the space from
// BackCMD's right edge to the right side: with sw 12000 and BackCMD ending at 900, it gets left
// 900 and width 11100.
void TopBarModes(Pass& p) {
    const double sw = p.in.scaleWidth;
    p.step([&] { p.place("TopPic", 0, p.top("TopPic"), sw, p.height("TopPic")); });
    p.step([&] {
        const double left = p.right("BackCMD");
        p.place("BannerLBL", left, 0, sw - left, p.height("BannerLBL"));
    });
}

void ListMode(Pass& p) {
    const double sw = p.in.scaleWidth, sh = p.in.scaleHeight;
    p.step([&] { p.place("BackLabel2", 0, p.height("TopPic"), sw, p.height("BackLabel2")); });
    p.step([&] {
        // With rows, the shadow sits under the header strip; with an empty list there is no strip
        // to follow, so it sits directly under TopPic.
        const double top = p.in.listHasRows ? p.bottom("BackLabel2") : p.height("TopPic");
        p.place("ShadowBarImg", 0, top, sw, p.height("ShadowBarImg"));
    });
    // There is a 120 margin on each side and a fixed top of 960, and the height leaves room for
    // Picture1 plus a 200 gap. With sh 9000 and Picture1 600 high, the height is 9000 - 960 - 600
    // - 200 = 7240. Only Picture1's height is read, not its top, so this step may come before
    // Picture1 is placed.
    p.step([&] { p.place("DecksList", 120, 960, sw - 240, sh - 960 - p.height("Picture1") - 200); });
    p.step([&] { p.place("Picture1", 0, sh - p.height("Picture1"), sw, p.height("Picture1")); });
    p.step([&] { p.place("ShadowBar2", 0, p.top("Picture1") - p.height("ShadowBar2"), sw, p.height("ShadowBar2")); });
    p.step([&] { p.setLeft("SharedListsCmd", sw / 2 - p.width("SharedListsCmd") / 2); });

    // Left-to-right, the menus run from 180 with 75 between them and the list buttons run leftward
    // from the right edge with 25 between them. Right-to-left mirrors both.
    if (!p.in.rightToLeft) {
        p.step([&] { p.setLeft("FileMnu", 180); });
        p.step([&] { p.setLeft("SettingCMD", p.right("FileMnu") + 75); });
        p.step([&] { p.setLeft("HelpMnu", p.right("SettingCMD") + 75); });
        p.step([&] { p.setLeft("Label1", p.left("DecksList")); });
        p.step([&] { p.setLeft("MoveCardSetUpCMD", sw - p.width("MoveCardSetUpCMD") - 25); });
        p.step(
            [&] { p.setLeft("MoveCardSetDownCMD", p.left("MoveCardSetUpCMD") - p.width("MoveCardSetDownCMD") - 25); });
        p.step([&] { p.setLeft("RefreshCMD", p.left("MoveCardSetDownCMD") - p.width("RefreshCMD") - 25); });
        p.step([&] { p.setLeft("VersionNumLBL", sw - p.width("VersionNumLBL") - 50); });
        // The version label shows only when the help button's right edge does not pass the label's
        // left edge, so on a narrow window it hides rather than overlapping the menus.
        p.step([&] { p.setVisible("VersionNumLBL", p.right("HelpMnu") <= p.left("VersionNumLBL")); });
    } else {
        p.step([&] { p.setLeft("FileMnu", sw - p.width("FileMnu") - 180); });
        p.step([&] { p.setLeft("SettingCMD", p.left("FileMnu") - p.width("SettingCMD") - 75); });
        p.step([&] { p.setLeft("HelpMnu", p.left("SettingCMD") - p.width("HelpMnu") - 75); });
        p.step([&] { p.setLeft("Label1", p.right("DecksList") - p.width("Label1")); });
        p.step([&] { p.setLeft("RefreshCMD", 25); });
        p.step([&] { p.setLeft("MoveCardSetUpCMD", p.right("RefreshCMD") + 25); });
        p.step([&] { p.setLeft("MoveCardSetDownCMD", p.right("MoveCardSetUpCMD") + 25); });
        p.step([&] { p.setLeft("VersionNumLBL", 105); });
        p.step([&] { p.setVisible("VersionNumLBL", p.right("VersionNumLBL") <= p.left("HelpMnu")); });
        // The link buttons in reading order from the left; the donation button follows the other two
        // instead of overlapping them.
        p.step([&] { p.setLeft("LikeCMD", 0); });
        p.step([&] { p.setLeft("OpenWebsiteCMD", p.right("LikeCMD") + 15); });
        p.step([&] { p.setLeft("CMD4", p.right("OpenWebsiteCMD") + 15); });
    }

    // The instructions cover the list's column from Label1's top and are 420 taller than the list.
    p.step([&] {
        p.place("InstructionsCtl", p.left("DecksList"), p.top("Label1"), p.width("DecksList"),
                p.height("DecksList") + 420);
    });
}

void OverviewMode(Pass& p) {
    const double sw = p.in.scaleWidth, sh = p.in.scaleHeight;
    constexpr double SeparatorLine = 930; // the overview panel's line under its links
    // The notice covers the congratulations frame below it exactly; both stay inside the panel's frame line,
    // so the notice wraps within the panel instead of covering its frame on both sides.
    constexpr double FrameLine = 15;
    for (const char* name : {"ContinueFrame", "InfoLbl"})
        p.step([&] { p.place(name, FrameLine, SeparatorLine + 50, p.width("Picture2") - 2 * FrameLine, 2175); });
    p.step(
        [&] { p.place("CardSetStatusBar", 0, sh - p.height("CardSetStatusBar"), sw, p.height("CardSetStatusBar")); });
    p.step([&] { p.place("CongratesLBL", 0, 0, p.width("ContinueFrame"), p.height("CongratesLBL")); });
    p.step([&] {
        const double w = p.width("Picture2"), h = p.height("Picture2"), bar = p.height("TopPic");
        // The panel is centred in the scaled height, moved up by half the top bar and down by half
        // the status bar, but never above the top bar. With sh 9000, panel height 4000, bar 800
        // and status bar 400, the top is 4500 - 2000 - 400 + 200 = 2300.
        const double top = std::max(bar, sh / 2 - h / 2 - bar / 2 + p.height("CardSetStatusBar") / 2);
        p.place("Picture2", sw / 2 - w / 2, top, w, h);
    });
    p.step([&] {
        const QRectF panel = p.at("Picture2");
        p.place("Frame1", panel.left(), panel.top(), panel.width(), panel.height());
    });
    p.step([&] {
        const QRectF r = p.at("ShowStatisticsCMD");
        p.place("ShowStatisticsCMD", sw / 2 - r.width() / 2, p.bottom("Picture2"), r.width(), r.height());
    });
    p.step([&] {
        const double bar = p.height("TopPic");
        // This test uses the window's height, not the scaled height. Below 7950 the status bar is
        // hidden, and Image1 runs from the top bar to the bottom.
        const bool withStatus = p.in.height >= 7950;
        p.step([&] { p.setVisible("CardSetStatusBar", withStatus); });
        const double status = withStatus ? p.height("CardSetStatusBar") : 0;
        p.place("Image1", 0, bar, sw, sh - status - bar);
    });
    // The background picture is never drawn smaller than at 11400 x 10080: it overflows both sides.
    p.step([&] {
        if (p.in.width < 11400) {
            // With a width of 10000, d is 1400, so Image1 starts at -700 and is sw + 1400 wide. It
            // keeps the top and height set by the step before.
            const double d = platform::Twips::RoundHalfEven(11400 - p.in.width);
            const QRectF r = p.at("Image1");
            p.place("Image1", -d / 2, r.top(), sw + d, r.height());
        }
    });
    p.step([&] {
        // The vertical overflow works the same way and keeps the width and left edge set by the
        // horizontal step.
        if (p.in.height < 10080) {
            const double d = platform::Twips::RoundHalfEven(10080 - p.in.height);
            const QRectF r = p.at("Image1");
            p.place("Image1", r.left(), -d / 2, r.width(), sh + d);
        }
    });
}

void StatisticsMode(Pass& p) {
    const double sw = p.in.scaleWidth, sh = p.in.scaleHeight;
    p.step([&] { p.place("ShadowImgGray", 0, p.bottom("TopPic"), sw, p.height("ShadowImgGray")); });
    p.step([&] { p.place("StatisticsPic", 25, p.height("TopPic"), sw - 25, sh); });
    p.step([&] { p.place("StatisticsHeadingLBL", 55, 225, sw - 55, p.height("StatisticsHeadingLBL")); });
    p.step([&] {
        const double top = p.bottom("StatisticsHeadingLBL") + 75;
        // The chart starts 75 below the heading and loses 1.5 times its own top from the picture's
        // height. With the heading's bottom at 700, the top is 775 and the chart is 1162.5 shorter
        // than StatisticsPic.
        p.place("MSChart1", 120, top, p.width("StatisticsPic") - 500, p.height("StatisticsPic") - 1.5 * top);
    });
}

} // namespace

Result Arrange(const Input& input) {
    Pass p(input);
    const double sw = input.scaleWidth, sh = input.scaleHeight;
    switch (input.mode) {
    case 0:
        TopBarModes(p);
        ListMode(p);
        break;
    case 1:
        TopBarModes(p);
        OverviewMode(p);
        break;
    case 3:
        TopBarModes(p);
        StatisticsMode(p);
        break;
    case 4:
        p.step([&] { p.place("CardSetBrowserCtl1", 0, 0, sw, sh); });
        break;
    case 5:
        p.step([&] { p.place("StudyCardSetCtl1", 0, 0, sw, sh); });
        break;
    default:
        break;
    }

    // The overlay covers the whole window size, not the scaled area, and the spinner keeps its
    // size centred within it.
    p.step([&] { p.place("GIFcontainer", 0, 0, input.width, input.height); });
    p.step([&] {
        const QRectF gif = p.at("WaitingGIF");
        p.place("WaitingGIF", (p.width("GIFcontainer") - gif.width()) / 2,
                (p.height("GIFcontainer") - gif.height()) / 2, gif.width(), gif.height());
    });
    p.step([&] {
        const QRectF anchor = p.at("notificationLBL");
        // The label keeps its size, and its top is set at sh, the scaled area's bottom. It sits at
        // the left in right-to-left layouts and flush right otherwise.
        p.place("notificationLBL", input.rightToLeft ? 0 : sw - anchor.width(), sh, anchor.width(), anchor.height());
    });
    return p.result;
}

} // namespace IntroFrmLayout
