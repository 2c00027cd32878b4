#include "store/StringModHtml.h"

#include "platform/Paths.h"
#include "store/FileHandlingMod.h"
#include "store/HtmlFragment.h"
#include "store/StringMod.h"

#include <QRegularExpression>
#include <QSet>

namespace StringMod {
namespace {

// The tags a back may keep: those pasted HTML may hold, and the structure the program's own editor
// and language tools write (lines, lists, tables, headings).
bool isKeptTag(const QString& name) {
    static const QSet<QString> kept = {
        "font",  "b",       "i",        "strong",  "em",         "u",       "pre",    "p",     "br",     "img",
        "span",  "a",       "abbr",     "big",     "small",      "sub",     "sup",    "s",     "strike", "del",
        "ins",   "mark",    "cite",     "code",    "kbd",        "samp",    "var",    "tt",    "q",      "dfn",
        "bdi",   "bdo",     "div",      "center",  "blockquote", "address", "hr",     "wbr",   "h1",     "h2",
        "h3",    "h4",      "h5",       "h6",      "ul",         "ol",      "li",     "dl",    "dt",     "dd",
        "table", "caption", "colgroup", "col",     "thead",      "tbody",   "tfoot",  "tr",    "td",     "th",
        "ruby",  "rt",      "rp",       "section", "article",    "header",  "footer", "aside", "figure", "figcaption"};
    return kept.contains(name);
}

// Elements that go with everything inside them: what runs, loads, embeds or asks for input, and what
// a document does not show.
bool isDroppedWithContent(const QString& name) {
    static const QSet<QString> dropped = {
        "script",   "style",   "iframe", "frame",  "frameset", "noframes", "object",  "embed",
        "applet",   "param",   "meta",   "link",   "base",     "title",    "head",    "template",
        "noscript", "noembed", "svg",    "math",   "textarea", "select",   "option",  "optgroup",
        "button",   "input",   "audio",  "video",  "source",   "track",    "picture", "canvas",
        "map",      "area",    "portal", "dialog", "datalist", "output",   "xmp",     "plaintext"};
    return dropped.contains(name);
}

bool isVoidTag(const QString& name) {
    return name == QLatin1String("br") || name == QLatin1String("img") || name == QLatin1String("hr") ||
           name == QLatin1String("wbr") || name == QLatin1String("col");
}

bool isKeptAttribute(const QString& name) {
    static const QSet<QString> kept = {
        "align",   "alt",   "bgcolor", "border", "cellpadding", "cellspacing", "class",  "clear",   "color",   "cols",
        "colspan", "dir",   "face",    "height", "href",        "lang",        "nowrap", "rowspan", "size",    "span",
        "src",     "start", "style",   "title",  "type",        "valign",      "value",  "width",   "reversed"};
    return kept.contains(name);
}

// The value as a browser compares an address: without blanks and control characters, lower case.
QString compactAddress(const QString& value) {
    QString compact;
    compact.reserve(value.size());
    for (const QChar c : value) {
        if (c.unicode() > 0x20)
            compact.append(c);
    }
    return compact.toLower();
}

// A style that can load nothing: no function but the colour ones (url(), image-set(), expression()
// and the like), no at-rule, no escape and no comment that could hide one.
bool isInertStyle(const QString& value) {
    static const QRegularExpression function(QStringLiteral("([a-z0-9_-]*)\\s*\\("),
                                             QRegularExpression::CaseInsensitiveOption);
    if (value.contains(QLatin1Char('\\')) || value.contains(QLatin1Char('@')) || value.contains(QLatin1String("/*")))
        return false;
    for (auto it = function.globalMatch(value); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        if (name != QLatin1String("rgb") && name != QLatin1String("rgba") && name != QLatin1String("hsl") &&
            name != QLatin1String("hsla"))
            return false;
    }
    return true;
}

// What a picture's address becomes: an inline picture stays, a file anywhere is looked for in the
// media folder by its name ("./J/<name>"), and "" (the picture goes) for a remote address or one
// without a plain file name.
QString pictureAddress(const QString& value) {
    const QString compact = compactAddress(value);
    if (compact.startsWith(QLatin1String("data:image/")))
        return value;
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]*:"));
    if (compact.startsWith(QLatin1String("//")) ||
        (scheme.match(compact).hasMatch() && !compact.startsWith(QLatin1String("file:"))))
        return QString();
    const QString name = FileHandlingMod::LastUrlSegment(TrimBlanks(value));
    if (!platform::Paths::IsPlainFileName(name) || name.contains(QLatin1Char('|')))
        return QString();
    return QStringLiteral("./J/") + name;
}

bool isWebOrMailAddress(const QString& value) {
    const QString compact = compactAddress(value);
    return compact.startsWith(QLatin1String("http://")) || compact.startsWith(QLatin1String("https://")) ||
           compact.startsWith(QLatin1String("mailto:"));
}

enum class Fate { Keep, Unwrap, Drop };

Fate fateOf(const HtmlEvent& element) {
    if (!element.htmlNamespace || element.inTemplate || isDroppedWithContent(element.name))
        return Fate::Drop;
    if (element.name == QLatin1String("img")) {
        const HtmlAttribute* src = element.attribute(QStringLiteral("src"));
        if (src && pictureAddress(src->value).isEmpty())
            return Fate::Drop;
    }
    return isKeptTag(element.name) ? Fate::Keep : Fate::Unwrap;
}

// The attributes an element keeps, with their values as they are to be written.
QList<HtmlAttribute> keptAttributes(const HtmlEvent& element) {
    QList<HtmlAttribute> kept;
    for (HtmlAttribute attribute : element.attributes) {
        if (!isKeptAttribute(attribute.name))
            continue;
        if (attribute.name == QLatin1String("src")) {
            if (element.name != QLatin1String("img"))
                continue;
            attribute.value = pictureAddress(attribute.value);
        } else if (attribute.name == QLatin1String("href")) {
            if (element.name != QLatin1String("a") || !isWebOrMailAddress(attribute.value))
                continue;
        } else if (attribute.name == QLatin1String("style")) {
            if (!isInertStyle(attribute.value))
                continue;
        }
        kept.append(attribute);
    }
    return kept;
}

// True when every tag written in the text is one a back may keep. The parse alone does not tell:
// it drops tags such as <body> or <head> that a page built around the back would still read.
bool writesOnlyKeptTags(const QString& html) {
    const qsizetype n = html.size();
    for (qsizetype open = html.indexOf(QLatin1Char('<')); open >= 0 && open + 1 < n;
         open = html.indexOf(QLatin1Char('<'), open + 1)) {
        qsizetype i = open + 1;
        if (html.at(i) == QLatin1Char('!') || html.at(i) == QLatin1Char('?'))
            return false; // comments, declarations and processing instructions
        if (html.at(i) == QLatin1Char('/'))
            ++i;
        qsizetype end = i;
        while (end < n && (html.at(end).isLetterOrNumber() || html.at(end) == QLatin1Char('-')) &&
               html.at(end).unicode() < 0x80)
            ++end;
        if (end > i && html.at(i).isLetter() && !isKeptTag(html.mid(i, end - i).toLower()))
            return false;
    }
    return true;
}

// True when the parsed fragment holds only what may be kept, exactly as it is written.
bool isClean(const HtmlFragment& fragment) {
    if (!fragment.rootAttributes().isEmpty() || !writesOnlyKeptTags(fragment.source()))
        return false;
    for (const HtmlEvent& event : fragment.events()) {
        if (event.type != HtmlEvent::StartElement)
            continue;
        if (fateOf(event) != Fate::Keep)
            return false;
        const QList<HtmlAttribute> kept = keptAttributes(event);
        if (kept.size() != event.attributes.size())
            return false;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (kept.at(i).value != event.attributes.at(i).value)
                return false;
        }
    }
    return true;
}

