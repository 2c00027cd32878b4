/*
 * Rewrites only the sources of the img elements in a card back, leaving all other markup as it is.
 */
#include "editor/EditorData.h"

#include "store/FileHandlingMod.h"
#include "store/HtmlFragment.h"
#include "store/StringMod.h"

#include <QUrl>

namespace EditorData {

namespace {

// Empty sources and data:, http: and https: addresses, matched case-insensitively, are never
// relocated.
bool StaysWhereItIs(const QString& address) {
    // A data: source holds the picture itself; cutting it at a "/" of its base64 would destroy it.
    for (const char* scheme : {"data:", "http:", "https:"}) {
        if (address.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return address.isEmpty();
}

} // namespace

QString MapImageSources(const QString& html,
                        const std::function<std::optional<QString>(const QString& address)>& relocate) {
    return HtmlFragment::editImages(html, [&](const HtmlEvent& img, QList<HtmlFragment::Edit>& edits) {
        const HtmlAttribute* src = img.attribute(QStringLiteral("src"));
        // Images with no src attribute, or with a src that has no value, are skipped.
        if (!src || src->valueStart < 0)
            return;
        const std::optional<QString> relocated = relocate(StringMod::TrimBlanks(src->value));
        // Only sources that actually change are recorded as edits, and each new value is written
        // as a quoted attribute value.
        if (relocated && *relocated != src->value)
            edits.append({src->valueStart, src->valueEnd, HtmlFragment::quotedAttributeValue(*relocated)});
    });
}

QString RelocateImageSources(const QString& html, const QString& mediaFolder) {
    // The folder is turned into a file: URL once, and every relocated source is that URL plus the
    // last segment of the old address.
    const QString folder = QUrl::fromLocalFile(mediaFolder).toString();
    return MapImageSources(html, [&](const QString& address) -> std::optional<QString> {
        if (StaysWhereItIs(address))
            return std::nullopt;
        return folder + FileHandlingMod::LastUrlSegment(address);
    });
}

} // namespace EditorData
