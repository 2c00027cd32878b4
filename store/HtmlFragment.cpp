/*
 * Parses an HTML fragment as body content and flattens the tree into a list of start, end, text
 * and comment events. Each event is marked with its template and preformatted context, and
 * elements and attributes carry their spans in the original UTF-16 text. The parser receives UTF-8
 * through Utf8Copy, whose byte map turns its pointers back into text indices. Callers collect Edit
 * ranges against those spans and applied splices them into the source. editImages does this for
 * HTML img tags, and tagAttributes reads a raw tag without parsing.
 */
#include "store/HtmlFragment.h"
#include "store/GumboNames.h"

#include <algorithm>
#include <vector>

namespace {

// UTF-8 copy of a UTF-16 text with the UTF-16 index of every byte, so that the parser's byte
// offsets can be turned back into positions of the original text. A lone surrogate becomes
// U+FFFD in the copy and still maps onto its own position.
struct Utf8Copy {
    QByteArray bytes;
    std::vector<qsizetype> indexOfByte; // size bytes.size() + 1

    explicit Utf8Copy(const QString& text) {
        bytes.reserve(text.size() * 3 / 2 + 1);
        indexOfByte.reserve(text.size() * 3 / 2 + 2);
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = text.at(i).unicode();
            const qsizetype start = i;
            // A valid pair becomes one code point, and all four of its bytes map to the high
            // surrogate's index: for a, U+1F600, b the bytes map to 0, 1, 1, 1, 1, 3 and the end
            // maps to 4.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                c = QChar::surrogateToUcs4(char16_t(c), text.at(i + 1).unicode());
                ++i;
            } else if (QChar::isSurrogate(c)) {
                c = 0xFFFD;
            }
            append(c, start);
        }
        // The extra entry lets the one-past-the-end pointer convert to the text's length, so a
        // span that ends at the text's end still maps.
        indexOfByte.push_back(n);
    }

    void append(char32_t c, qsizetype index) {
        char out[4];
        int len;
        // Standard UTF-8: U+00E9 takes the two-byte branch and gives C3 A9, and both bytes map to
        // that character's index.
        if (c < 0x80) {
            out[0] = char(c);
            len = 1;
        } else if (c < 0x800) {
            out[0] = char(0xC0 | (c >> 6));
            out[1] = char(0x80 | (c & 0x3F));
            len = 2;
        } else if (c < 0x10000) {
            out[0] = char(0xE0 | (c >> 12));
            out[1] = char(0x80 | ((c >> 6) & 0x3F));
            out[2] = char(0x80 | (c & 0x3F));
            len = 3;
        } else {
            out[0] = char(0xF0 | (c >> 18));
            out[1] = char(0x80 | ((c >> 12) & 0x3F));
            out[2] = char(0x80 | ((c >> 6) & 0x3F));
            out[3] = char(0x80 | (c & 0x3F));
            len = 4;
        }
        bytes.append(out, len);
        for (int k = 0; k < len; ++k)
            indexOfByte.push_back(index);
    }

    // The text index of a pointer into the copy, or -1 when it points elsewhere.
    qsizetype indexOf(const char* p) const {
        if (!p || p < bytes.constData() || p > bytes.constData() + bytes.size())
            return -1;
        return indexOfByte[size_t(p - bytes.constData())];
    }
};

using GumboNames::IsPreformattedTag;
using GumboNames::TagName;

// Names are lower-cased, and values are the parser's decoded text. Spans are set only when the
// name's original text lies inside the copy; otherwise they keep their defaults.
QList<HtmlAttribute> attributesOf(const GumboElement& element, const Utf8Copy& copy) {
    QList<HtmlAttribute> result;
    result.reserve(element.attributes.length);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        HtmlAttribute attribute;
        attribute.name = QString::fromUtf8(a->name).toLower();
        attribute.value = QString::fromUtf8(a->value);
        const qsizetype nameStart = copy.indexOf(a->original_name.data);
        const qsizetype nameEnd = copy.indexOf(a->original_name.data + a->original_name.length);
        if (nameStart >= 0 && nameEnd > nameStart) {
            attribute.start = nameStart;
            attribute.end = nameEnd;
            // Without a value the parser points the value at the name itself.
            const bool hasValue = a->original_value.data && a->original_value.data != a->original_name.data;
            if (hasValue) {
                const qsizetype valueStart = copy.indexOf(a->original_value.data);
                const qsizetype valueEnd = copy.indexOf(a->original_value.data + a->original_value.length);
                // A value span that does not lie after the name is dropped, so the attribute then
                // spans only its name.
                if (valueStart >= nameEnd && valueEnd >= valueStart) {
                    attribute.valueStart = valueStart;
                    attribute.valueEnd = valueEnd;
                    attribute.end = valueEnd;
                }
            }
        }
        result.append(attribute);
    }
    return result;
}

} // namespace

