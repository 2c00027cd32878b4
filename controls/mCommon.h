#pragma once

#include <QString>
#include <QWidget>

// Colour helpers of the own controls. Colours are 0x00BBGGRR; a value with the high bit set is a
// system colour (0x80000000 + the system colour index), resolved against the application palette.
namespace mCommon {

// Lets the user choose a colour, the initial colour pre-selected; -1 when the user cancels.
qint32 ChooseColorDialog(QWidget* owner, bool fullOpen, qint32 initialColour);

// The colour as the text "RGB(r,g,b)" (decimal components, no blanks); system colours are resolved first.
QString FindRGB(qint32 colour);

// The colour as an RGB value with system colours resolved (an unknown system colour gives black).
qint32 ResolveColour(qint32 colour);

} // namespace mCommon
