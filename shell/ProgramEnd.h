#pragma once

#include <functional>

class QCloseEvent;

// How the program tells a close by the user from one by the program, and how it ends.
namespace GraphicsModule {

// A close by the user is a spontaneous close (close box, system menu, Alt+F4) or Escape; every
// other close is the program's, and so is every close once the program is ending.
bool IsCloseByUser(const QCloseEvent* event, bool byEscape);
// Set when the session ends (logout, shutdown) or a termination signal arrives.
bool ProgramIsEnding();
void SetProgramIsEnding(bool ending);

enum class ProgramEnd {
    Normal, // the windows are gone: the event loop stops
    AtOnce, // after a fatal start-up error: the process ends at once, no window is unloaded
};
// Tests install a routine of their own to see the end happen; an empty routine restores the real one.
using EndRoutine = std::function<void(ProgramEnd how)>;
void SetEndRoutine(EndRoutine routine);
void EndProgram();
void EndProcessAtOnce();
// True once EndProgram ran (it may run before the main loop starts).
bool ProgramEnded();
// The program's main event loop; returns its exit code.
int RunMainLoop();
// From the program's end on: the main loop stops once no window is shown. The window system's own quit
// at the last window's close is taken away by any wait that starts after it (a window deciding its work
// as it goes), and the program would stay without a window.
void QuitWhenNoWindowLeft();

} // namespace GraphicsModule
