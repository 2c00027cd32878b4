#pragma once

#include "platform/ArchiveChecks.h"

#include <QString>
#include <QStringList>

// Putting checked, staged files into the program folder so that it is never broken: a journal names
// the staged files before the first one moves, each old file is kept as a hard link until all are in
// place, and each new one is moved onto its target with rename(), so a target is always either the
// old file or the new one. A run killed half way is finished by the next start.
namespace platform::UpdateInstall {

QString StagingFolder(const QString& programFolder);
QString BackupFolder(const QString& programFolder);
QString JournalPath(const QString& programFolder);
QString RollbackPath(const QString& programFolder);

// "" when no entry would land on a file of the updater's own work (archive, staging folder,
// journal, backups, the tool's script and log); else why the update is refused.
QString CheckNames(const QList<platform::ArchiveEntry>& entries);

// Writes the journal of the staged files (relative paths) atomically; "" or the reason.
QString WriteJournal(const QString& programFolder, const QStringList& files);

// Moves the journal's staged files into place. When one cannot be moved, every old file is put back
// and the journal removed; "" on success, else the reason.
QString Install(const QString& programFolder);

enum class Recovery {
    Nothing,    // no journal: a staging folder or backups left by an unfinished run were removed
    Finished,   // the journal's update is now in place
    RolledBack, // the old files are back
};
// What every start does first: finishes a journal it finds (forward, or back when putting the old
// files back was under way) and removes a staging folder that has no journal.
Recovery Recover(const QString& programFolder, QString* error = nullptr);

// After a complete install: deletes the backups, the journal, the staging folder, the archive tool's
// script and log, and the archive, in that order.
void Cleanup(const QString& programFolder);

// After an update that was not installed (refused, failed, put back or given up): deletes what the
// run left (staging folder, backups, the tool's script and log) and the archive, so that no start
// hands the same archive over again. Never touches a journal: that is the next start's to finish.
void Abandon(const QString& programFolder);

// Deletes the archive tool's script and log that an updater's run leaves in the program folder.
void RemoveToolFiles(const QString& programFolder);

// "" when the staged main program can run: a regular file, not empty, marked executable, that
// answers "--version" with its name within waitMs; else why not. The wait lets events run.
QString CheckMainProgram(const QString& stagingFolder, int waitMs = 60000);

// Removes staging and backup folders of a run that never wrote its journal.
void RemoveUnjournalled(const QString& programFolder);

} // namespace platform::UpdateInstall
