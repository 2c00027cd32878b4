#include "store/HtmlTextMarkup.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace HtmlTextMarkup {
namespace {

// The tags that are kept; every other name is left out.
// clang-format off
enum Tag : quint8 {
    None,
    Address, Applet, Article, Aside, Blockquote, Br, Button, Caption, Center, Dd, Details, Dialog, Dir, Div, Dl, Dt,
    Fieldset, Figcaption, Figure, Footer, Form, H1, H2, H3, H4, H5, H6, Header, Hgroup, Hr, Iframe, Legend, Li, Listing,
    Main, Marquee, Menu, Nav, Noembed, Noframes, Noscript, Object, Ol, Optgroup, Option, P, Plaintext, Pre, Script,
    Section, Select, Style, Summary, Table, Tbody, Td, Template, Textarea, Tfoot, Th, Thead, Title, Tr, Ul, Xmp,
    TagCount
};
// clang-format on

Tag TagOf(const QString& lowerName) {
    // clang-format off
    static const char* const names[TagCount] = {
        "",
        "address", "applet", "article", "aside", "blockquote", "br", "button", "caption", "center", "dd", "details",
        "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
        "h4", "h5", "h6", "header", "hgroup", "hr", "iframe", "legend", "li", "listing", "main", "marquee", "menu",
        "nav", "noembed", "noframes", "noscript", "object", "ol", "optgroup", "option", "p", "plaintext", "pre",
        "script", "section", "select", "style", "summary", "table", "tbody", "td", "template", "textarea", "tfoot",
        "th", "thead", "title", "tr", "ul", "xmp"};
    // clang-format on
    static const QHash<QString, Tag> tags = [] {
        QHash<QString, Tag> byName;
        for (int t = Address; t < TagCount; ++t)
            byName.insert(QLatin1String(names[t]), Tag(t));
        return byName;
    }();
    return tags.value(lowerName, None);
}

bool IsOneOf(Tag tag, std::initializer_list<Tag> set) {
    return std::find(set.begin(), set.end(), tag) != set.end();
}

bool IsHeading(Tag t) {
    return t >= H1 && t <= H6;
}
bool IsSection(Tag t) {
    return t == Tbody || t == Thead || t == Tfoot;
}
// Start tags that first close an open p.
bool ClosesP(Tag t) {
    return IsHeading(t) || IsOneOf(t, {Address, Article,  Aside,      Blockquote, Center,    Details, Dir,    Div,
                                       Dl,      Fieldset, Figcaption, Figure,     Footer,    Header,  Hgroup, Menu,
                                       Nav,     Ol,       P,          Section,    Summary,   Ul,      Pre,    Listing,
                                       Form,    Li,       Dd,         Dt,         Plaintext, Table,   Hr,     Xmp});
}
// End tags that close their element when it is in scope.
bool EndsInScope(Tag t) {
    return IsOneOf(t, {Address, Article, Aside,    Blockquote, Button, Center,  Details, Dir,
                       Div,     Dl,      Fieldset, Figcaption, Figure, Footer,  Header,  Hgroup,
                       Listing, Menu,    Nav,      Ol,         Pre,    Section, Summary, Ul});
}

// What becomes of a tag.
enum class Fate {
    Dropped,   // left out, the model untouched
    Kept,      // written as it stands
    RawShown,  // kept with its raw text and end tag as they stand
    RawHidden, // left out with its raw text and end tag
    Plain,     // kept, and everything after it is text
    Skipped,   // left out with everything up to its matching end tag (template contents)
};

// The parser's stack of open elements as far as the kept tags make it, with the positions of each
// kind so that every question about scope is answered without a walk. Elements that the parser
// inserts on its own (tbody, tr) are missing; where the rules are not followed exactly, the model
// closes fewer elements than the parser, so the parser's stack is never much deeper than the model's.
class Model {
public:
    Fate start(Tag t);
    Fate end(Tag t);

private:
    // Kinds with a position list of their own.
    enum Kind : int {
        Boundary,    // ends the default scope
        Stopper,     // special: an unknown end tag does not close past it
        LiStopper,   // special but address, div and p: li, dd and dt do not close past it
        ModeTag,     // decides the insertion mode
        Heading,     // h1 to h6
        SectionKind, // tbody, thead, tfoot
        KindCount
    };

