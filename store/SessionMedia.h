#pragma once

#include "store/Dictionary.h"

#include <QString>

// The media file names of this run, program-wide (keys compare with letter case, key and item are
// both the name). The main window empties them when it starts and when it unloads; the clean-up
// at shutdown deletes what was made in this run and is not kept by a saved card.
extern Dictionary NewMediaFiles;       // every name NewMediaFileName gave out
extern Dictionary SavedMediaFiles;     // every file a saved card back referred to
extern Dictionary DiscardedMediaFiles; // every file dropped from a back or of a deleted card

// The players' memory of each media file for this run, keyed by file name (with letter case).
namespace MediaMod {
extern Dictionary MediaDurations; // duration in seconds
extern Dictionary MediaPositions; // last playing position in seconds, 0 after playing to the end
extern Dictionary MediaRateCodes; // RateCode (10 when none was chosen)
} // namespace MediaMod

// The language tools' answers of this run, keyed by the search text (with letter case).
namespace FormsModule {
extern Dictionary LangToolsReverseResultsCache; // native language to English
extern Dictionary LangToolsResultsCache;        // English to the native language
} // namespace FormsModule

namespace FileHandlingMod {

// Empties the three sets.
void ResetSessionMediaFiles();
// Empties all eight tables of the run above (the main window's start and unload).
void ResetSessionTables();

// Records the names of a CardFilesList ("a|b") as saved and no longer discarded; "" changes nothing.
void Add2FilesDBSavedIfNotFound(const QString& cardFilesList);
// Records the names of a CardFilesList as discarded; "" changes nothing.
void Add2DBDeletedFilesIfNotFound(const QString& cardFilesList);

} // namespace FileHandlingMod