// Returns the first attribute in list order with that name. Names are stored lower-cased, so a
// mixed-case argument never matches.
const HtmlAttribute* HtmlEvent::attribute(const QString& lowerName) const {
    for (const HtmlAttribute& a : attributes) {
        if (a.name == lowerName)
            return &a;
    }
    return nullptr;
}

// When the parse fails, this returns before m_valid is set and leaves no events.
HtmlFragment::HtmlFragment(const QString& html) : m_source(html) {
    const Utf8Copy copy(html);
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0; // the errors are not used; do not collect them
    GumboOutput* output = gumbo_parse_with_options(&options, copy.bytes.constData(), size_t(copy.bytes.size()));
    if (!output || !output->root)
        return;

    // An iterative depth-first walk: each frame holds a node and the index of its next child, so
    // deep nesting does not grow the call stack.
    struct Frame {
        const GumboNode* node;
        unsigned next;
    };
    std::vector<Frame> stack;
    int preformatted = 0;
    int templates = 0;
    stack.push_back({output->root, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const GumboElement& parent = frame.node->v.element;
        // All children have been seen, so the element ends. The root gets no start or end event;
        // its attributes are stored separately below.
        if (frame.next >= parent.children.length) {
            const GumboNode* done = frame.node;
            stack.pop_back();
            if (done == output->root)
                break;
            HtmlEvent end;
            end.type = HtmlEvent::EndElement;
            end.name = TagName(done->v.element);
            // The counter still includes the template being closed, so a template's end counts as
            // in a template only when another template encloses it.
            end.inTemplate = templates > (done->type == GUMBO_NODE_TEMPLATE ? 1 : 0);
            m_events.append(end);
            if (IsPreformattedTag(done->v.element.tag))
                --preformatted;
            if (done->type == GUMBO_NODE_TEMPLATE)
                --templates;
            continue;
        }
        // The index is advanced before any push_back, because pushing may move the stack and leave
        // frame dangling.
        const auto* child = static_cast<const GumboNode*>(parent.children.data[frame.next++]);
        switch (child->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& element = child->v.element;
            HtmlEvent start;
            start.type = HtmlEvent::StartElement;
            start.name = TagName(element);
            start.htmlNamespace = element.tag_namespace == GUMBO_NAMESPACE_HTML;
            start.inTemplate = templates > 0;
            // An element the parser inserted on its own has no tag in the text, so fromSource is
            // false for it.
            start.fromSource = !(child->parse_flags & GUMBO_INSERTION_BY_PARSER);
            start.attributes = attributesOf(element, copy);
            if (element.original_tag.data && element.original_tag.length > 0) {
                const qsizetype tagStart = copy.indexOf(element.original_tag.data);
                const qsizetype tagEnd = copy.indexOf(element.original_tag.data + element.original_tag.length);
                if (tagStart >= 0 && tagEnd > tagStart) {
                    start.tagStart = tagStart;
                    start.tagEnd = tagEnd;
                }
            }
            m_events.append(start);
            // A text event is preformatted when any enclosing element is: text inside a b element
            // inside a pre element sees the count at 1.
            if (IsPreformattedTag(element.tag))
                ++preformatted;
            if (child->type == GUMBO_NODE_TEMPLATE)
                ++templates;
            stack.push_back({child, 0});
            break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_COMMENT: {
            HtmlEvent text;
            // CDATA and white-space nodes come out as ordinary Text events; any other node kind
            // gives no event.
            text.type = child->type == GUMBO_NODE_COMMENT ? HtmlEvent::Comment : HtmlEvent::Text;
            text.text = QString::fromUtf8(child->v.text.text);
            text.inTemplate = templates > 0;
            text.preformatted = preformatted > 0;
            m_events.append(text);
            break;
        }
        default:
            break;
        }
    }
    // Must come before gumbo_destroy_output, because every string here is copied out of the
    // parser's output.
    m_rootAttributes = attributesOf(output->root->v.element, copy);
    gumbo_destroy_output(&options, output);
    m_valid = true;
}

QString HtmlFragment::applied(QList<Edit> edits) const {
    // The sort is stable, so edits with equal starts keep their order. An insertion [5,5) added
    // before a replacement [5,9) lets both apply; in the reverse order the insertion is skipped.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    QString result;
    result.reserve(m_source.size());
    qsizetype at = 0;
    for (const Edit& edit : edits) {
        // An overlap keeps the earlier edit: [2,6) followed by [4,8) applies only [2,6). A
        // negative start is skipped, since at starts at 0.
        if (edit.start < at || edit.end < edit.start || edit.end > m_source.size())
            continue; // a copy of a range already replaced, or out of range
        result.append(QStringView(m_source).mid(at, edit.start - at));
        result.append(edit.replacement);
        at = edit.end;
    }
    result.append(QStringView(m_source).mid(at));
    return result;
}

// Reads the attributes of one raw tag text that begins with "<", and adds offset, the tag's
// position in its source, to every span. For '<img src = "a.png" alt>' at offset 100, src spans
// 105–118, its value span is 111–118 and its value is a.png. alt spans 119–122.
QList<HtmlAttribute> HtmlFragment::tagAttributes(QStringView tag, qsizetype offset) {
    auto space = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; };
    QList<HtmlAttribute> result;
    const qsizetype n = tag.size();
    qsizetype i = 1; // after "<"
    while (i < n && !space(tag[i]) && tag[i] != u'/' && tag[i] != u'>')
        ++i;
    // The tokenizer's states from "before attribute name" on, one attribute per turn.
    while (i < n) {
        // Stray slashes, including a final "/>", are skipped like blanks.
        if (space(tag[i]) || tag[i] == u'/') {
            ++i;
            continue;
        }
        if (tag[i] == u'>')
            break;
        HtmlAttribute attribute;
        attribute.start = offset + i;
        // A name may start with "=", and runs to a blank, "/", ">" or "=".
        qsizetype j = i + 1;
        while (j < n && !space(tag[j]) && tag[j] != u'/' && tag[j] != u'>' && tag[j] != u'=')
            ++j;
        attribute.name = tag.mid(i, j - i).toString().toLower();
        attribute.end = offset + j;
        i = j;
        while (i < n && space(tag[i]))
            ++i;
        if (i < n && tag[i] == u'=') {
            ++i;
            while (i < n && space(tag[i]))
                ++i;
            // An unclosed quote runs the value to the end of the text, so valueEnd is then the
            // tag's end.
            if (i < n && (tag[i] == u'"' || tag[i] == u'\'')) {
                const QChar quote = tag[i];
                qsizetype close = i + 1;
                while (close < n && tag[close] != quote)
                    ++close;
                attribute.valueStart = offset + i;
                attribute.value = tag.mid(i + 1, close - i - 1).toString();
                i = qMin(close + 1, n);
                attribute.valueEnd = attribute.end = offset + i;
            } else if (i < n && tag[i] != u'>') {
                qsizetype end = i;
                while (end < n && !space(tag[end]) && tag[end] != u'>')
                    ++end;
                attribute.valueStart = offset + i;
                attribute.value = tag.mid(i, end - i).toString();
                i = end;
                attribute.valueEnd = attribute.end = offset + i;
            }
        } else {
            // No "=": the blanks after the name belong to the next attribute.
            i = attribute.end - offset;
        }
        // An "=" with nothing after it before ">" leaves the attribute with only its name span.
        result.append(attribute);
    }
    return result;
}

