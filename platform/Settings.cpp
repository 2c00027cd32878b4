/*
 * Reads and writes single text settings as "section/key" entries of an INI store. Each call opens
 * a fresh QSettings, so a path given to SetSettingsFile takes effect at the next call.
 */
#include "platform/Settings.h"

#include <QSettings>
#include <memory>

namespace platform {
namespace {

QString& overridePath() {
    static QString path;
    return path;
}

// An empty override falls back to the per-user INI file chosen by scope, organization and
// application name.
std::unique_ptr<QSettings> openStore() {
    if (!overridePath().isEmpty())
        return std::make_unique<QSettings>(overridePath(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Mnemora"),
                                       QStringLiteral("Mnemora"));
}

QString fullKey(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

} // namespace

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue) {
    auto store = openStore();
    const QVariant value = store->value(fullKey(section, key));
    // Only an absent key gives an invalid QVariant, so a stored empty text is returned as empty,
    // not as the default.
    return value.isValid() ? value.toString() : defaultValue;
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    auto store = openStore();
    store->setValue(fullKey(section, key), value);
    store->sync();
}

void DeleteSetting(const QString& section, const QString& key) {
    auto store = openStore();
    store->remove(fullKey(section, key));
    store->sync();
}

void SetSettingsFile(const QString& iniPath) {
    overridePath() = iniPath;
}

QString SettingsFile() {
    return openStore()->fileName();
}

} // namespace platform
