#pragma once

#include <functional>

// What the package window needs of the main window, which sits above it: the program's main
// installs these. The window's owner and notice anchor is FormsModule::MainWindow and the main
// window's mode comes from MainWindowModeSource; a call without a handler does nothing.
namespace PackageHooks {

struct Handlers {
    // Switches the main window to its card-set list (Mode 0 and its mode adjustment).
    std::function<void()> ShowCardSetList;
};

Handlers& handlers();

void ShowCardSetList();

// Makes MathModule::OpenImportExportFrm the window behind ControlHooks::OpenImportExportFrm, through
// which the main window's commands and the hand-over from a second instance open it.
void Install();

} // namespace PackageHooks
