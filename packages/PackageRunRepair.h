#pragma once

#include <QString>

// The start-up repair of a package run that a kill or a crash cut short, by the value of
// Setting\ExportImport (as the main window's start reads it).
namespace PackageRunRepair {

// The archive run's script left in the data folder goes in any case. Empty: nothing more to do
// (false). Otherwise an archive tool of this program folder still running is
// ended first: it runs apart from the program, so a killed run leaves it writing into the data
// folder. Then "Import" and "ImportMerged" get the import's repair; any other value is an export's
// set ID, whose working files in the data folder are removed and whose media get their names back.
bool RepairInterruptedRun(const QString& exportImport);

} // namespace PackageRunRepair
