#pragma once

#include <QString>

// Where the open and save dialogs start: in the folder last used for the same kind of file (pictures,
// audio, video, subtitles, card-set packages), kept in the settings store, so that a learner who adds
// twenty pictures from one folder finds it again each time.
namespace FileDialogFolders {

// The kind a dialog's filter asks for, by the extension of its first pattern: "Pictures", "Audio",
// "Video", "Subtitles" or "Packages"; "" for any other filter.
QString KindOf(const QString& filter);

// The folder last used for the kind while it still exists; otherwise the desktop's standard folder for
// it, or the home folder.
QString StartFolder(const QString& kind);

// Remembers the folder of the chosen file for the kind ("" remembers nothing).
void Remember(const QString& kind, const QString& chosenFile);

} // namespace FileDialogFolders
