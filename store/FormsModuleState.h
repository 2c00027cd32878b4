#pragma once

#include "store/CardSetStatus.h"
#include "store/CardSets.h"

// Program-wide study state that the shell owns and the card store reads. (The GUI-level members
// of the same namespace are in controls/FormsModule.h.)
namespace FormsModule {

// The card set being shown, browsed or studied.
extern NewDBFunctionsMod::CardSetSettings CurrentCardSet;
// The counts of the card set shown or studied; the next-card choice reads its ID and daily limits.
extern NewDBFunctionsMod::CardSetInfo CurrentCardSetStatus;
// StudyKind of the running session: -1 none, 0 new only, 1 review only, 2 new and review,
// 3 more new, 4 more review, 5 more of both, 6 review ahead.
extern qint32 StudyKind;
// The card windows' reminder to rate a card was shown in this program run (it shows once at most).
extern bool RateReminderShown;

} // namespace FormsModule
