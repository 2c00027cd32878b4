/*
 * Defines the program-wide tables of the run, all with case-sensitive keys, the resets that empty
 * them, and the two recorders that feed the saved and discarded sets from a CardFilesList.
 * CleanUpSessionMedia later deletes each new name that is unsaved or discarded, so the order of
 * these recordings decides what survives.
 */
#include "store/SessionMedia.h"

#include <QStringList>

Dictionary NewMediaFiles(Qt::CaseSensitive);
Dictionary SavedMediaFiles(Qt::CaseSensitive);
Dictionary DiscardedMediaFiles(Qt::CaseSensitive);

namespace MediaMod {
Dictionary MediaDurations(Qt::CaseSensitive);
Dictionary MediaPositions(Qt::CaseSensitive);
Dictionary MediaRateCodes(Qt::CaseSensitive);
} // namespace MediaMod

namespace FormsModule {
Dictionary LangToolsReverseResultsCache(Qt::CaseSensitive);
Dictionary LangToolsResultsCache(Qt::CaseSensitive);
} // namespace FormsModule

namespace FileHandlingMod {

void ResetSessionMediaFiles() {
    NewMediaFiles.RemoveAll();
    SavedMediaFiles.RemoveAll();
    DiscardedMediaFiles.RemoveAll();
}

void ResetSessionTables() {
    ResetSessionMediaFiles();
    MediaMod::MediaDurations.RemoveAll();
    MediaMod::MediaPositions.RemoveAll();
    MediaMod::MediaRateCodes.RemoveAll();
    FormsModule::LangToolsReverseResultsCache.RemoveAll();
    FormsModule::LangToolsResultsCache.RemoveAll();
}

void Add2FilesDBSavedIfNotFound(const QString& cardFilesList) {
    if (cardFilesList.isEmpty())
        return;
    // Empty parts are skipped, so "a||b" records only a and b.
    for (const QString& name : cardFilesList.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // A name is added only when absent, so saving the same back twice leaves one entry.
        if (!SavedMediaFiles.Exists(name))
            SavedMediaFiles.Add(name, name);
        // The clean-up deletes a discarded name even when it is saved, so saving takes the name
        // back out: a picture dropped from one back and then saved on another stays.
        DiscardedMediaFiles.Remove(name);
    }
}

void Add2DBDeletedFilesIfNotFound(const QString& cardFilesList) {
    if (cardFilesList.isEmpty())
        return;
    for (const QString& name : cardFilesList.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // Discarding leaves the saved set as it is; being in this set is enough for the clean-up
        // to delete the file.
        if (!DiscardedMediaFiles.Exists(name))
            DiscardedMediaFiles.Add(name, name);
    }
}

} // namespace FileHandlingMod
