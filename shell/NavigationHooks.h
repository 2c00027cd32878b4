#pragma once

#include <QtGlobal>
#include <functional>

class QWidget;

// The way from the main window's overview into the study screen, the card-set browser and the study
// plan dialog. They are made apart from the main window, so the program's main installs the handlers;
// a call without a handler does nothing.
namespace FormsModule {

struct NavigationHandlers {
    // Starts a study session of this StudyKind on FormsModule::CurrentCardSet.
    std::function<void(qint32 kind)> OpenStudyWindow;
    // Shows the card-set browser for FormsModule::CurrentCardSet in this list mode (3: all its cards).
    std::function<void(qint32 listMode)> OpenStartUpFrm;
    // Shows the study plan dialog (PreferencesFrm) of a card set modally over owner.
    std::function<void(QWidget* owner, qint32 cardSetId)> ShowPreferencesFrm;
    // The File menu's "Create MP3 Recordings File": one MP3 file of the card sets' recordings.
    std::function<void()> CreateRecordingsMp3;
};

NavigationHandlers& navigationHandlers();

void OpenStudyWindow(qint32 kind);
void OpenStartUpFrm(qint32 listMode);
void ShowPreferencesFrm(QWidget* owner, qint32 cardSetId);
void CreateRecordingsMp3();

} // namespace FormsModule
