/*
 * Reads update replies, which are text of key=value entries each ending at a backslash, and
 * decides whether a fetched reply is kept. StoreUpdateReply checks for the version key, turns
 * "<br>" into CR LF, and builds a candidate. The candidate is copied into the holder only when it
 * reports the program as current or carries a link that UsableUpdatesLink accepts. In every other
 * case the holder keeps its earlier reply.
 */
#include "shell/ServerResponseObj.h"

#include "shell/ProgramVersion.h"
#include "store/StringMod.h"

#include <QUrl>

namespace {

// Each key includes its "=", and each value ends at a backslash. For example,
// "LatestVersionNumber= 2.1 \" gives "2.1" once trimmed.
const QString kVersionKey = QStringLiteral("LatestVersionNumber=");
const QString kLinkKey = QStringLiteral("UpdatesLink=");
const QString kValueEnd = QStringLiteral("\\");

} // namespace

QString ServerResponseObj::LatestVersionNumber() const {
    return StringMod::TrimBlanks(StringMod::GetTextInBetween2Tags(m_iniContent, kVersionKey, kValueEnd));
}

QString ServerResponseObj::UpdatesLink() const {
    return StringMod::GetTextInBetween2Tags(m_iniContent, kLinkKey, kValueEnd);
}

// A true result means there is nothing to update. The comparison is exact text, so "2.1" against
// "2.10" counts as an update offered.
bool ServerResponseObj::Check_for_updates() const {
    const QString version = StringMod::TrimBlanks(LatestVersionNumber());
    return version.isEmpty() || version == QLatin1String(GraphicsModule::ProgramVersion);
}

namespace GraphicsModule {

bool IsUpdateInfoReply(const QString& text) {
    return text.contains(kVersionKey);
}

bool StoreUpdateReply(ServerResponseObj& holder, const QString& reply) {
    if (!IsUpdateInfoReply(reply))
        return false;
    ServerResponseObj candidate;
    candidate.setIniContent(StringMod::ReplaceAll(reply, QStringLiteral("<br>"), QStringLiteral("\r\n")));
    // An offered update that the updater could not fetch is no offer: the start must go on.
    if (!candidate.Check_for_updates() &&
        GraphicsHelperFunctionsMod::UsableUpdatesLink(candidate.UpdatesLink()).isEmpty())
        return false;
    holder = candidate;
    return true;
}

} // namespace GraphicsModule

namespace GraphicsHelperFunctionsMod {

// Characters are checked one by one before any parsing, so a link with a space, a quote or a
// control character inside is refused outright. After that it must parse strictly, be absolute,
// have a host and use http or https; a link with an empty host or another scheme also yields "".
QString UsableUpdatesLink(const QString& link) {
    const QString trimmed = StringMod::TrimBlanks(link);
    for (const QChar c : trimmed) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
            c.category() == QChar::Other_Control || c.isSpace())
            return QString();
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return QString();
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QString();
    return trimmed;
}

} // namespace GraphicsHelperFunctionsMod
