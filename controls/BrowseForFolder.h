#pragma once

#include <QString>

namespace FileHandlingMod {

// The folder dialog, owned by the active window and opening in the user's home folder. The chosen
// folder without a final "/" (the root folder stays "/"), or "" when the user cancels. Without
// newFolder the dialog cannot make folders.
QString BrowseForFolder(const QString& title, bool newFolder);

} // namespace FileHandlingMod
