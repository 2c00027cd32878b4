/*
 * Looks up files in Qt's resource tree under a folder named by the upper-cased type, trying the
 * exact name before any name with an extension. The numbered forms turn the number into text and
 * reuse that lookup, so an empty path means "no resource" throughout.
 */
#include "platform/Resources.h"

#include <QDir>
#include <QFile>

namespace platform::Resources {

QString Path(const QString& name, const QString& type) {
    const QString folder = QStringLiteral(":/") + type.toUpper() + QLatin1Char('/');
    const QString plain = folder + name;
    if (QFile::exists(plain))
        return plain;
    // When several files share the stem, the first in QDir's default name order wins.
    const QStringList matches = QDir(folder).entryList({name + QStringLiteral(".*")}, QDir::Files);
    return matches.isEmpty() ? QString() : folder + matches.first();
}

QString Path(int id, const QString& type) {
    return Path(QString::number(id), type);
}

bool Exists(int id, const QString& type) {
    return !Path(id, type).isEmpty();
}

QByteArray Read(int id, const QString& type) {
    const QString path = Path(id, type);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace platform::Resources
