// Feeds untrusted card HTML (a back from a package, a pasted web page) to the card store's HTML
// helpers and checks the promises they make about it.
#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/HtmlFragment.h"
#include "store/MediaMarkup.h"
#include "store/StringModHtml.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what, const QString& input) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\ninput: %s\n", what, input.toUtf8().constData());
    std::abort();
}

// What a browser would build from the HTML holds only the allowed elements. (The allowed-tag check
// itself is stricter: its scan of the text may refuse what the parser accepts.)
bool onlyAllowedElements(const QString& html) {
    static const QStringList allowed = {"font", "b", "i", "strong", "em", "u", "pre", "p", "br", "img", "span"};
    const HtmlFragment fragment(html);
    if (!fragment.isValid() || !fragment.rootAttributes().isEmpty())
        return false;
    for (const HtmlEvent& event : fragment.events()) {
        if (event.type == HtmlEvent::Comment)
            return false;
        if (event.type == HtmlEvent::StartElement && (!event.htmlNamespace || !allowed.contains(event.name)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BaseMod::DataPath = QStringLiteral("/tmp/fuzz/");
    BaseMod::MediaFolder = QStringLiteral("/tmp/fuzz/J/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    // The first byte chooses the reading, so that texts with lone surrogates are reached too.
    QString html;
    if (size > 0 && data[0] == 0xFF)
        html = QString(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));
    else
        html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const bool unallowed = StringMod::ContainUnAllowedTags(html);
    StringMod::HtmlToPlainText(html);

    const QString files = FileHandlingMod::CardFilesFromHtml(html);
    if (!files.isEmpty()) {
        for (const QString& name : files.split(QLatin1Char('|')))
            check(platform::Paths::IsPlainFileName(name), "CardFilesFromHtml lists only plain names", html);
    }

    QString stored = html;
    StringMod::ResetCardImagesPath(stored);
    QString again = stored;
    StringMod::ResetCardImagesPath(again);
    check(again == stored, "ResetCardImagesPath is idempotent", html);
    check(FileHandlingMod::CardFilesFromHtml(stored).split(QLatin1Char('|')).size() ==
              files.split(QLatin1Char('|')).size(),
          "ResetCardImagesPath keeps the number of listed files", html);

    const QString kept = StringMod::RemoveActiveContent(html);
    check(StringMod::RemoveActiveContent(kept) == kept, "RemoveActiveContent leaves nothing to remove", html);
    if (!unallowed)
        check(onlyAllowedElements(kept), "removing handlers makes no disallowed element", html);

    const QString foreign = StringMod::RemoveForeignContent(html);
    check(StringMod::RemoveForeignContent(foreign) == foreign, "RemoveForeignContent leaves nothing to remove", html);
    check(StringMod::RemoveActiveContent(foreign) == foreign, "RemoveForeignContent leaves no handler", html);
    return 0;
}
