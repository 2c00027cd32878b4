#pragma once

#include <QString>

// The update-information page's reply and the rules that read it. Needs only Qt Core and the
// card store's text helpers.
class ServerResponseObj {
public:
    // The last update reply stored, with CR LF line breaks; empty until the first one.
    QString IniContent() const { return m_iniContent; }
    void setIniContent(const QString& content) { m_iniContent = content; }

    // The text after "LatestVersionNumber=" up to the next "\", blanks around it removed.
    QString LatestVersionNumber() const;
    // The text after "UpdatesLink=" up to the next "\", as it stands.
    QString UpdatesLink() const;
    // True when the program is current: the reply names no version, or exactly this one.
    bool Check_for_updates() const;

private:
    QString m_iniContent;
};

namespace GraphicsModule {

// True when the text holds "LatestVersionNumber=" (in that letter case).
bool IsUpdateInfoReply(const QString& text);

// Stores a fetched reply in the holder, with every "<br>" turned into CR LF, when it is an update
// reply that can be acted on: it names this version or none, or its link is usable. Anything else
// leaves the holder as it was, like a failed fetch. True when the reply was stored.
bool StoreUpdateReply(ServerResponseObj& holder, const QString& reply);

} // namespace GraphicsModule

namespace GraphicsHelperFunctionsMod {

// The link with its surrounding blanks removed when that is an absolute http or https address
// with no blank, quote or control character inside; "" otherwise.
QString UsableUpdatesLink(const QString& link);

} // namespace GraphicsHelperFunctionsMod