// The fragment written anew from its parse, with only what may be kept.
QString rebuilt(const HtmlFragment& fragment) {
    QString out;
    QList<Fate> open; // the fate of each element entered and not yet left
    int dropping = 0; // elements being dropped around the current event
    bool atPreStart = false;
    for (const HtmlEvent& event : fragment.events()) {
        switch (event.type) {
        case HtmlEvent::StartElement: {
            const Fate fate = dropping > 0 ? Fate::Drop : fateOf(event);
            open.append(fate);
            atPreStart = false;
            if (fate == Fate::Drop) {
                ++dropping;
            } else if (fate == Fate::Keep) {
                out += QLatin1Char('<') + event.name;
                for (const HtmlAttribute& attribute : keptAttributes(event))
                    out += QLatin1Char(' ') + attribute.name + QLatin1Char('=') +
                           HtmlFragment::quotedAttributeValue(attribute.value);
                out += QLatin1Char('>');
                atPreStart = event.name == QLatin1String("pre");
            }
            break;
        }
        case HtmlEvent::EndElement: {
            const Fate fate = open.isEmpty() ? Fate::Unwrap : open.takeLast();
            atPreStart = false;
            if (fate == Fate::Drop)
                --dropping;
            else if (fate == Fate::Keep && !isVoidTag(event.name))
                out += QStringLiteral("</") + event.name + QLatin1Char('>');
            break;
        }
        case HtmlEvent::Text:
            if (dropping == 0) {
                // A line break right after <pre> is eaten by the parser; one more keeps the text's own.
                if (atPreStart && event.text.startsWith(QLatin1Char('\n')))
                    out += QLatin1Char('\n');
                out += event.text.toHtmlEscaped();
            }
            atPreStart = false;
            break;
        case HtmlEvent::Comment:
            break;
        }
    }
    return out;
}

} // namespace

QString RemoveForeignContent(const QString& html) {
    if (!html.contains(QLatin1Char('<')))
        return html;
    const HtmlFragment fragment(html);
    if (fragment.isValid() && isClean(fragment))
        return html;
    if (fragment.isValid()) {
        const QString written = rebuilt(fragment);
        const HtmlFragment check(written);
        if (check.isValid() && isClean(check))
            return written;
    }
    // Markup that cannot be read, or that does not read back as written: only its text stays.
    return HtmlToPlainText(html).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace StringMod
