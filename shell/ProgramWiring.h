#pragma once

// What the program's main installs before the start: the main window that the start-up opens, and
// the end of the session or a termination signal as a close by the program.
#include <functional>

class IntroFrm;

namespace GraphicsModule {

// handOverScreens hands a main window that the start-up makes the screens that sit above the shell; the
// window runs it at their first use or after its list shows (IntroFrm::setScreenMaker).
void WireProgram(const std::function<void(IntroFrm*)>& handOverScreens = nullptr);

// Closes the main window as the program does (nothing is asked); its unload closes the other windows.
// A main window that refuses while it works is asked again until it has closed.
void CloseProgramWindows();

} // namespace GraphicsModule
