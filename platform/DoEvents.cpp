/*
 * Runs pending Qt events when asked, leaving user input queued while any DoEventsInputHold object
 * is alive.
 */
#include "platform/DoEvents.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace platform {

namespace {
// Count of living holds, so holds may nest.
int holds = 0;
} // namespace

void DoEvents() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(holds > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

DoEventsInputHold::DoEventsInputHold() {
    ++holds;
}

DoEventsInputHold::~DoEventsInputHold() {
    --holds;
}

} // namespace platform
