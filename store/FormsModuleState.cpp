/*
 * Defines the shared study state; StudyKind starts at -1, meaning no session runs.
 */
#include "store/FormsModuleState.h"

namespace FormsModule {

NewDBFunctionsMod::CardSetSettings CurrentCardSet;
NewDBFunctionsMod::CardSetInfo CurrentCardSetStatus;
qint32 StudyKind = -1;
bool RateReminderShown = false;

} // namespace FormsModule
