/*
 * Writes the two img elements through which a card back names media files, reads the names back
 * out of a back, and rewrites them when files are renamed. Reading and rewriting both go through
 * HtmlFragment: an img whose alt starts with "J" is a picture named by the last segment of its
 * src, one whose alt starts with "M" is a marker named by its alt after the first three
 * characters. The text form of CardFilesFromHtml throws RunTimeError 7 on a back it cannot parse,
 * which the session clean-up catches.
 */
#include "store/MediaMarkup.h"

#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/HtmlFragment.h"
#include "store/RunTimeError.h"
#include "store/StringMod.h"

#include <QStringList>
#include <QUrl>

namespace FileHandlingMod {
namespace {

// The file:/// address of a folder, ending in "/".
QString folderAddress(const QString& folder) {
    if (folder.isEmpty())
        return QStringLiteral("file:///");
    return QUrl::fromLocalFile(folder).toString();
}

// Drops the first and last characters of what quotedAttributeValue returns, leaving the escaped
// value so the caller can place its own quotes around it.
QString escaped(const QString& text) {
    const QString quoted = HtmlFragment::quotedAttributeValue(text);
    return quoted.mid(1, quoted.size() - 2);
}

} // namespace

QString PictureImgTag(const QString& fileName) {
    const QString q = QStringLiteral("\"");
    // Without a data folder the picture points at a folder J with no path before it.
    const QString folder = BaseMod::DataPath.isEmpty() ? QStringLiteral("file:///J/")
                                                       : folderAddress(BaseMod::DataPath + QStringLiteral("J/"));
    return QStringLiteral("<img src=") + q + escaped(folder + fileName) + q + QStringLiteral(" alt = ") + q +
           QStringLiteral("J") + q + QStringLiteral(" style=") + q + QStringLiteral("float: left; clear: left;") + q +
           QStringLiteral("/>");
}

QString MediaIconImgTag(const QString& fileName, qint32 iconKind) {
    QString icon;
    // A kind other than 1, 2 or 3 leaves icon empty.
    switch (iconKind) {
    case 1:
        icon = QStringLiteral("record.png");
        break;
    case 2:
        icon = QStringLiteral("audio.png");
        break;
    case 3:
        icon = QStringLiteral("video.png");
        break;
    default:
        break;
    }
    const QString q = QStringLiteral("\"");
    return QStringLiteral("<img src=") + q + escaped(folderAddress(BaseMod::MediaFolder) + icon) + q +
           QStringLiteral("style=") + q + QStringLiteral("max-width: 24px; max-height: 24px;") + q +
           QStringLiteral("alt = ") + q + QStringLiteral("M, ") + escaped(fileName) + q + QStringLiteral("/>");
}

QString CardFilesFromHtml(const QString& html) {
    const HtmlFragment fragment(html);
    // The caller gets an exception rather than an empty list, so an unreadable back is not taken
    // as one that names no files.
    if (!fragment.isValid())
        throw RunTimeError(7, QStringLiteral("CardFilesFromHtml"), QStringLiteral("The card back could not be read"));
    return CardFilesFromHtml(fragment);
}

QString CardFilesFromHtml(const HtmlFragment& fragment) {
    QStringList names;
    for (const HtmlEvent& event : fragment.events()) {
        // Only HTML img start tags count; end tags, text and elements of other namespaces are
        // skipped.
        if (event.type != HtmlEvent::StartElement || !event.htmlNamespace || event.name != QLatin1String("img"))
            continue;
        const HtmlAttribute* alt = event.attribute(QStringLiteral("alt"));
        if (!alt)
            continue;
        QString name;
        // Pictures carry their name in the address, so src is read and trimmed before its last
        // segment is taken.
        if (alt->value.startsWith(QLatin1Char('J'))) {
            const HtmlAttribute* src = event.attribute(QStringLiteral("src"));
            const QString address = src ? StringMod::TrimBlanks(src->value) : QString();
            // An inline picture names no file, whatever its type.
            if (address.contains(QLatin1String("data:image/jpeg;base64")) ||
                address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                continue;
            name = LastUrlSegment(address);
        } else if (alt->value.startsWith(QLatin1Char('M'))) {
            // The alt of a marker is "M, " followed by the name, so "M, clip.mp4" gives
            // "clip.mp4".
            name = alt->value.mid(3);
        } else {
            continue;
        }
        // A name from someone else's markup never leads outside the media folder, and "|" would
        // split it in the list.
        if (platform::Paths::IsPlainFileName(name) && !name.contains(QLatin1Char('|')))
            names.append(name);
    }
    // A back with no qualifying img gives an empty string.
    return names.join(QLatin1Char('|'));
}

QString RenameMediaReferences(const QString& html, const QHash<QString, QString>& newNames) {
    // No renames, or a back with no tag at all, cannot change, so the text is returned without
    // parsing.
    if (newNames.isEmpty() || !html.contains(QLatin1Char('<')))
        return html;
    return HtmlFragment::editImages(html, [&](const HtmlEvent& img, QList<HtmlFragment::Edit>& edits) {
        const HtmlAttribute* alt = img.attribute(QStringLiteral("alt"));
        // Edits replace a span of the source text, so an attribute whose value has no position in
        // it is left alone.
        if (!alt || alt->valueStart < 0)
            return;
        if (alt->value.startsWith(QLatin1Char('J'))) {
            const HtmlAttribute* src = img.attribute(QStringLiteral("src"));
            if (!src || src->valueStart < 0)
                return;
            // The old name is looked up by the last segment of the trimmed address, as
            // CardFilesFromHtml reads it; a match gets the relative address "./J/<new name>".
            const auto renamed = newNames.constFind(LastUrlSegment(StringMod::TrimBlanks(src->value)));
            if (renamed != newNames.cend())
                edits.append({src->valueStart, src->valueEnd,
                              HtmlFragment::quotedAttributeValue(QStringLiteral("./J/") + renamed.value())});
        } else if (alt->value.startsWith(QLatin1Char('M'))) {
            const auto renamed = newNames.constFind(alt->value.mid(3));
            if (renamed != newNames.cend())
                edits.append({alt->valueStart, alt->valueEnd,
                              HtmlFragment::quotedAttributeValue(alt->value.left(3) + renamed.value())});
        }
    });
}

} // namespace FileHandlingMod
