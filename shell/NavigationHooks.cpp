/*
 * Keeps one process-wide table of navigation handlers and passes each call to its handler, doing
 * nothing while that handler is unset.
 */
#include "shell/NavigationHooks.h"

namespace FormsModule {

NavigationHandlers& navigationHandlers() {
    static NavigationHandlers handlers;
    return handlers;
}

void ShowPreferencesFrm(QWidget* owner, qint32 cardSetId) {
    if (navigationHandlers().ShowPreferencesFrm)
        navigationHandlers().ShowPreferencesFrm(owner, cardSetId);
}

void CreateRecordingsMp3() {
    if (navigationHandlers().CreateRecordingsMp3)
        navigationHandlers().CreateRecordingsMp3();
}

} // namespace FormsModule
