#pragma once

// A card-set package packed as the export packs one: the exchange database, the media under "J/" and the
// archive tool's list, in the program's own package format and pass phrase.

#include "packages/ExchangeDatabase.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveRun.h"
#include "platform/Database.h"
#include "store/GraphicsModule.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QMap>
#include <QString>

#include <functional>

namespace packagetest {

// The package "<work>/<name>.Mnemora" with what fill() wrote into its exchange database; the empty text
// when a step failed.
inline QString PackExchange(const QString& work, const QString& name,
                            const std::function<bool(platform::Database&)>& fill,
                            const QMap<QString, QByteArray>& media = {}) {
    const QString folder = work + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(folder + QStringLiteral("J"));
    {
        platform::Database db;
        if (!ExchangeDatabase::Create(db, folder + QStringLiteral("Import.db.Quillet")) || !fill(db))
            return QString();
    }
    QStringList names = {QStringLiteral("Import.db.Quillet")};
    for (auto it = media.begin(); it != media.end(); ++it) {
        testsupport::writeFile(folder + QStringLiteral("J/") + it.key() + QStringLiteral(".Quillet"), it.value());
        names << QStringLiteral("J/") + it.key() + QStringLiteral(".Quillet");
    }
    testsupport::writeFile(folder + QStringLiteral("list.txt"), names.join(QLatin1Char('\n')).toUtf8() + "\n");
    const QString package = work + QLatin1Char('/') + name + QStringLiteral(".Mnemora");
    platform::ArchiveRun run;
    if (!run.start(platform::ArchiveToolPath(),
                   PackageFormat::PackArguments(package, GraphicsModule::ArchivePassPhrase(),
                                                folder + QStringLiteral("list.txt")),
                   folder) ||
        !run.wait() || run.exitCode() != 0)
        return QString();
    return package;
}

} // namespace packagetest
