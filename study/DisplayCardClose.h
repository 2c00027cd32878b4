#pragma once

#include <QtGlobal>

// What closing a card preview window does, decided from the window's state alone, so that every
// combination can be checked without a window. The window carries the actions out in this order:
// refuse, or delete (and leave the study history) or save, then keep the browser in step, then remind.
namespace DisplayCardClose {

struct State {
    bool recordingOpen = false; // the recording window is open (whichever window started it)
    bool cardLoaded = false;    // the card was set and shown
    bool textsChanged = false;
    bool cardSetChanged = false;
    bool deleteRequested = false;
    bool cardRated = false;
    bool suspendToggled = false;
    bool byUser = false;        // the learner closed it, or the window itself (star, delete, Esc)
    bool starsShown = false;    // the rating stars were offered
    qint32 studyKind = -1;      // -1: no study session runs
    bool reminderShown = false; // the rating reminder was shown before in this program run
};

struct Actions {
    bool refuse = false; // stay open and give the recording window the focus; nothing else happens
    bool deleteCard = false;
    bool removeFromStudy = false; // the deleted card leaves the study history
    bool save = false;
    // A refused save or delete keeps the window open with a notice (the learner's edits stay); a close
    // by the program goes on.
    bool keepOpenOnFailure = false;
    bool updateBrowser = false;
    bool showReminder = false;
};

Actions Decide(const State& state);

} // namespace DisplayCardClose
