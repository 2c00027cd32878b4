#pragma once

#include "store/MediaCheck.h"

#include <QString>
#include <QStringList>

namespace platform {
class ArchiveRun;
}

namespace ImportExportCheckMediaMod {

// The result of a merge: ID -1 and an empty name when it failed or was cancelled.
struct ImportedCardSet {
    qint32 ID = -1;
    QString Name;
    bool MatchedDownloadableSet = false; // the cards went into an existing downloadable set
};

// The paragraph of a card's language column put in front of its back: empty for the language
// "English" or an empty column, else "<P>text</P><br>".
QString GetUserLangParagraph(const QString& languageColumnText);

// Why an exchange database may not be merged (empty when it may): it must pass a quick check, hold
// exactly the three tables of its schema with their columns in order, values of the types the merge
// binds and no larger than 16 MiB, and no more rows than the limits below.
QString CheckExchangeDatabase(const QString& path);
extern qint64 MaxImportCardRows;       // 1,000,000
extern qint64 MaxImportStatisticsRows; // 100,000

// Merges the exchange database into the card database in one transaction: the cards and statistics
// go into the set of the package's name when that set is downloadable, otherwise into a new set.
// Names in Card_Files that are not plain file names are dropped; backs lose their active content.
ImportedCardSet ImportCardSetDatabase(MediaCheckWindow& window, const QString& path);

} // namespace ImportExportCheckMediaMod

// The import run without its window.
namespace CardSetImport {

enum class Outcome { Imported, CannotImport, Cancelled };

struct Result {
    Outcome outcome = Outcome::CannotImport;
    ImportExportCheckMediaMod::ImportedCardSet set;
    QString reason; // why it could not import, for the record
};

// "Import.manifest" in the data folder: the media names (with the suffix) that the running import
// brought into the media folder, so that its failure and the start-up repair delete only those.
QString ManifestPath();

// Extracts and checks the package, moves its media into the media folder under the suffix (names
// first written to the manifest), checks and merges its exchange database, and then either takes
// the suffix off (merged) or deletes what it brought (not merged). Keeps Setting\ExportImport:
// "Import" while nothing is merged, "ImportMerged" once the merge has committed, empty at the end.
Result Run(ImportExportCheckMediaMod::MediaCheckWindow& window, platform::ArchiveRun& run, const QString& packagePath);

// The start-up repair of an import that did not end, for the setting's value: "Import" deletes what
// the manifest names (every suffixed file when there is none), unless the card database holds the
// merge the manifest marks (a kill between the commit and "ImportMerged"); "ImportMerged", and
// "Import" over a committed merge, take the suffix off. False for any other value (nothing done).
bool RepairInterruptedImport(const QString& exportImport);

} // namespace CardSetImport
