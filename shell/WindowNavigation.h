#pragma once

#include <QtGlobal>

namespace FormsModule {

// Leaves the browser or the study screen for the main window's other faces: -1 returns to the mode that
// was left (IntroFrm::PreviousMode) while the browser or the study screen is shown; any other value is the
// mode to show. The session ends (StudyKind -1) and the current card set is read again.
void BackToIntrofrm(qint32 targetMode);

} // namespace FormsModule
