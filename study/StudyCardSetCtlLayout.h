#pragma once

#include "controls/LayoutPass.h"

#include <QHash>
#include <QRectF>
#include <QString>

// The study screen's placement rules as one pure function, in twips. Controls are named as on the
// screen; a rectangle is left, top, width and height inside the screen (the end panel's column inside
// the panel, which fills the screen).
namespace StudyCardSetCtlLayout {

struct Input {
    double scaleWidth = 0; // client size
    double scaleHeight = 0;
    bool rightToLeft = false;
    bool playerVisible = false; // the player bar "PlayerCtl1" is shown; its height is its place's
    // Where every control is now (its design size until a pass changed it). A control missing here is
    // not placed, nor is any placement that reads it.
    QHash<QString, QRectF> places;
};

using Result = LayoutPass::Result;

// One layout pass. Every placement stands alone: one that cannot be made (a control that is missing,
// or a width or height that would be negative) is skipped and the others go on.
Result Arrange(const Input& input);

// The children's design places (tops and sizes; the pass sets what depends on the screen's size).
QHash<QString, QRectF> DesignPlaces();

// The buttons of the top-right row, from the right edge leftwards.
extern const char* const TopRightRow[6];

} // namespace StudyCardSetCtlLayout
