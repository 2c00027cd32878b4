#pragma once

#include <QIcon>

class QWidget;

// The program icon on windows (kept apart from the card store's file procedures: it needs a window).
namespace FileHandlingMod {

// The program's icon resource "AAA" at the large and small icon sizes, loaded once and shared.
QIcon ProgramIcon();
// Gives the window the program's large and small icons.
void SetWindowIcons(QWidget* window);

} // namespace FileHandlingMod
