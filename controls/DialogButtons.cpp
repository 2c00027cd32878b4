/*
 * Gives a dialog's main buttons one shared look: the given name and skin, a bold white 11-point
 * caption, a window-grey background and a grey frame that turns orange under the pointer.
 */
#include "controls/DialogButtons.h"

#include "controls/NewCMD.h"
#include "controls/OleColor.h"

namespace DialogButtons {

void Style(NewCMD* button, const QString& name, const QString& caption, qint32 skin) {
    button->setObjectName(name);
    button->setButtonType(skin);
    button->setCaption(caption);
    button->setFontBold(true);
    button->setFontSize(11);
    button->setFontColor(OleColor::RGB(255, 255, 255));
    button->setFontHoverColor(OleColor::RGB(255, 255, 255));
    button->setBackColor(OleColor::RGB(240, 240, 240));
    button->setBackBorderColor(OleColor::RGB(240, 240, 240));
    button->setBorderNormalColor(OleColor::RGB(179, 179, 179));
    button->setBorderHoverColor(OleColor::RGB(255, 121, 0));
}

} // namespace DialogButtons