    static bool isKind(Tag t, Kind kind) {
        switch (kind) {
        case Boundary:
            return IsOneOf(t, {Applet, Caption, Table, Td, Th, Marquee, Object});
        case Stopper:
            return t != Option && t != Optgroup;
        case LiStopper:
            return !IsOneOf(t, {Option, Optgroup, Address, Div, P});
        case ModeTag:
            return IsOneOf(t, {Select, Td, Th, Tr, Tbody, Thead, Tfoot, Caption, Table});
        case Heading:
            return IsHeading(t);
        case SectionKind:
            return IsSection(t);
        case KindCount:
            break;
        }
        return false;
    }
    static unsigned kindsOf(Tag t) {
        static const std::array<unsigned, TagCount> kinds = [] {
            std::array<unsigned, TagCount> all{};
            for (int t = 0; t < TagCount; ++t) {
                for (int k = 0; k < KindCount; ++k)
                    all[size_t(t)] |= isKind(Tag(t), Kind(k)) ? 1u << k : 0u;
            }
            return all;
        }();
        return kinds[t];
    }
    static int last(const std::vector<int>& v) { return v.empty() ? -1 : v.back(); }
    const std::vector<int>& of(Kind kind) const { return m_kinds[kind]; }

    int size() const { return int(m_stack.size()); }
    Tag top() const { return m_stack.empty() ? None : m_stack.back(); }
    Tag at(int i) const { return i >= 0 && i < size() ? m_stack[size_t(i)] : None; }
    int lastOf(Tag t) const { return last(m_at[t]); }
    Tag mode() const { return at(last(of(ModeTag))); }
    bool selectMode() const { return mode() == Select; }
    bool selectInTable() const { return m_selectInTable.back(); }

    int defaultScope() const { return last(of(Boundary)); }
    int buttonScope() const { return std::max(defaultScope(), lastOf(Button)); }
    int listScope() const { return std::max({defaultScope(), lastOf(Ol), lastOf(Ul)}); }
    bool inScope(Tag t, int boundary) const { return lastOf(t) > boundary; }
    bool inTableScope(Tag t) const { return t == Table ? !m_at[Table].empty() : lastOf(t) > lastOf(Table); }

    void push(Tag t);
    void popTo(int newSize);
    void closeP() {
        if (inScope(P, buttonScope()))
            popTo(lastOf(P));
    }
    // Pushes unless the nesting is full; nothing was closed before when it is, since every close
    // makes room.
    Fate place(Tag t) {
        if (size() >= MaxDepth)
            return Fate::Dropped;
        push(t);
        return Fate::Kept;
    }
    Fate startInSelect(Tag t);
    Fate startTablePart(Tag t);

