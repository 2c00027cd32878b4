// Feeds untrusted update-page replies (whatever a server or a man in the middle sends) to the
// update check's reply rules and checks the promises they make about them.
#include "shell/ServerResponseObj.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints the broken promise and the reply as UTF-8, then aborts so the fuzzer records this input
// as a crash.
void check(bool condition, const char* what, const QString& input) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\ninput: %s\n", what, input.toUtf8().constData());
    std::abort();
}

// True when the text holds any character at or below the space (controls and the blank), DEL, or a
// double or single quote; an empty text gives false.
bool hasBlankQuoteOrControl(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == QLatin1Char('"') || c == QLatin1Char('\''))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fetch hands over at most 64 KiB.
    if (size > 64 * 1024)
        return 0;
    // Bytes that are not valid UTF-8 become replacement characters, so the reply rules see a
    // QString made from any bytes, not only well-formed ones.
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString before = QStringLiteral("LatestVersionNumber=1.9.0\\");
    ServerResponseObj holder;
    // The holder starts from a known content, so an ignored reply can be checked to leave it
    // exactly as it was.
    holder.setIniContent(before);
    const bool stored = GraphicsModule::StoreUpdateReply(holder, reply);
    check(!stored || GraphicsModule::IsUpdateInfoReply(reply), "only update replies are stored", reply);
    if (!stored) {
        check(holder.IniContent() == before, "an ignored reply keeps the stored one", reply);
        return 0;
    }
    check(!holder.IniContent().contains(QLatin1String("<br>")), "every <br> becomes CR LF", reply);
    const QString version = holder.LatestVersionNumber();
    check(!version.contains(QLatin1Char('\\')), "a value ends at the backslash", reply);
    check(!version.startsWith(QLatin1Char(' ')) && !version.endsWith(QLatin1Char(' ')), "the version is trimmed",
          reply);
    check(!holder.UpdatesLink().contains(QLatin1Char('\\')), "a value ends at the backslash", reply);
    if (!holder.Check_for_updates()) {
        const QString link = GraphicsHelperFunctionsMod::UsableUpdatesLink(holder.UpdatesLink());
        check(!link.isEmpty(), "an offered update has a usable link", reply);
        check(link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                  link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive),
              "the link is a web address", reply);
        check(!hasBlankQuoteOrControl(link), "the link is one clean word", reply);
    }
    return 0;
}
