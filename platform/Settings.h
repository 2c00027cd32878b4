#pragma once

#include <QString>

// The per-user settings store: an INI file under the XDG config folder, sections as groups.
// Values are texts, as the program writes them.
namespace platform {

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = QString());
void SaveSetting(const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& section, const QString& key);

// Points the store at another INI file (tests); an empty path returns to the user's own store.
void SetSettingsFile(const QString& iniPath);
QString SettingsFile();

} // namespace platform
