/*
 * Places the study screen's controls in twips from their design sizes and the screen's size.
 * DesignPlaces gives each control's starting rectangle. Arrange copies the given places into a
 * Pass and runs one placement step after another, each step reading places that earlier steps may
 * have set, and returns the places and visibilities that were settled. The order matters: the
 * top-right row walks leftwards from its first button, and the overlap checks come last so that
 * they read the final places.
 */
#include "study/StudyCardSetCtlLayout.h"

namespace StudyCardSetCtlLayout {

const char* const TopRightRow[6] = {"EditorReadOnlyCmd", "SettingsCMD", "CMD9", "CMD8", "CMD7", "HelpCMD"};

QHash<QString, QRectF> DesignPlaces() {
    QHash<QString, QRectF> places;
    // Every square button is 525 twips wide and high at top 15. Only BackButton keeps a fixed left
    // of 15; the others get theirs from Arrange.
    auto button = [&](const char* name, double left) { places.insert(name, QRectF(left, 15, 525, 525)); };
    button("BackButton", 15);
    button("NextButton", 0);
    button("DeleteCardCMD", 0);
    button("SuspendCardCMD", 0);
    for (const char* name : TopRightRow)
        button(name, 0);
    places.insert("PassBottomsContainer", QRectF(0, 37, 2655, 480));
    places.insert("ShowAnswerCMD", QRectF(0, 0, 2280, 960));
    places.insert("ThinkingGIF", QRectF(0, 0, 960, 960));
    // A zero width here is filled in by Arrange, which gives this control, the shadow strip and
    // the editor the screen's width.
    places.insert("PlayerCtl1", QRectF(0, 0, 0, 585));
    places.insert("notificationLBL", QRectF(0, 0, 240, 330));
    places.insert("ShadowBarImg", QRectF(0, 540, 0, 135));
    places.insert("NewEditor1", QRectF(25, 550, 0, 0));
    places.insert("StudyFinishedFrame", QRectF());
    places.insert("Image1", QRectF());
    places.insert("CongratesLBL", QRectF(0, 0, 3840, 885));
    places.insert("LabelINFO", QRectF(0, 0, 6000, 435));
    places.insert("ContinueStudyCMD", QRectF(0, 0, 3735, 855));
    places.insert("ORLabel", QRectF(0, 0, 4920, 690));
    places.insert("Back2ItroCMD", QRectF(0, 0, 3735, 855));
    return places;
}

using LayoutPass::Pass;

Result Arrange(const Input& input) {
    Pass p(input.places);
    const double sw = input.scaleWidth, sh = input.scaleHeight;
    const QString stars = QStringLiteral("PassBottomsContainer");

    p.step([&] { p.place("PlayerCtl1", 0, sh - p.height("PlayerCtl1"), sw, p.height("PlayerCtl1")); });

    // The stars and Next share the middle of the top row; they never show together.
    p.step([&] { p.setLeft(stars, sw / 2 - p.width(stars) / 2); });
    p.step([&] { p.setLeft("NextButton", sw / 2 - p.width("NextButton") / 2); });

    p.step([&] { p.setLeft(TopRightRow[0], sw - p.width(TopRightRow[0])); });
    for (int i = 1; i < 6; ++i)
        p.step([&] { p.setLeft(TopRightRow[i], p.left(TopRightRow[i - 1]) - 15 - p.width(TopRightRow[i])); });

    // Show Answer with the busy animation to its left, the pair centred.
    p.step([&] {
        // With the design widths 2280 and 960, the button starts 660 left of the centre. At width
        // 9000 it starts at 3840 and the animation at 2880.
        const double left = sw / 2 - (p.width("ShowAnswerCMD") - p.width("ThinkingGIF")) / 2;
        p.move("ShowAnswerCMD", left, sh / 2 - p.height("ShowAnswerCMD") / 2);
    });
    p.step([&] { p.move("ThinkingGIF", p.left("ShowAnswerCMD") - p.width("ThinkingGIF"), p.top("ShowAnswerCMD")); });

    p.step([&] { p.setLeft("SuspendCardCMD", p.left(stars) - p.width("SuspendCardCMD") - 150); });
    // The spacing is SuspendCardCMD's own width plus 25, so with both buttons 525 wide this leaves
    // a 25-twip gap.
    p.step([&] { p.setLeft("DeleteCardCMD", p.left("SuspendCardCMD") - p.width("SuspendCardCMD") - 25); });

    p.step([&] {
        p.place("ShadowBarImg", 0, p.top("NextButton") + p.height("NextButton"), sw, p.height("ShadowBarImg"));
    });

    p.step([&] {
        // The editor starts at 550 with a 25-twip margin on each side. At height 6000 it gets
        // 5465, or 4880 under a shown 585-twip player bar.
        double height = sh - 535;
        if (input.playerVisible)
            height -= p.height("PlayerCtl1");
        p.place("NewEditor1", 25, 550, sw - 50, height);
    });

    // The notice anchor just under the visible area, on the reading side.
    p.step([&] {
        const double w = p.width("notificationLBL");
        // Its top equals the screen height, so it starts just below the bottom edge.
        p.move("notificationLBL", input.rightToLeft ? sw - w : 0, sh);
    });

    // The end panel fills the screen; its column is centred both ways.
    p.step([&] { p.place("StudyFinishedFrame", 0, 0, sw, sh); });
    p.step([&] { p.place("Image1", 0, 0, sw, sh); });
    p.step([&] {
        const char* const column[5] = {"CongratesLBL", "LabelINFO", "ContinueStudyCMD", "ORLabel", "Back2ItroCMD"};
        const double gaps[5] = {0, 150, 225, 150, 150};
        // With the design heights the column totals 3720, plus 675 of gaps, making 4395; at height
        // 6000 the title starts at 802.5.
        double total = 0;
        for (int i = 0; i < 5; ++i)
            total += gaps[i] + p.height(column[i]);
        double top = sh / 2 - total / 2;
        for (int i = 0; i < 5; ++i) {
            top += gaps[i];
            p.move(column[i], sw / 2 - p.width(column[i]) / 2, top);
            top += p.height(column[i]);
        }
    });

    // Narrow widths: a button that the stars (or the Back button) would overlap gives way.
    for (const char* name : TopRightRow)
        p.step([&] { p.setVisible(name, !(p.right(stars) > p.left(name))); });
    for (const char* name : {"DeleteCardCMD", "SuspendCardCMD"})
        p.step([&] { p.setVisible(name, !(p.right("BackButton") > p.left(name))); });
    p.step([&] { p.setVisible("BackButton", !(p.right("BackButton") > p.left(stars))); });

    return p.result;
}

} // namespace StudyCardSetCtlLayout
