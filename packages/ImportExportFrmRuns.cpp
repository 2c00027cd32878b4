/*
 * Carries out the export and import runs of the package window. Each run shows its status lines
 * and run line, starts the waiting timer, hands the window's archive run to CardSetExport or
 * CardSetImport, then stops the timer, gives the focus back to the owner through ShowParent and
 * shows a notice from PackageNotices. An exception in either run is logged and answered with a
 * repair step and a failure notice, so it does not leave the method; the export also empties the
 * ExportImport setting when its run returned without throwing.
 */
#include "packages/CardSetExport.h"
#include "packages/CardSetImport.h"
#include "packages/ImportExportFrm.h"
#include "packages/PackageHooks.h"
#include "packages/PackageNotices.h"
#include "packages/PackagesLog.h"
#include "platform/Caught.h"
#include "platform/Settings.h"
#include "store/FileHandlingMod.h"
#include "store/MediaFolder.h"

#include <QLabel>

namespace {

// Writes the ExportImport value under the Setting section; the export sets it to "" once its run
// has returned normally.
void SetExportImport(const QString& value) {
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("ExportImport"), value);
}

} // namespace

void ImportExportFrm::ExportSub() {
    CancelProcess = false;
    ImportWaitingTimer.start();
    StatusLBL[0]->show();
    StatusLBL[2]->show();
    StatusLBL[1]->hide();
    const QString target = CardSetExport::ExportToPath;
    showRunLine(QStringLiteral("Exporting: ") + FileHandlingMod::FileNameOf(target));
    // Failed is the default, so an ID that does not parse after trimming (for example "12a") or an
    // empty target shows the failure notice without running the export.
    CardSetExport::Outcome outcome = CardSetExport::Outcome::Failed;
    try {
        bool isNumber = false;
        const qint32 id = CardSetExport::ExportListID.trimmed().toInt(&isNumber);
        if (isNumber && !target.isEmpty())
            outcome = CardSetExport::Run(*this, archiveRun(), target, id);
    } catch (...) {
        // After logging, the export extension is removed, the timer stops and the failure notice
        // shows; SetExportImport is not reached on this path.
        platform::LogCaught(lcPackages(), Q_FUNC_INFO);
        // The setting keeps the set's ID, so the next start gives the media their names back.
        FileHandlingMod::RemoveExportExtension();
        ImportWaitingTimer.stop();
        ShowParent();
        PackageNotices::ShowProcessFailed();
        return;
    }
    // The waiting timer is stopped on both exit paths before the window is hidden.
    ImportWaitingTimer.stop();
    ShowParent();
    if (outcome == CardSetExport::Outcome::Failed)
        PackageNotices::ShowProcessFailed();
    // Also reached for a Failed outcome: only an exception skips emptying the setting.
    SetExportImport(QString());
}

void ImportExportFrm::ImportSub() {
    CancelProcess = false;
    // Unlike the export, the import shows all three status lines.
    for (QLabel* line : StatusLBL)
        line->show();
    showRunLine(QStringLiteral("Importing: ") +
                FileHandlingMod::FileNameOf(FileHandlingMod::LongPath(FilePath2Import)));
    ImportWaitingTimer.start();
    CardSetImport::Result result;
    try {
        result = CardSetImport::Run(*this, archiveRun(), FilePath2Import);
    } catch (...) {
        // After logging, the interrupted import is repaired with the "Import" state, and the
        // cannot-import notice shows without a reason.
        platform::LogCaught(lcPackages(), Q_FUNC_INFO);
        // The setting stays "Import": the next start throws away what this run brought.
        CardSetImport::RepairInterruptedImport(QStringLiteral("Import"));
        ImportWaitingTimer.stop();
        ShowParent();
        PackageNotices::ShowCannotImport();
        return;
    }
    ImportWaitingTimer.stop();
    ShowParent();
    // Only Imported updates the main window's list; a cancelled import gets the same notice as a
    // failed process, and CannotImport passes its reason on.
    switch (result.outcome) {
    case CardSetImport::Outcome::Imported:
        PackageHooks::CardSetImported(result.set.ID, result.set.Name, result.set.MatchedDownloadableSet);
        PackageNotices::ShowImported();
        break;
    case CardSetImport::Outcome::Cancelled:
        PackageNotices::ShowProcessFailed();
        break;
    case CardSetImport::Outcome::CannotImport:
        PackageNotices::ShowCannotImport(result.reason);
        break;
    }
}
