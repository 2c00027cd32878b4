#include "store/StringModHtml.h"

#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/GumboNames.h"
#include "store/HtmlFragment.h"
#include "store/HtmlTextMarkup.h"
#include "store/LanguageDatabase.h"
#include "store/StringMod.h"

#include <QDir>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace StringMod {
namespace {

bool isAllowedTagName(const QString& name) {
    static const QSet<QString> allowed = {"font", "b", "i", "strong", "em", "u", "pre", "p", "br", "img", "span"};
    return allowed.contains(name);
}

bool isTagNameEnd(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
           c == QLatin1Char('\r') || c == QLatin1Char('/');
}

// The scan over the text between "<" and ">": the last "<" before each ">" names the tag.
bool textScanFindsOtherTag(const QString& html) {
    qsizetype position = 0;
    for (;;) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), position);
        if (open < 0)
            return false;
        const qsizetype close = html.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            return false;
        const qsizetype lastOpen = html.lastIndexOf(QLatin1Char('<'), close);
        QString text = TrimBlanks(html.mid(lastOpen + 1, close - lastOpen - 1));
        position = close + 1;
        if (text.isEmpty())
            continue; // "<>" names no tag; what follows is still checked
        if (text.startsWith(QLatin1Char('/')))
            text.remove(0, 1);
        qsizetype end = 0;
        while (end < text.size() && !isTagNameEnd(text.at(end)))
            ++end;
        if (!isAllowedTagName(text.left(end).toLower()))
            return true;
    }
}

bool isImage(const HtmlEvent& event) {
    return event.type == HtmlEvent::StartElement && event.htmlNamespace && event.name == QLatin1String("img");
}

bool isJavascriptAddress(const QString& value) {
    // Browsers ignore control characters and blanks around an address and tabs and line ends in it.
    QString compact;
    compact.reserve(value.size());
    for (const QChar c : value) {
        if (c.unicode() > 0x20)
            compact.append(c);
    }
    return compact.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive);
}

bool isActiveAttribute(const HtmlAttribute& attribute) {
    return attribute.name.startsWith(QLatin1String("on")) || isJavascriptAddress(attribute.value);
}

// True unless a scan of the text proves that the parser can find no active attribute in it, which
// spares the parse for the common text. A handler's name follows a blank, a "/" or a quote inside a
// start tag; a position after a ">" is outside every tag unless that ">" sat in a quoted value, whose
// closing quote then lies between the last "<" and the position. References can spell any letter
// of an address, so a "&" that may be in a tag needs the parse too.
bool mayHoldActiveAttribute(const QString& html) {
    const qsizetype n = html.size();
    const QChar* text = html.constData();
    qsizetype lastOpen = -1;
    qsizetype lastClose = -1;
    bool quoteSinceOpen = false;
    bool sawOpen = false;
    QString compact; // the text without blanks and control characters, as an address is compared
    compact.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x20)
            compact.append(text[i]);
        if (c == u'<') {
            lastOpen = i;
            sawOpen = true;
            quoteSinceOpen = false;
            continue;
        }
        if (c == u'>') {
            lastClose = i;
            continue;
        }
        if (c == u'"' || c == u'\'')
            quoteSinceOpen = true;
        const bool handlerStart = (c <= 0x20 || c == u'/' || c == u'"' || c == u'\'') && i + 2 < n &&
                                  (text[i + 1].unicode() | 0x20) == u'o' && (text[i + 2].unicode() | 0x20) == u'n';
        if ((handlerStart || c == u'&') && lastOpen >= 0 && (lastOpen > lastClose || quoteSinceOpen))
            return true;
    }
    if (!sawOpen)
        return false;
    return compact.contains(QLatin1String("javascript:"), Qt::CaseInsensitive);
}

bool isHtmlSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
           c == QLatin1Char('\r');
}

