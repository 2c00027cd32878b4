#pragma once

#include <QtGlobal>
#include <functional>

class QWidget;

// The way from the main window into the study plan dialog and the recordings compilation. They are made
// apart from the main window, so the program's main installs the handlers; a call without a handler does
// nothing. (The study screen and the browser are reached through shell/WindowNavigation.h.)
namespace FormsModule {

struct NavigationHandlers {
    // Shows the study plan dialog (PreferencesFrm) of a card set modally over owner.
    std::function<void(QWidget* owner, qint32 cardSetId)> ShowPreferencesFrm;
    // The File menu's "Create MP3 Recordings File": one MP3 file of the card sets' recordings.
    std::function<void()> CreateRecordingsMp3;
};

NavigationHandlers& navigationHandlers();

void ShowPreferencesFrm(QWidget* owner, qint32 cardSetId);
void CreateRecordingsMp3();

} // namespace FormsModule
