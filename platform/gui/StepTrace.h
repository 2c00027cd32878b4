#pragma once

#include <QByteArray>

namespace platform::StepTrace {

// A trace for the display benchmarks (bench/display_steps.cpp), off unless the environment variable
// MNEMORA_STEP_TRACE names a file. Each noted event is one line "<milliseconds> <kind> [detail]", the
// milliseconds on the system's monotonic clock (the benchmark reads the same clock):
//   call   a script sent to a page (answered or not)
//   wait   a nested event loop that waits for a page or the editor
//   window a repaint that covers (nearly) a whole window; the detail names the window, then the widget
//          that painted most
//   stars  the study screen's rating stars are shown (a second after the card)
// Start() once the application object exists; it watches the repaints. Note() costs a test of a flag
// when the trace is off.
void Start();
bool Enabled();
void Note(const char* kind, const QByteArray& detail = QByteArray());

} // namespace platform::StepTrace