// Every HTML-namespace img start tag reaches the callback, including tags inside templates and
// tags the parser inserted. Edits use html's own positions, since the fragment's source is html.
QString HtmlFragment::editImages(const QString& html,
                                 const std::function<void(const HtmlEvent& img, QList<Edit>& edits)>& edit) {
    const HtmlFragment fragment(html);
    // A failed parse, like an empty edit list, returns html unchanged.
    if (!fragment.isValid())
        return html;
    QList<Edit> edits;
    for (const HtmlEvent& event : fragment.events()) {
        if (event.type == HtmlEvent::StartElement && event.htmlNamespace && event.name == QLatin1String("img"))
            edit(event, edits);
    }
    return edits.isEmpty() ? html : fragment.applied(edits);
}

// Wraps the value in double quotes and escapes & " < >; a single quote needs no escape inside
// double quotes. For example, a"b&c becomes "a&quot;b&amp;c".
QString HtmlFragment::quotedAttributeValue(const QString& value) {
    QString result;
    result.reserve(value.size() + 2);
    result.append(QLatin1Char('"'));
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            result.append(QLatin1String("&amp;"));
            break;
        case '"':
            result.append(QLatin1String("&quot;"));
            break;
        case '<':
            result.append(QLatin1String("&lt;"));
            break;
        case '>':
            result.append(QLatin1String("&gt;"));
            break;
        default:
            result.append(c);
        }
    }
    result.append(QLatin1Char('"'));
    return result;
}
