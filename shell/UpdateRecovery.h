#pragma once

#include <QString>

// An update that a kill interrupted while it put its files in place is finished, or put back, by the
// next start of the main program before anything of the program runs: the learner gets a working
// program at once, never a start that only hands the work to the updater and ends.
namespace UpdateRecovery {

// First thing in main(), before the application object exists. When the new files are in place it
// runs the new program file in this process, with the same arguments; when the old files were put
// back, a notice for the learner waits in TakeNotice(). Does nothing while an updater runs.
void AtStart(char** argv);

// The notice about an update that was put back, once; "" otherwise.
QString TakeNotice();

} // namespace UpdateRecovery
