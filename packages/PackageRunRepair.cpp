#include "packages/PackageRunRepair.h"

#include "packages/CardSetExport.h"
#include "packages/CardSetImport.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveRun.h"
#include "platform/Processes.h"
#include "store/BaseMod.h"
#include "store/MediaFolder.h"

#include <QFile>

namespace PackageRunRepair {

namespace {

// An exchange database with the journal files a killed writer leaves: a journal left beside the next
// run's new database of that name would be rolled back into it.
void removeExchangeDatabase(const QString& path) {
    for (const char* companion : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(companion));
}

} // namespace

bool RepairInterruptedRun(const QString& exportImport) {
    if (exportImport.isEmpty())
        return false;
    platform::KillProcessesRunning(platform::ArchiveToolPath());
    if (!CardSetImport::RepairInterruptedImport(exportImport)) {
        QFile::remove(CardSetExport::PackListPath());
        FileHandlingMod::RemoveExportExtension();
    }
    removeExchangeDatabase(BaseMod::DataPath + PackageFormat::ExchangeDatabaseName());
    removeExchangeDatabase(BaseMod::DataPath + PackageFormat::PackedExchangeDatabaseName());
    return true;
}

} // namespace PackageRunRepair
