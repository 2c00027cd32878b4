#pragma once

#include <QWidget>
#include <functional>

class StudyPlayerBar;

// What the media commands ask of the main window and the study screen, which sit above them: the
// program's main installs the handlers when the main window loads. Without them there is no main window
// and no study view.
namespace MediaHooks {

struct Handlers {
    // The main window; nullptr while there is none.
    std::function<QWidget*()> MainWindow;
    // The study screen's player bar; nullptr while there is none.
    std::function<StudyPlayerBar*()> PlayerBar;
};

// The installed handlers (empty at start).
Handlers& handlers();

QWidget* MainWindow();
bool IsMainWindow(const QWidget* form);
// The form is the main window showing the study screen (its mode, from MainWindowModeSource, is 5) with
// its player bar.
bool IsStudyView(const QWidget* form);
StudyPlayerBar* PlayerBar();
// The hidden label named "notificationLBL" that a form's notices point at (a child of the form itself
// before one of a control inside it); nullptr when the form has none.
QWidget* NotificationLabel(QWidget* form);

} // namespace MediaHooks
