#pragma once

#include <QtGlobal>

namespace FormsModule {

// Shows the card-set browser for CurrentCardSet in BrowseMode, remembering the mode left; listMode is what
// the browser was opened with (callers pass 3, all cards of the set). Nothing happens while the program
// has no browser screen.
void OpenStartUpFrm(qint32 listMode);

// Starts a study session of this StudyKind on CurrentCardSet in StudyMode, remembering the mode left: the
// session counters are zeroed, the study screen gets the set and shows its first card (or its end panel).
// CurrentCardSet and CurrentCardSetStatus describe the chosen set already. Nothing happens while the
// program has no study screen.
void OpenStudyWindow(qint32 kind);

// Leaves the browser or the study screen for the main window's other faces: -1 returns to the mode that
// was left (IntroFrm::PreviousMode) while the browser or the study screen is shown; any other value is the
// mode to show. The session ends (StudyKind -1) and the current card set is read again.
void BackToIntrofrm(qint32 targetMode);

} // namespace FormsModule