// The whole attribute (an "=" with an empty value included) together with the blanks before it,
// replaced so that what follows never runs into the tag name or the attribute before.
HtmlFragment::Edit removal(const QString& source, const HtmlAttribute& attribute) {
    qsizetype start = attribute.start;
    while (start > 0 && isHtmlSpace(source.at(start - 1)))
        --start;
    qsizetype end = attribute.end;
    if (attribute.valueStart < 0) {
        qsizetype next = end;
        while (next < source.size() && isHtmlSpace(source.at(next)))
            ++next;
        if (next < source.size() && source.at(next) == QLatin1Char('=')) {
            end = next + 1;
            while (end < source.size() && isHtmlSpace(source.at(end)))
                ++end;
        }
    }
    const bool separated = end >= source.size() || isHtmlSpace(source.at(end)) || source.at(end) == QLatin1Char('>') ||
                           source.at(end) == QLatin1Char('/');
    return {start, end, separated ? QString() : QStringLiteral(" ")};
}

// Removals that touch or overlap become one, so that the blanks between them go too and at most one
// blank stands where a run of attributes was.
QList<HtmlFragment::Edit> joined(QList<HtmlFragment::Edit> edits) {
    std::stable_sort(edits.begin(), edits.end(),
                     [](const HtmlFragment::Edit& a, const HtmlFragment::Edit& b) { return a.start < b.start; });
    QList<HtmlFragment::Edit> result;
    for (const HtmlFragment::Edit& edit : std::as_const(edits)) {
        if (!result.isEmpty() && edit.start <= result.last().end) {
            HtmlFragment::Edit& last = result.last();
            if (edit.end > last.end) {
                last.end = edit.end;
                last.replacement = edit.replacement;
            }
            continue;
        }
        result.append(edit);
    }
    return result;
}

// The plain file name that a picture address gives inside the media folder, or "" when the address
// points anywhere else.
QString mediaFolderFileName(const QString& address) {
    const QString segment = FileHandlingMod::LastUrlSegment(address);
    if (!platform::Paths::IsPlainFileName(segment))
        return QString();
    if (address == QLatin1String("J/") + segment || address == QLatin1String("./J/") + segment)
        return segment;
    const QUrl url(address);
    if (url.scheme() != QLatin1String("file") || !url.isLocalFile() || BaseMod::MediaFolder.isEmpty())
        return QString();
    const QString local = url.toLocalFile();
    const qsizetype slash = local.lastIndexOf(QLatin1Char('/'));
    const QString folder = QDir::cleanPath(local.left(slash + 1)) + QLatin1Char('/');
    // An address with escapes, a query or a fragment is left alone: its last segment is not the name.
    if (local.mid(slash + 1) != segment || folder != QDir::cleanPath(BaseMod::MediaFolder) + QLatin1Char('/'))
        return QString();
    return segment;
}

enum class Block { None, Line, Paragraph };

Block blockKind(const QString& name) {
    static const QSet<QString> lines = {
        "address", "article", "aside", "blockquote", "center",     "dd",     "details",   "dialog", "dir",
        "div",     "dl",      "dt",    "fieldset",   "figcaption", "figure", "footer",    "form",   "h1",
        "h2",      "h3",      "h4",    "h5",         "h6",         "header", "hgroup",    "hr",     "legend",
        "li",      "listing", "main",  "menu",       "nav",        "ol",     "plaintext", "pre",    "section",
        "summary", "table",   "tr",    "ul",         "xmp",        "caption"};
    if (name == QLatin1String("p"))
        return Block::Paragraph;
    return lines.contains(name) ? Block::Line : Block::None;
}

bool isHiddenContent(const QString& name) {
    static const QSet<QString> hidden = {"script", "style", "template", "head", "title", "noembed", "noframes"};
    return hidden.contains(name);
}

using GumboNames::IsPreformattedTag;
using GumboNames::TagName;

