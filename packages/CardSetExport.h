#pragma once

#include "store/MediaCheck.h"

#include <QString>
#include <QStringList>

namespace platform {
class ArchiveRun;
}

namespace ImportExportCheckMediaMod {

// Builds "Import.db" in the folder (ending in "/") from one card set, giving the set's media files
// the package suffix on the way; each name it gave the suffix ("J/<name>.Quillet", relative to the
// folder) is appended to packedMedia, so that exactly those are packed. Rows are read in pages, so
// memory stays flat for large sets. True when the database was built and committed; false when it
// failed or was cancelled (Import.db is then removed). Media files keep the suffix either way.
bool ExportCardSetDatabase(MediaCheckWindow& window, const QString& folder, qint32 cardSetId, QStringList* packedMedia);

} // namespace ImportExportCheckMediaMod

// The export run without its window: the window (status lines, bar, cancel) and the archive run are
// given, so that tests drive it directly.
namespace CardSetExport {

// What the main window's export command prepares: the set's ID and the chosen package path.
extern QString ExportListID;
extern QString ExportToPath;

enum class Outcome { Exported, Failed, Cancelled };

// The list file of the pack, in the data folder while an export runs.
QString PackListPath();

// The hidden part file beside the target of an export that never ended ("" when none is recorded), and
// its removal at the next start.
QString PartFileSetting();
void RemoveLeftoverPartFile();

// Builds the exchange database, packs it with the set's media under a temporary name beside the
// target, checks the tool's exit code and the package's listing, and only then puts the package in
// the target's place. Every media file has its normal name again and nothing but the old target is
// left at the target when the run did not export. Setting\ExportImport is left to the caller.
Outcome Run(ImportExportCheckMediaMod::MediaCheckWindow& window, platform::ArchiveRun& run, const QString& targetPath,
            qint32 cardSetId);

} // namespace CardSetExport
