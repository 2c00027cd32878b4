#pragma once

#include "controls/LayoutPass.h"

#include <QHash>
#include <QRectF>
#include <QString>

// The main window's placement rules as one pure function, in twips. Controls are named as on the
// window; a rectangle is left, top, width and height inside the control's own container (the top bar,
// the link group, the bottom bar, the overview panel, the statistics panel or the window).
namespace IntroFrmLayout {

struct Input {
    qint32 mode = 0; // MainWindowMode
    bool rightToLeft = false;
    double scaleWidth = 0; // client size
    double scaleHeight = 0;
    double width = 0; // outer size
    double height = 0;
    bool listHasRows = false;
    // Where every control of the window is now (its designed size until a pass changed it). A control
    // missing here is not placed, nor is any placement that reads it.
    QHash<QString, QRectF> places;
};

using Result = LayoutPass::Result;

// One layout pass for the mode. Every placement stands alone: one that cannot be made (a control that
// is missing, or a width or height that would be negative) is skipped and the others go on.
Result Arrange(const Input& input);

} // namespace IntroFrmLayout