    std::vector<Tag> m_stack;
    std::array<std::vector<int>, TagCount> m_at;
    std::array<std::vector<int>, KindCount> m_kinds;
    std::vector<bool> m_selectInTable; // per open select
    bool m_formPointer = false;        // the parser's form element pointer is set
};

void Model::push(Tag t) {
    const int index = size();
    m_stack.push_back(t);
    m_at[t].push_back(index);
    const unsigned kinds = kindsOf(t);
    for (int k = 0; k < KindCount; ++k) {
        if (kinds & (1u << k))
            m_kinds[k].push_back(index);
    }
}

void Model::popTo(int newSize) {
    while (size() > newSize) {
        const Tag t = m_stack.back();
        m_stack.pop_back();
        m_at[t].pop_back();
        const unsigned kinds = kindsOf(t);
        for (int k = 0; k < KindCount; ++k) {
            if (kinds & (1u << k))
                m_kinds[k].pop_back();
        }
        if (t == Select)
            m_selectInTable.pop_back();
    }
}

Fate Model::startInSelect(Tag t) {
    switch (t) {
    case Option:
        if (top() == Option)
            popTo(size() - 1);
        return place(t);
    case Optgroup:
        if (top() == Option)
            popTo(size() - 1);
        if (top() == Optgroup)
            popTo(size() - 1);
        return place(t);
    case Select:
        popTo(lastOf(Select)); // the parser closes the select and ignores the tag
        return Fate::Kept;
    case Textarea:
        popTo(lastOf(Select));
        return start(t);
    case Script:
        return Fate::RawHidden;
    case Template:
        return Fate::Skipped;
    case Caption:
    case Table:
    case Tbody:
    case Tfoot:
    case Thead:
    case Tr:
    case Td:
    case Th:
        if (!selectInTable())
            return Fate::Dropped;
        popTo(lastOf(Select));
        return start(t);
    default:
        return Fate::Dropped; // ignored, so its text is not raw either
    }
}

Fate Model::startTablePart(Tag t) {
    if (m_at[Table].empty())
        return Fate::Dropped; // outside a table the parser ignores them
    const int table = lastOf(Table);
    int base = table;
    if (t == Tr || t == Td || t == Th) {
        if (const int section = last(of(SectionKind)); section > base)
            base = section;
    }
    if (t == Td || t == Th) {
        if (const int row = lastOf(Tr); row > base)
            base = row;
    }
    popTo(base + 1);
    return place(t);
}

Fate Model::start(Tag t) {
    if (selectMode())
        return startInSelect(t);
    switch (t) {
    case None:
        return Fate::Dropped;
    case Script:
    case Style:
    case Title:
    case Noembed:
    case Noframes:
        return Fate::RawHidden;
    case Template:
        return Fate::Skipped;
    case Iframe:
    case Textarea:
        return Fate::RawShown;
    case Xmp:
        closeP();
        return Fate::RawShown;
    case Plaintext:
        closeP();
        return Fate::Plain;
    case Br:
        return Fate::Kept;
    case Hr:
        closeP();
        return Fate::Kept;
    case Caption:
    case Tbody:
    case Thead:
    case Tfoot:
    case Tr:
    case Td:
    case Th:
        return startTablePart(t);
    case Table:
        if (IsOneOf(mode(), {Table, Tbody, Thead, Tfoot, Tr})) {
            popTo(lastOf(Table)); // a table directly in a table ends the first one
            return start(t);
        }
        closeP();
        return place(t);
    case Select: {
        const bool inTable = IsOneOf(mode(), {Table, Tbody, Thead, Tfoot, Tr, Td, Th, Caption});
        const Fate fate = place(t);
        if (fate == Fate::Kept)
            m_selectInTable.push_back(inTable);
        return fate;
    }
    case Option:
    case Optgroup:
        if (top() == Option)
            popTo(size() - 1);
        return place(t);
    case Button:
        if (inScope(Button, defaultScope()))
            popTo(lastOf(Button));
        return place(t);
    case Form:
        if (m_formPointer)
            return Fate::Dropped;
        closeP();
        if (place(t) == Fate::Dropped)
            return Fate::Dropped;
        m_formPointer = true;
        return Fate::Kept;
    case Li:
    case Dd:
    case Dt: {
        const int stop = last(of(LiStopper));
        const Tag found = at(stop);
        if (t == Li ? found == Li : (found == Dd || found == Dt))
            popTo(stop);
        closeP();
        return place(t);
    }
    default:
        break;
    }
    if (ClosesP(t))
        closeP();
    if (IsHeading(t) && IsHeading(top()))
        popTo(size() - 1);
    return place(t);
}

Fate Model::end(Tag t) {
    if (selectMode()) {
        switch (t) {
        case Option:
            if (top() != Option)
                return Fate::Dropped;
            popTo(size() - 1);
            return Fate::Kept;
        case Optgroup:
            if (top() == Option && at(size() - 2) == Optgroup)
                popTo(size() - 1);
            if (top() != Optgroup)
                return Fate::Dropped;
            popTo(size() - 1);
            return Fate::Kept;
        case Select:
            popTo(lastOf(Select));
            return Fate::Kept;
        case Caption:
        case Table:
        case Tbody:
        case Tfoot:
        case Thead:
        case Tr:
        case Td:
        case Th:
            if (!selectInTable() || !inTableScope(t))
                return Fate::Dropped;
            popTo(lastOf(Select));
            return end(t);
        default:
            return Fate::Dropped;
        }
    }
    auto closeTo = [this](int index) {
        popTo(index);
        return Fate::Kept;
    };
    switch (t) {
    case Br:
        return Fate::Kept; // the parser takes it for a line break
    case P:
        if (inScope(P, buttonScope()))
            popTo(lastOf(P));
        return Fate::Kept; // without an open p the parser makes an empty one
    case Li:
        return inScope(Li, listScope()) ? closeTo(lastOf(Li)) : Fate::Dropped;
    case Dd:
    case Dt:
        return inScope(t, defaultScope()) ? closeTo(lastOf(t)) : Fate::Dropped;
    case H1:
    case H2:
    case H3:
    case H4:
    case H5:
    case H6: {
        const int heading = last(of(Heading));
        return heading > defaultScope() ? closeTo(heading) : Fate::Dropped;
    }
    case Applet:
    case Marquee:
    case Object:
        return inTableScope(t) ? closeTo(lastOf(t)) : Fate::Dropped;
    case Form:
        if (!m_formPointer)
            return Fate::Dropped;
        m_formPointer = false;
        // The parser takes the form alone out of the stack; only an innermost one is followed here.
        if (top() == Form)
            popTo(size() - 1);
        return Fate::Kept;
    case Table:
    case Caption:
    case Tbody:
    case Thead:
    case Tfoot:
    case Tr:
    case Td:
    case Th:
        return inTableScope(t) ? closeTo(lastOf(t)) : Fate::Dropped;
    case Option:
    case Optgroup:
        return lastOf(t) > last(of(Stopper)) ? closeTo(lastOf(t)) : Fate::Dropped;
    case Main:
    case Legend:
    case Dialog:
    case Noscript:
        return lastOf(t) >= 0 && lastOf(t) >= last(of(Stopper)) ? closeTo(lastOf(t)) : Fate::Dropped;
    default:
        break;
    }
    if (EndsInScope(t))
        return inScope(t, defaultScope()) ? closeTo(lastOf(t)) : Fate::Dropped;
    return Fate::Dropped;
}

// ---- the tokenizer ----------------------------------------------------------------------------------

bool IsSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

class Reducer {
public:
    explicit Reducer(const QString& html) : m_html(html), m_n(html.size()) { m_out.reserve(html.size()); }
    QString run();

private:
    // One past the ">" of the tag whose name starts at from; -1 when the text ends inside it.
    qsizetype tagEnd(qsizetype from, QString* lowerName) const;
    // One past the end tag of a raw-text element named name (lower case) from from on, with the start
    // of that end tag in contentEnd; both the text's end when there is none.
    qsizetype rawEnd(qsizetype from, const QString& name, qsizetype* contentEnd) const;
    // One past the first ">" from from on; the text's end when there is none.
    qsizetype closeAngle(qsizetype from) const {
        const qsizetype close = m_html.indexOf(QLatin1Char('>'), from);
        return close < 0 ? m_n : close + 1;
    }
    qsizetype commentEnd(qsizetype from) const;
    void write(qsizetype from, qsizetype to) { m_out.append(QStringView(m_html).mid(from, to - from)); }

