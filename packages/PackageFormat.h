#pragma once

#include <QString>
#include <QStringList>

// The card-set package: a password-protected ZIP archive ("<name>.Mnemora") holding the exchange
// database and the set's media files, each name carrying the package suffix while it is in transit.
namespace PackageFormat {

// ".Quillet", appended to a file's whole name while a package run moves it.
QString PackageSuffix();
// "Import.db": the exchange database while it is built or merged, in the data folder.
QString ExchangeDatabaseName();
// "Import.db.Quillet": the exchange database as the package holds it.
QString PackedExchangeDatabaseName();
// "Mnemora", the package file's extension, and the filter of the package file dialogs.
QString PackageExtension();
QString PackageFileFilter();

// True for an entry that a package may bring in: "Import.db.Quillet" at the root, or
// "J/<plain name>.Quillet" where the plain name neither ends in ".Quillet" itself nor is a built-in
// media file's. Everything else in a package is skipped (extracted, never moved).
bool IsAcceptedEntry(const QString& entryName);
// The folder entry "J" (or "J/").
bool IsMediaFolderEntry(const QString& entryName);

// Removes the archive run's script ("cmd.sh") from its working folder once a package run is over:
// it is the run's working file, of no use afterwards.
void RemoveRunScript(const QString& workingFolder);

// The tool's arguments to extract a package into a folder (ending in "/").
QStringList ExtractArguments(const QString& packagePath, const QString& password, const QString& folder);
// The tool's arguments to pack the files named (relative to the working folder) in the list file
// into a new package; the run's working folder is the data folder.
QStringList PackArguments(const QString& targetPath, const QString& password, const QString& listFile);

} // namespace PackageFormat
