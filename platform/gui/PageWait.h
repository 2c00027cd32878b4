#pragma once

#include <QPointer>
#include <QWidget>

class QEventLoop;

namespace platform {

// The nested loop in which the browser control waits for its page (a load, a script's answer).
//
// The wait is where the rest of the program could otherwise cut in under a caller that then carries
// on with objects that are gone. So while it runs:
//  - the learner's input (keys, clicks, wheel turns, the window manager's close button) is held back
//    and handled, in order, once the wait is over: nothing of it is lost; DoEvents holds it back too;
//  - a window that the program itself closes meanwhile (a timer, a signal, the end of a session) is
//    closed once no page wait runs any more. Modal windows that open and close inside a wait (a
//    message a timer shows) are the exception, unless a waiting page lies in them;
//  - widgets given to deleteLater() meanwhile are deleted once no page wait runs any more.
// Timers, the engine's work and sockets still run, and code may delete objects outright, so a caller
// holds its objects by QPointer across a wait and stops when they are gone.
namespace PageWait {

// Runs loop until it quits, as above. host: the waiting browser control.
void run(QEventLoop& loop, QWidget* host);

// Lets pending events run once, as a page wait does (a moment for a page that was just written).
void letEventsRun(QWidget* host);

// A page wait is under way (it may have nested further loops meanwhile).
bool running();

} // namespace PageWait

} // namespace platform
