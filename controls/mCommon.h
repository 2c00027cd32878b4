#pragma once

#include <QString>
#include <QWidget>

// Colour, cursor and process helpers. Colours are 0x00BBGGRR; a value with the high bit set is a
// system colour (0x80000000 + the system colour index), resolved against the application palette.
namespace mCommon {

// The colour itself, or for a system colour its current value.
qint32 TranslateColor(qint32 colour);
// The red, green and blue parts of the translated colour.
void SplitRGB(qint32 colour, int& red, int& green, int& blue);

// The pointer's position in logical pixels: on the screen for no widget, else in the widget's own
// coordinates (negative left of or above it).
int CursorX(const QWidget* window = nullptr);
int CursorY(const QWidget* window = nullptr);

// True when a process of this user runs a program of that name (".exe" dropped), letter case ignored.
bool IsProcessRunning(const QString& name);

// The embedded browser makes no navigation sounds here: nothing to switch off.
void DisableNavigationSounds();

// Lets the user choose a colour, the initial colour pre-selected; -1 when the user cancels.
qint32 ChooseColorDialog(QWidget* owner, bool fullOpen, qint32 initialColour);

// The colour as the text "RGB(r,g,b)" (decimal components, no blanks); system colours are resolved first.
QString FindRGB(qint32 colour);

// The colour as an RGB value with system colours resolved (an unknown system colour gives black).
qint32 ResolveColour(qint32 colour);

} // namespace mCommon