// The text of markup without tags whose character references are all of the everyday kinds, decoded
// as the parser decodes it; false when the parser is needed (other references, characters that it
// replaces or drops). Most subtitle files and many card backs take this way, several times faster.
bool decodeWithoutParser(const QString& markup, QString* text) {
    static const std::pair<QLatin1String, QChar> named[] = {
        {QLatin1String("amp;"), QLatin1Char('&')},   {QLatin1String("lt;"), QLatin1Char('<')},
        {QLatin1String("gt;"), QLatin1Char('>')},    {QLatin1String("quot;"), QLatin1Char('"')},
        {QLatin1String("apos;"), QLatin1Char('\'')}, {QLatin1String("nbsp;"), QChar(0xA0)}};
    text->clear();
    text->reserve(markup.size());
    const qsizetype n = markup.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = markup.at(i).unicode();
        if (c == '<' || c == 0)
            return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            return false; // replaced by the parser
        if ((c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(markup.at(i + 1).unicode()) ||
                markup.at(i + 1).unicode() >= 0xDFFE)
                return false;
            text->append(markup.at(i));
            text->append(markup.at(++i));
            continue;
        }
        if (QChar::isLowSurrogate(c))
            return false;
        if (c != '&') {
            text->append(markup.at(i));
            continue;
        }
        const char16_t next = i + 1 < n ? markup.at(i + 1).unicode() : u' ';
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\f' || next == '<' || next == '&') {
            text->append(QLatin1Char('&')); // no reference
            continue;
        }
        const QStringView rest = QStringView(markup).mid(i + 1, 8);
        bool decoded = false;
        for (const auto& [name, character] : named) {
            if (rest.startsWith(name)) {
                text->append(character);
                i += name.size();
                decoded = true;
                break;
            }
        }
        if (decoded)
            continue;
        if (next != '#')
            return false;
        // &#digits; or &#xhex; of a character that the parser takes as it is.
        const bool hex = i + 2 < n && (markup.at(i + 2) == QLatin1Char('x') || markup.at(i + 2) == QLatin1Char('X'));
        qsizetype j = i + (hex ? 3 : 2);
        uint value = 0;
        int digits = 0;
        for (; j < n && digits < 7; ++j, ++digits) {
            const char16_t d = markup.at(j).unicode();
            const int v = d >= '0' && d <= '9'          ? d - '0'
                          : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                          : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                        : -1;
            if (v < 0)
                break;
            value = value * (hex ? 16 : 10) + uint(v);
        }
        const bool plain = (value >= 0x20 && value <= 0x7E) || (value >= 0xA0 && value <= 0xD7FF) ||
                           (value >= 0xE000 && value <= 0xFDCF) || (value >= 0xFDF0 && value <= 0xFFFD);
        if (digits == 0 || j >= n || markup.at(j) != QLatin1Char(';') || !plain)
            return false;
        text->append(QChar(char16_t(value)));
        i = j;
    }
    return true;
}

// Builds reader text: collapsible blanks, required line breaks between blocks.
class PlainTextWriter {
public:
    void text(const QString& value, bool preformatted) {
        if (preformatted) {
            put(value);
            return;
        }
        QString collapsed;
        collapsed.reserve(value.size());
        bool space = false;
        for (const QChar c : value) {
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
                c == QLatin1Char('\f')) {
                space = true;
                continue;
            }
            if (space)
                collapsed.append(QLatin1Char(' '));
            space = false;
            collapsed.append(c);
        }
        if (space)
            collapsed.append(QLatin1Char(' '));
        if (collapsed.startsWith(QLatin1Char(' ')) && (atLineStart() || m_result.endsWith(QLatin1Char(' '))))
            collapsed.remove(0, 1);
        put(collapsed);
    }
    void lineBreak() {
        flushBreaks();
        chopSpace();
        m_result.append(QLatin1Char('\n'));
    }
    void tab() { put(QStringLiteral("\t")); }
    void requireBreaks(int count) { m_pendingBreaks = qMax(m_pendingBreaks, count); }
    QString result() {
        chopSpace();
        return m_result;
    }

