#pragma once

#include <QString>
#include <functional>

// What the package window needs of the main window, which sits above it: the program's main
// installs these. The window's owner and notice anchor is FormsModule::MainWindow and the main
// window's mode comes from MainWindowModeSource; a call without a handler does nothing.
namespace PackageHooks {

struct Handlers {
    // Switches the main window to its card-set list (Mode 0 and its mode adjustment).
    std::function<void()> ShowCardSetList;
    // A package's set was merged: drop the download mark of a reused set or add the new set to the
    // list and select it, then mark its row for study.
    std::function<void(qint32 id, const QString& name, bool matchedDownloadableSet)> CardSetImported;
};

Handlers& handlers();

void ShowCardSetList();
void CardSetImported(qint32 id, const QString& name, bool matchedDownloadableSet);

// Makes MathModule::OpenImportExportFrm the window behind ControlHooks::OpenImportExportFrm, through
// which the main window's commands and the hand-over from a second instance open it.
void Install();

} // namespace PackageHooks
