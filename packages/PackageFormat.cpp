/*
 * Fixed names and tool argument lists of the package format: the suffix that each packed file
 * carries, the exchange database's plain and packed names, the package extension and file-dialog
 * filter, and the rule for which archive entries an import may take.
 */
#include "packages/PackageFormat.h"

#include "platform/Paths.h"
#include "store/MediaFolder.h"

#include <QFile>

namespace PackageFormat {

QString PackageSuffix() {
    return QStringLiteral(".Quillet");
}

QString ExchangeDatabaseName() {
    return QStringLiteral("Import.db");
}

QString PackedExchangeDatabaseName() {
    return ExchangeDatabaseName() + PackageSuffix();
}

QString PackageExtension() {
    return QStringLiteral("Mnemora");
}

QString PackageFileFilter() {
    return QStringLiteral("Mnemora (*.Mnemora)|*.Mnemora");
}

void RemoveRunScript(const QString& workingFolder) {
    // An empty folder is skipped, so the file is never looked for in the current directory.
    if (!workingFolder.isEmpty())
        QFile::remove(platform::Paths::WithTrailingSlash(workingFolder) + QStringLiteral("cmd.sh"));
}

bool IsMediaFolderEntry(const QString& entryName) {
    return entryName == QLatin1String("J") || entryName == QLatin1String("J/");
}

// Accepts the packed exchange database, or "J/<name>" plus the suffix, where the packed and plain
// names are both plain file names. The plain name must not itself end in the suffix, so a doubled
// suffix is refused, and it must not be a built-in media name.
bool IsAcceptedEntry(const QString& entryName) {
    if (entryName == PackedExchangeDatabaseName())
        return true;
    if (!entryName.startsWith(QLatin1String("J/")) || !entryName.endsWith(PackageSuffix()))
        return false;
    const QString packed = entryName.mid(2);
    const QString plain = packed.left(packed.size() - PackageSuffix().size());
    if (!platform::Paths::IsPlainFileName(packed) || !platform::Paths::IsPlainFileName(plain) ||
        plain.endsWith(PackageSuffix()))
        return false;
    // The program's own icons and sounds are never replaced by a package.
    for (const FileHandlingMod::BuiltInMediaFile& builtIn : FileHandlingMod::BuiltInMediaFiles()) {
        if (builtIn.name == plain)
            return false;
    }
    return true;
}

// "x" extracts, "-bsp1" sends progress to standard output, "-p" carries the password, "-y" answers
// every prompt with yes, and "-o" names the output folder with no space after the switch.
QStringList ExtractArguments(const QString& packagePath, const QString& password, const QString& folder) {
    return {QStringLiteral("x"),  QStringLiteral("-bsp1"),      packagePath, QStringLiteral("-p") + password,
            QStringLiteral("-y"), QStringLiteral("-o") + folder};
}

// "a" adds to a zip archive ("-tzip") at "-mx1" compression, encrypted with the password, reading
// the files to pack from listFile through "@".
QStringList PackArguments(const QString& targetPath, const QString& password, const QString& listFile) {
    return {
        QStringLiteral("a"),  QStringLiteral("-bsp1"), QStringLiteral("-tzip"),         targetPath,
        QStringLiteral("-y"), QStringLiteral("-mx1"),  QStringLiteral("-p") + password, QLatin1Char('@') + listFile};
}

} // namespace PackageFormat
