#pragma once

#include <QtGlobal>
#include <functional>

// The way from the main window's overview into the study screen and the card-set browser. Both sit
// above the shell, so the program's main installs the handlers; a call without a handler does nothing.
namespace FormsModule {

struct NavigationHandlers {
    // Starts a study session of this StudyKind on FormsModule::CurrentCardSet.
    std::function<void(qint32 kind)> OpenStudyWindow;
    // Shows the card-set browser for FormsModule::CurrentCardSet in this list mode (3: all its cards).
    std::function<void(qint32 listMode)> OpenStartUpFrm;
};

NavigationHandlers& navigationHandlers();

void OpenStudyWindow(qint32 kind);
void OpenStartUpFrm(qint32 listMode);

} // namespace FormsModule
