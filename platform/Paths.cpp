/*
 * Keeps the program folder and some small path-text helpers. AppFolder tries three sources in
 * order: a folder given to SetAppFolder, then the MNEMORA_PROGRAM_DIR environment variable, then
 * the running application's folder. Each result is made to end in "/".
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform::Paths {
namespace {
// A function-local static holds the one override that AppFolder and SetAppFolder share; an empty
// value means no override is set.
QString& appFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString AppFolder() {
    if (!appFolderOverride().isEmpty())
        return appFolderOverride();
    const QString fromEnv = qEnvironmentVariable("MNEMORA_PROGRAM_DIR");
    if (!fromEnv.isEmpty())
        return WithTrailingSlash(fromEnv);
    // Without a QCoreApplication object there is no application folder to ask for, so the empty
    // text comes back.
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath());
    return QString();
}

void SetAppFolder(const QString& folder) {
    appFolderOverride() = WithTrailingSlash(folder);
}

QString WithTrailingSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString WithoutTrailingSlash(const QString& path) {
    QString result = path;
    // At least one character is kept, so "/" stays "/" while "a//" becomes "a".
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

QString ShortPath(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    return path;
}

bool IsPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            return false;
    }
    // Any ".." anywhere in the name is refused, so "a..b" fails as well.
    return !name.contains(QLatin1String(".."));
}

} // namespace platform::Paths
