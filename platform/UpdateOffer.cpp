/*
 * Keeps the last offered update as one version-and-link key in the Updates settings section,
 * copies it to NotInstalled on failure, and compares later offers against that copy.
 */
#include "platform/UpdateOffer.h"

#include "platform/Settings.h"

namespace platform::UpdateOffer {
namespace {

const QString kSection = QStringLiteral("Updates");
const QString kOffered = QStringLiteral("Offered");
const QString kNotInstalled = QStringLiteral("NotInstalled");

// Joins the version and link with one space, so NotInstalledBefore is true only when both match.
QString Key(const QString& version, const QString& link) {
    return version + QLatin1Char(' ') + link;
}

} // namespace

void NoteOffered(const QString& version, const QString& link) {
    SaveSetting(kSection, kOffered, Key(version, link));
}

void NoteNotInstalled() {
    const QString offered = GetSetting(kSection, kOffered);
    // When nothing was offered yet, an earlier NotInstalled value is left as it is.
    if (!offered.isEmpty())
        SaveSetting(kSection, kNotInstalled, offered);
}

bool NotInstalledBefore(const QString& version, const QString& link) {
    return GetSetting(kSection, kNotInstalled) == Key(version, link);
}

} // namespace platform::UpdateOffer