private:
    bool atLineStart() const {
        return m_result.isEmpty() || m_result.endsWith(QLatin1Char('\n')) || m_pendingBreaks > 0;
    }
    void chopSpace() {
        while (m_result.endsWith(QLatin1Char(' ')))
            m_result.chop(1);
    }
    void flushBreaks() {
        if (m_pendingBreaks > 0 && !m_result.isEmpty()) {
            chopSpace();
            // Counted only as far as needed: a long run of line breaks must not be walked at every block.
            int present = 0;
            for (qsizetype i = m_result.size() - 1;
                 i >= 0 && present < m_pendingBreaks && m_result.at(i) == QLatin1Char('\n'); --i)
                ++present;
            for (int i = present; i < m_pendingBreaks; ++i)
                m_result.append(QLatin1Char('\n'));
        }
        m_pendingBreaks = 0;
    }
    void put(const QString& value) {
        if (value.isEmpty())
            return;
        flushBreaks();
        m_result.append(value);
    }

    QString m_result;
    int m_pendingBreaks = 0;
};

} // namespace

QString HtmlToPlainText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    const QString markup = HtmlTextMarkup::Reduce(value.toString());
    if (QString text; decodeWithoutParser(markup, &text)) {
        PlainTextWriter writer;
        writer.text(text, false);
        return writer.result();
    }
    const QByteArray utf8 = markup.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0; // the errors are not used; do not collect them
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!output || !output->root)
        return QString();
    const auto done = qScopeGuard([&] { gumbo_destroy_output(&options, output); });

    // The tree in document order without recursion: elements are entered and left, hidden ones skipped.
    struct Frame {
        const GumboNode* node;
        unsigned next;
        QString name;
    };
    PlainTextWriter writer;
    QList<int> cellsInRow;
    int preformatted = 0;
    std::vector<Frame> stack;
    stack.push_back({output->root, 0, QString()});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const GumboVector& children = frame.node->v.element.children;
        if (frame.next >= children.length) {
            const GumboNode* node = frame.node;
            const QString name = frame.name;
            stack.pop_back();
            if (node == output->root)
                break;
            if (name == QLatin1String("tr") && !cellsInRow.isEmpty())
                cellsInRow.removeLast();
            if (Block kind = blockKind(name); kind != Block::None)
                writer.requireBreaks(kind == Block::Paragraph ? 2 : 1);
            if (IsPreformattedTag(node->v.element.tag))
                --preformatted;
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children.data[frame.next++]);
        switch (child->type) {
        case GUMBO_NODE_ELEMENT: {
            const QString name = TagName(child->v.element);
            if (isHiddenContent(name))
                break;
            if (name == QLatin1String("br")) {
                writer.lineBreak();
            } else if (name == QLatin1String("tr")) {
                cellsInRow.append(0);
            } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
                if (!cellsInRow.isEmpty() && cellsInRow.last()++ > 0)
                    writer.tab();
            }
            if (Block kind = blockKind(name); kind != Block::None)
                writer.requireBreaks(kind == Block::Paragraph ? 2 : 1);
            if (IsPreformattedTag(child->v.element.tag))
                ++preformatted;
            stack.push_back({child, 0, name});
            break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            writer.text(QString::fromUtf8(child->v.text.text), preformatted > 0);
            break;
        default: // comments, and template contents, which a document does not show
            break;
        }
    }
    return writer.result();
}

void ResetCardImagesPath(QString& html) {
    const HtmlFragment fragment(html);
    if (fragment.isValid())
        ResetCardImagesPath(fragment, html);
}

bool ResetCardImagesPath(const HtmlFragment& fragment, QString& html) {
    QList<HtmlFragment::Edit> edits;
    for (const HtmlEvent& event : fragment.events()) {
        if (!isImage(event))
            continue;
        const HtmlAttribute* src = event.attribute(QStringLiteral("src"));
        if (!src || src->valueStart < 0)
            continue;
        const QString name = mediaFolderFileName(TrimBlanks(src->value));
        if (name.isEmpty())
            continue;
        const QString stored = QStringLiteral("./J/") + name;
        if (src->value != stored)
            edits.append({src->valueStart, src->valueEnd, HtmlFragment::quotedAttributeValue(stored)});
    }
    if (edits.isEmpty())
        return false;
    html = fragment.applied(edits);
    return true;
}

