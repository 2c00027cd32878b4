#include "study/DisplayCardClose.h"

namespace DisplayCardClose {

Actions Decide(const State& s) {
    Actions a;
    if (s.recordingOpen) {
        a.refuse = true;
        return a;
    }
    if (!s.cardLoaded)
        return a;
    const bool changed = s.textsChanged || s.cardRated || s.suspendToggled || s.cardSetChanged;
    if (s.deleteRequested) {
        a.deleteCard = true;
        a.removeFromStudy = s.studyKind != -1;
    } else {
        a.save = changed;
    }
    a.keepOpenOnFailure = s.byUser && (a.deleteCard || a.save);
    // A close by the program saves, but the browser's list is left as it is.
    a.updateBrowser = s.byUser && (changed || s.deleteRequested) && s.studyKind == -1;
    a.showReminder = s.starsShown && !s.cardRated && s.studyKind != -1 && !s.reminderShown && !s.deleteRequested;
    return a;
}

} // namespace DisplayCardClose
