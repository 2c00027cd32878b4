#pragma once

#include <QString>

// The subtitle settings of section "Setting": "AutoShowSubtitlesPreviewWindow", "VPlayerMode", "SubsFS",
// "SubsFC" and "SubsBC".
namespace SubtitleSettings {

// The number that the setting's text starts with, rounded (0 when it starts with none); fallback is the
// text used when the setting is missing.
qint32 Number(const QString& key, const QString& fallback);
void Save(const QString& key, const QString& value);

} // namespace SubtitleSettings