QString WrapRtl(const QString& html) {
    const QString code = FindLanguageByName(QStringLiteral("English")).CC;
    if (code == QLatin1String("iw") || code == QLatin1String("ar") || code == QLatin1String("fa") ||
        code == QLatin1String("ur"))
        return QStringLiteral("<div dir=\"rtl\">") + html + QStringLiteral("</div>");
    return html;
}

bool ContainUnAllowedTags(const QString& html) {
    if (textScanFindsOtherTag(html))
        return true;
    if (!html.contains(QLatin1Char('<')))
        return false;
    // The parser sees what a browser would make of the text, which a scan of "<...>" can miss.
    const HtmlFragment fragment(html);
    if (!fragment.isValid() || !fragment.rootAttributes().isEmpty())
        return true;
    for (const HtmlEvent& event : fragment.events()) {
        if (event.type == HtmlEvent::Comment)
            return true;
        if (event.type == HtmlEvent::StartElement && (!event.htmlNamespace || !isAllowedTagName(event.name)))
            return true;
    }
    return false;
}

QString RemoveActiveContent(const QString& html) {
    // The parse keeps the first attribute of a name; removing it would bring the next one of that
    // name to life. So an active attribute goes together with every attribute of its name in the
    // same tag, read from the tag's text, in one pass. Only "<html>" tags merged into the document
    // element can hide further copies; a few more passes take those, and text that still holds
    // active content after them is shown as text.
    constexpr int kPasses = 4;
    if (!mayHoldActiveAttribute(html))
        return html;
    QString current = html;
    for (int pass = 0; pass < kPasses; ++pass) {
        const HtmlFragment fragment(current);
        if (!fragment.isValid())
            break;
        QList<HtmlFragment::Edit> edits;
        auto collect = [&](const QList<HtmlAttribute>& attributes) {
            for (const HtmlAttribute& attribute : attributes) {
                if (attribute.start >= 0 && isActiveAttribute(attribute))
                    edits.append(removal(current, attribute));
            }
        };
        collect(fragment.rootAttributes());
        for (const HtmlEvent& event : fragment.events()) {
            if (event.type != HtmlEvent::StartElement)
                continue;
            collect(event.attributes);
            QSet<QString> active;
            for (const HtmlAttribute& attribute : event.attributes) {
                if (isActiveAttribute(attribute))
                    active.insert(attribute.name);
            }
            if (active.isEmpty() || event.tagStart < 0)
                continue;
            const QStringView tag = QStringView(current).mid(event.tagStart, event.tagEnd - event.tagStart);
            for (const HtmlAttribute& attribute : HtmlFragment::tagAttributes(tag, event.tagStart)) {
                if (active.contains(attribute.name) || attribute.name.startsWith(QLatin1String("on")))
                    edits.append(removal(current, attribute));
            }
        }
        if (edits.isEmpty())
            return current;
        current = fragment.applied(joined(edits));
    }
    return current.toHtmlEscaped();
}

bool HtmlHasExistingLocalImage(const QString& html) {
    if (ContainUnAllowedTags(html))
        return false;
    const HtmlFragment fragment(html);
    for (const HtmlEvent& event : fragment.events()) {
        if (!isImage(event))
            continue;
        const HtmlAttribute* src = event.attribute(QStringLiteral("src"));
        if (!src)
            continue;
        const QString address = TrimBlanks(src->value);
        QString path;
        const QUrl url(address);
        if (url.scheme() == QLatin1String("file") && url.isLocalFile())
            path = url.toLocalFile();
        else if (address.startsWith(QLatin1Char('/')))
            path = address;
        if (!path.isEmpty() && FileHandlingMod::FileExists(path))
            return true;
    }
    return false;
}

} // namespace StringMod
