/*
 * Reads and writes the subtitle settings in section "Setting" of the platform settings store.
 * Number takes the leading decimal number of the stored text, so "14px" reads as 14.
 */
#include "media/SubtitleSettings.h"

#include "platform/Settings.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace SubtitleSettings {

qint32 Number(const QString& key, const QString& fallback) {
    static const QRegularExpression leading(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = leading.match(platform::GetSetting(QStringLiteral("Setting"), key, fallback));
    if (!match.hasMatch())
        return 0;
    // std::round takes halves away from zero, so "2.5" gives 3 and "-2.5" gives -3; a digit run
    // too large for 32 bits, even one that becomes infinity, gives 0.
    const double value = std::round(match.captured().toDouble());
    if (!(std::abs(value) <= std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(value);
}

void Save(const QString& key, const QString& value) {
    platform::SaveSetting(QStringLiteral("Setting"), key, value);
}

} // namespace SubtitleSettings
