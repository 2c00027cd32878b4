/*
 * Creates the study screens' shared tool button with a fixed look: white background, black caption
 * that turns blue on hover, and a grey border that turns orange.
 */
#include "study/StudyButtons.h"

#include "controls/OleColor.h"
#include "controls/cmd.h"
#include "platform/Twips.h"

namespace StudyButtons {

cmd* Tool(QWidget* parent, const char* name) {
    auto* button = new cmd(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setBackColor(OleColor::RGB(255, 255, 255));
    button->setBackBorderColor(OleColor::RGB(255, 255, 255));
    button->setFontColor(OleColor::RGB(0, 0, 0));
    button->setFontHoverColor(OleColor::RGB(0, 0, 255));
    button->setBorder(true);
    button->setBorderNormalColor(OleColor::RGB(179, 179, 179));
    button->setBorderHoverColor(OleColor::RGB(255, 121, 0));
    // The 525-twip square is converted to pixels separately for each axis.
    button->resize(platform::Twips::ToPixelsX(525), platform::Twips::ToPixelsY(525));
    return button;
}

} // namespace StudyButtons
