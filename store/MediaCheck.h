#pragma once

#include <QString>

// The media check: deletes every file of the media folder that no card lists in its Card_Files or
// names in its back, except the built-in files and the subtitle text files; a deleted video takes
// its subtitle tracks <base name>.txt and <base name>_2.txt with it, unless a card lists a track
// itself or a video of the same base name. Files made in this run (NewMediaFiles) are left to the clean-up at shutdown,
// as an open card window may still use them. It runs inside the import/export window, which shows
// its lines and progress and lets the learner cancel.
namespace ImportExportCheckMediaMod {

// What the check needs of the window it runs in. The window implements it; the store stays free of
// widgets.
class MediaCheckWindow {
public:
    virtual ~MediaCheckWindow() = default;
    // The status lines StatusLBL(0..2): 0 the main line, 1 the step line, 2 the file line.
    virtual void setStatusText(int index, const QString& text) = 0;
    virtual void setStatusVisible(int index, bool visible) = 0;
    // ProgressBar1.Value, 0 to 100.
    virtual void setProgressValue(int value) = 0;
    // CancelProcess: true once the learner cancelled.
    virtual bool cancelProcess() const = 0;
    // Lets the window process its messages (painting, the cancel button); the store itself runs none.
    virtual void processMessages() {}
};

struct MediaCheckResult {
    enum Outcome {
        Completed, // every unlisted file was deleted (files that could not be deleted are skipped)
        Cancelled, // the learner cancelled; files deleted before stay deleted
        Failed,    // a database or the media folder could not be read; see error
    };
    Outcome outcome = Failed;
    qint32 deletedFiles = 0; // media files deleted (subtitle tracks not counted)
    QString error;           // why it failed, in words; empty otherwise
};

// Runs the whole check. The lists are built in the language database's scratch tables
// (ActualFilesTable, DBFilesTable) in one transaction, committed only by a completed run, so a
// cancelled or failed run leaves their earlier contents. Nothing is deleted unless the card
// database and the media folder were both read completely. A card lists what its Card_Files holds
// and the files its back names (the list may be empty or stale).
MediaCheckResult CheckDeletedMediaFilesSub(MediaCheckWindow& window);

} // namespace ImportExportCheckMediaMod
