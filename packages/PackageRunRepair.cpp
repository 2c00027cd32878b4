#include "packages/PackageRunRepair.h"

#include "packages/CardSetExport.h"
#include "packages/CardSetImport.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveRun.h"
#include "platform/Processes.h"
#include "store/BaseMod.h"
#include "store/MediaFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace PackageRunRepair {

namespace {

// An exchange database with the journal files a killed writer leaves: a journal left beside the next
// run's new database of that name would be rolled back into it.
void removeExchangeDatabase(const QString& path) {
    for (const char* companion : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(companion));
}

// A killed run's script may be starting the tool at this very moment: look again until a while has
// passed without one (bounded, for a tool that cannot be ended).
void endLeftoverTools() {
    constexpr qint64 kQuietMs = 300;
    constexpr qint64 kLimitMs = 10000;
    const QString tool = platform::ArchiveToolPath();
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < kQuietMs && total.elapsed() < kLimitMs) {
        if (platform::IsFileRunning(tool)) {
            platform::KillProcessesRunning(tool);
            quiet.restart();
        } else {
            QThread::msleep(20);
        }
    }
}

} // namespace

bool RepairInterruptedRun(const QString& exportImport) {
    CardSetExport::RemoveLeftoverPartFile();
    // A run killed as it ended may have cleared the setting but not yet its script.
    PackageFormat::RemoveRunScript(BaseMod::DataPath);
    if (exportImport.isEmpty())
        return false;
    endLeftoverTools();
    if (!CardSetImport::RepairInterruptedImport(exportImport)) {
        QFile::remove(CardSetExport::PackListPath());
        FileHandlingMod::RemoveExportExtension();
    }
    removeExchangeDatabase(BaseMod::DataPath + PackageFormat::ExchangeDatabaseName());
    removeExchangeDatabase(BaseMod::DataPath + PackageFormat::PackedExchangeDatabaseName());
    return true;
}

} // namespace PackageRunRepair
