#pragma once

namespace platform {

// Lets pending window events run, as long work on the single GUI thread must. While a
// DoEventsInputHold lives (a page wait holds one), the learner's input stays queued here too: a handler
// that runs inside the wait would otherwise let in the input the wait holds back.
void DoEvents();

// Keeps the learner's input out of every DoEvents call for its life; it is handled once none lives.
class DoEventsInputHold {
public:
    DoEventsInputHold();
    ~DoEventsInputHold();
    DoEventsInputHold(const DoEventsInputHold&) = delete;
    DoEventsInputHold& operator=(const DoEventsInputHold&) = delete;
};

} // namespace platform
