#pragma once

#include <QWidget>
#include <functional>

// What the media commands ask of the main window, which sits above them: the program's main installs the
// handler when the main window loads. Without it there is no main window.
namespace MediaHooks {

struct Handlers {
    // The main window; nullptr while there is none.
    std::function<QWidget*()> MainWindow;
};

// The installed handlers (empty at start).
Handlers& handlers();

QWidget* MainWindow();
bool IsMainWindow(const QWidget* form);
// The hidden label named "notificationLBL" that a form's notices point at (a child of the form itself
// before one of a control inside it); nullptr when the form has none.
QWidget* NotificationLabel(QWidget* form);

} // namespace MediaHooks