    const QString& m_html;
    const qsizetype m_n;
    QString m_out;
    Model m_model;
    int m_skipping = 0; // nesting of template contents being left out
};

qsizetype Reducer::tagEnd(qsizetype from, QString* lowerName) const {
    qsizetype i = from;
    lowerName->clear();
    while (i < m_n && !IsSpace(m_html.at(i)) && m_html.at(i) != QLatin1Char('/') && m_html.at(i) != QLatin1Char('>')) {
        if (lowerName->size() <= 16) // longer than any kept name
            lowerName->append(m_html.at(i).toLower());
        ++i;
    }
    // The attribute states of the tokenizer, only as far as they decide where the tag ends.
    enum { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted, AfterQuoted } state = BeforeName;
    QChar quote;
    for (; i < m_n; ++i) {
        const QChar c = m_html.at(i);
        switch (state) {
        case BeforeName:
        case AfterName:
            if (c == QLatin1Char('>'))
                return i + 1;
            if (state == AfterName && c == QLatin1Char('='))
                state = BeforeValue;
            else if (!IsSpace(c) && c != QLatin1Char('/'))
                state = Name;
            break;
        case Name:
            if (c == QLatin1Char('>'))
                return i + 1;
            if (IsSpace(c) || c == QLatin1Char('/'))
                state = AfterName;
            else if (c == QLatin1Char('='))
                state = BeforeValue;
            break;
        case BeforeValue:
            if (c == QLatin1Char('>'))
                return i + 1;
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                state = Quoted;
            } else if (!IsSpace(c)) {
                state = Unquoted;
            }
            break;
        case Quoted:
            if (c == quote)
                state = AfterQuoted;
            break;
        case Unquoted:
            if (c == QLatin1Char('>'))
                return i + 1;
            if (IsSpace(c))
                state = BeforeName;
            break;
        case AfterQuoted:
            if (c == QLatin1Char('>'))
                return i + 1;
            state = BeforeName;
            if (!IsSpace(c) && c != QLatin1Char('/'))
                state = Name;
            break;
        }
    }
    return -1;
}

