#pragma once

#include <QList>
#include <QString>

// The media folder (BaseMod::MediaFolder): its built-in files, the clean-up of the files a run made
// and no card kept, and the repair after an interrupted package run. Every operation touches only
// plain file names inside the media folder, and nothing is done while no data folder is set.
namespace FileHandlingMod {

struct BuiltInMediaFile {
    QString name;         // in the media folder
    qint32 resourceId;    // program resource
    QString resourceType; // "PNG" or "MP3"
};
// "audio.png", "alert.png", "record.png", "video.png", "SubArrow.png", "_1sec.mp3", in that order.
const QList<BuiltInMediaFile>& BuiltInMediaFiles();

// Creates the media folder and writes each missing built-in file (an existing file is never
// replaced, so an icon the learner changed stays); then deletes the program's temporary resource
// folder (TempFolder() + "Mnemora/"). Does nothing without a data folder; a failing step ends it.
void CheckNecessaryFilesAtDataPath();

// At shutdown: deletes (DeleteMediaFile) every file named in NewMediaFiles that is not in
// SavedMediaFiles or is in DiscardedMediaFiles, unless a row of Table1 still names it in Card_Files
// or in its back (a file shared with another card, a list that is empty or stale); a subtitle track
// stays while a card names a video of its base name. When the card database cannot be asked, no
// media file is deleted. Then deletes "temp.bmp" and "a.tmp.mp3" of the temporary folder.
void CleanUpSessionMedia();

// Deletes the file from the media folder; a file that is not a picture takes its subtitle tracks
// <base name>.txt and <base name>_2.txt with it. Failures are ignored; a name that is not a plain
// file name is ignored.
void DeleteMediaFile(const QString& fileName);

// Two passes renaming every "<name>.Deleted" of the media folder back to <name>. A file whose plain
// name exists already is left as it is and the others go on.
void RestoreDeletedMediaFiles();
// Renames every "<name>.Quillet" of the media folder to <name>, replacing a file of that name in
// one step; failures are ignored.
void RemoveExportExtension();
// Deletes every "*.Quillet" file of the data folder and of the media folder; failures are ignored.
void DeletePackedFiles();

} // namespace FileHandlingMod
