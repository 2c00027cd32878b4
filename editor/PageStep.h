#pragma once

#include <functional>

class QObject;

namespace PageStep {

// Runs step once the current event has returned, on a zero-length timer of owner's (gone with it): a
// key handler's step that reaches outside its control. Unlike a handler of a posted event, a step that
// waits for a page gets the page's answers meanwhile.
void Later(QObject* owner, std::function<void()> step);

} // namespace PageStep