qsizetype Reducer::rawEnd(qsizetype from, const QString& name, qsizetype* contentEnd) const {
    for (qsizetype i = from;;) {
        const qsizetype open = m_html.indexOf(QLatin1String("</"), i);
        if (open < 0)
            break;
        const qsizetype nameEnd = open + 2 + name.size();
        if (nameEnd <= m_n && QStringView(m_html).mid(open + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            (nameEnd == m_n || IsSpace(m_html.at(nameEnd)) || m_html.at(nameEnd) == QLatin1Char('/') ||
             m_html.at(nameEnd) == QLatin1Char('>'))) {
            *contentEnd = open;
            QString ignored;
            const qsizetype end = tagEnd(open + 2, &ignored);
            return end < 0 ? m_n : end;
        }
        i = open + 2;
    }
    *contentEnd = m_n;
    return m_n;
}

qsizetype Reducer::commentEnd(qsizetype from) const {
    // "<!-->" and "<!--->" end at once; otherwise "-->" or "--!>" ends the comment.
    if (from < m_n && m_html.at(from) == QLatin1Char('>'))
        return from + 1;
    if (from + 1 < m_n && m_html.at(from) == QLatin1Char('-') && m_html.at(from + 1) == QLatin1Char('>'))
        return from + 2;
    for (qsizetype i = from;;) {
        const qsizetype dashes = m_html.indexOf(QLatin1String("--"), i);
        if (dashes < 0)
            return m_n;
        if (dashes + 2 < m_n && m_html.at(dashes + 2) == QLatin1Char('>'))
            return dashes + 3;
        if (dashes + 3 < m_n && m_html.at(dashes + 2) == QLatin1Char('!') && m_html.at(dashes + 3) == QLatin1Char('>'))
            return dashes + 4;
        i = dashes + 1;
    }
}

QString Reducer::run() {
    QString name;
    qsizetype i = 0;
    while (i < m_n) {
        const qsizetype open = m_html.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = open < 0 ? m_n : open;
        if (m_skipping == 0)
            write(i, textEnd);
        if (open < 0)
            break;
        i = open;
        const QChar next = open + 1 < m_n ? m_html.at(open + 1) : QChar();
        if (next == QLatin1Char('!')) {
            i = QStringView(m_html).mid(open + 2, 2) == QLatin1String("--") ? commentEnd(open + 4)
                                                                            : closeAngle(open + 2);
            continue;
        }
        if (next == QLatin1Char('?')) {
            i = closeAngle(open + 2);
            continue;
        }
        const bool isEnd = next == QLatin1Char('/');
        if (isEnd) {
            const QChar first = open + 2 < m_n ? m_html.at(open + 2) : QChar();
            if (open + 2 >= m_n) { // "</" at the very end is text
                if (m_skipping == 0)
                    write(open, m_n);
                break;
            }
            if (first == QLatin1Char('>')) {
                i = open + 3;
                continue;
            }
            if (!IsAsciiLetter(first)) {
                i = closeAngle(open + 2);
                continue;
            }
        } else if (!IsAsciiLetter(next)) {
            if (m_skipping == 0)
                write(open, open + 1);
            i = open + 1;
            continue;
        }
        const qsizetype end = tagEnd(open + (isEnd ? 2 : 1), &name);
        if (end < 0)
            break; // the text ends inside the tag, which the parser then drops
        i = end;
        const Tag tag = TagOf(name);
        if (m_skipping > 0) {
            if (tag == Template)
                m_skipping += isEnd ? -1 : 1;
            else if (!isEnd && IsOneOf(tag, {Script, Style, Title, Noembed, Noframes, Iframe, Textarea, Xmp})) {
                qsizetype contentEnd;
                i = rawEnd(end, name, &contentEnd);
            } else if (!isEnd && tag == Plaintext) {
                break;
            }
            continue;
        }
        if (isEnd) {
            if (m_model.end(tag) == Fate::Kept)
                write(open, end);
            continue;
        }
        switch (m_model.start(tag)) {
        case Fate::Dropped:
            break;
        case Fate::Kept:
            write(open, end);
            break;
        case Fate::RawShown: {
            qsizetype contentEnd;
            i = rawEnd(end, name, &contentEnd);
            write(open, i);
            break;
        }
        case Fate::RawHidden: {
            qsizetype contentEnd;
            i = rawEnd(end, name, &contentEnd);
            break;
        }
        case Fate::Plain:
            write(open, m_n);
            i = m_n;
            break;
        case Fate::Skipped:
            m_skipping = 1;
            break;
        }
    }
    return m_out;
}

} // namespace

QString Reduce(const QString& html) {
    return Reducer(html).run();
}

} // namespace HtmlTextMarkup
