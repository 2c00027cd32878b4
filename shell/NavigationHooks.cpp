#include "shell/NavigationHooks.h"

namespace FormsModule {

NavigationHandlers& navigationHandlers() {
    static NavigationHandlers handlers;
    return handlers;
}

void OpenStudyWindow(qint32 kind) {
    if (navigationHandlers().OpenStudyWindow)
        navigationHandlers().OpenStudyWindow(kind);
}

void OpenStartUpFrm(qint32 listMode) {
    if (navigationHandlers().OpenStartUpFrm)
        navigationHandlers().OpenStartUpFrm(listMode);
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
