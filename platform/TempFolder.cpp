/*
 * Makes one private temporary folder per process on first use, under XDG_RUNTIME_DIR when that
 * exists, else the system temp path. A new folder replaces one that has vanished; failure gives
 * empty text.
 */
#include "platform/TempFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace platform {

QString PrivateTempFolder() {
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir || !dir->isValid() || !QDir(dir->path()).exists()) {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QDir(base).exists())
            base = QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/mnemora-XXXXXX"));
        if (!dir->isValid())
            return QString();
    }
    return dir->path() + QLatin1Char('/');
}

} // namespace platform
