#pragma once

namespace platform {

// Lets pending window events run, as long work on the single GUI thread must.
void DoEvents();

} // namespace platform
