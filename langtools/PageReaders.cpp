/*
 * Turns the reader script's JSON answers into plain structs and composes the card-back HTML from
 * them. The parsers set hasDocument only when the answer is a JSON object and drop marker pairs of
 * an unknown kind; the composers return "" for a page without a document. Every page text goes
 * through PageText (HTML escaping) before it is joined to the program's fixed markup. The Both
 * pair lets ComposeTranslation decide on the unescaped text while it emits the escaped one.
 */
#include "langtools/PageReaders.h"

#include "store/StringMod.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace LangToolsFunctionsMod {

namespace {

const QString Br = QStringLiteral("<br>");

// Any non-string value, a missing key included, gives "", so a malformed field becomes an empty
// text rather than a number or an object shown as text.
QString TextOf(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

// A text and its markup, built side by side: the decisions (blank tests, the search for the main
// translation) are taken on the page's text as it stands, the output carries the escaped one.
struct Both {
    QString raw;
    QString safe;

    // raw keeps the page's text and safe its escaped form; Markup pieces are the program's own and
    // go into both unchanged.
    static Both Text(const QString& text) { return {text, PageText(text)}; }
    static Both Markup(const QString& markup) { return {markup, markup}; }
    Both operator+(const Both& other) const { return {raw + other.raw, safe + other.safe}; }
    Both& operator+=(const Both& other) {
        raw += other.raw;
        safe += other.safe;
        return *this;
    }
    bool isEmpty() const { return raw.isEmpty(); }
};

// Removes \r\n pairs first, then lone \n and \r, so the main translation ends up on one line.
QString WithoutLineBreaks(QString text) {
    text.remove(QStringLiteral("\r\n"));
    // The engine gives rendered line breaks as single characters.
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

} // namespace

QString PageText(const QString& text) {
    return text.toHtmlEscaped();
}

TranslationPageData TranslationDataFromJson(const QByteArray& json) {
    TranslationPageData page;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return page;
    const QJsonObject root = doc.object();
    page.hasDocument = true;
    page.main = TextOf(root.value(QStringLiteral("main")));
    // A row that is not an object reads as an empty object: no part of speech and an empty term,
    // so ComposeTranslation treats it as a row that clears the heading.
    for (const QJsonValue& value : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        TranslationRow r;
        r.hasPos = row.value(QStringLiteral("pos")).isString();
        r.pos = TextOf(row.value(QStringLiteral("pos")));
        r.term = TextOf(row.value(QStringLiteral("term")));
        page.rows.append(r);
    }
    return page;
}

DictionaryPageData DictionaryDataFromJson(const QByteArray& json) {
    DictionaryPageData page;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return page;
    const QJsonObject root = doc.object();
    page.hasDocument = true;
    page.hasAudio = root.value(QStringLiteral("audio")).isString();
    page.audioSrc = TextOf(root.value(QStringLiteral("audio")));
    page.noExactMatches = root.value(QStringLiteral("noExactMatches")).toBool();
    for (const QJsonValue& sectionValue : root.value(QStringLiteral("sections")).toArray()) {
        QList<DictionaryMarker> section;
        // Each marker is a [kind, text] array; a missing first entry reads as "" and, like any
        // unknown kind, skips the marker, while an empty section still adds an empty list.
        for (const QJsonValue& markerValue : sectionValue.toArray()) {
            const QJsonArray pair = markerValue.toArray();
            const QString kind = TextOf(pair.at(0));
            DictionaryMarker marker;
            if (kind == QLatin1String("pos"))
                marker.kind = DictionaryMarker::Pos;
            else if (kind == QLatin1String("ind"))
                marker.kind = DictionaryMarker::Ind;
            else if (kind == QLatin1String("exg"))
                marker.kind = DictionaryMarker::Exg;
            else
                continue;
            marker.text = TextOf(pair.at(1));
            section.append(marker);
        }
        page.sections.append(section);
    }
    return page;
}

QString ComposeTranslation(const TranslationPageData& page) {
    if (!page.hasDocument)
        return QString();
    // Trimmed, stripped of line breaks, then trimmed again, so blanks that stood next to a removed
    // break are dropped too.
    const Both main = Both::Text(StringMod::TrimBlanks(WithoutLineBreaks(StringMod::TrimBlanks(page.main))));
    if (page.rows.isEmpty())
        return StringMod::TrimBlanks(main.safe);

    Both alternatives;
    Both heading;
    int rowCounter = 0;
    // rowCounter is reset by each part-of-speech row and rises by one per row, so from the third
    // row of a group on, a term gets " . " before it; a row without a part-of-speech cell clears
    // the heading.
    for (const TranslationRow& row : page.rows) {
        if (!row.hasPos) {
            heading = Both();
        } else {
            // A blank part of speech keeps the heading the row before left.
            if (!StringMod::TrimBlanks(row.pos).isEmpty())
                heading = Both::Text(row.pos) + Both::Markup(QStringLiteral(": "));
            // Any part-of-speech row that comes after earlier output starts its heading with a
            // line break.
            if (!alternatives.isEmpty())
                heading = Both::Markup(Br) + heading;
            rowCounter = 0;
        }
        const Both term = Both::Text(StringMod::TrimBlanks(row.term));
        // A row with no term adds only its heading, so a part of speech still shows with nothing
        // under it.
        if (term.isEmpty())
            alternatives += heading;
        else if (rowCounter >= 2)
            alternatives += Both::Markup(QStringLiteral(" . ")) + heading + term;
        else
            alternatives += heading + term;
        ++rowCounter;
    }

    QString result = alternatives.safe;
    // The main translation goes first only when it is not already among the alternatives; the test
    // runs on raw text, so escaping cannot hide a match. E.g. main "cat" with alternatives "noun:
    // cat" gives the alternatives alone.
    if (!main.isEmpty() && !alternatives.raw.contains(main.raw))
        result = main.safe + Br + alternatives.safe;
    return StringMod::TrimBlanks(result);
}

QString MarkerMarkup(const DictionaryMarker& marker) {
    switch (marker.kind) {
    case DictionaryMarker::Pos:
        // Upper-cased before escaping, so entities such as &amp; keep their lower case.
        return StringMod::BoldUnderline(PageText(marker.text.toUpper())) + QStringLiteral(": ");
    case DictionaryMarker::Ind:
        // Definitions carry their own <br>, on top of the one ComposeDefinitions puts between
        // markers.
        return Br + StringMod::RedSpan(PageText(marker.text));
    case DictionaryMarker::Exg:
        return StringMod::BlueSpan(PageText(marker.text));
    }
    return QString();
}

QString ComposeDefinitions(const DictionaryPageData& page) {
    QString result;
    if (!page.hasDocument)
        return result;
    for (const QList<DictionaryMarker>& section : page.sections) {
        QString block;
        for (const DictionaryMarker& marker : section) {
            // Markers after the first one of a section are separated by <br>; before an Ind marker
            // that makes two breaks.
            if (!StringMod::IsBlank(block))
                block += Br;
            block += MarkerMarkup(marker);
        }
        // Every section starts with "<br> " and each after the first gets one more <br>: two
        // sections A and B give "<br> A<br><br> B".
        if (!StringMod::IsBlank(result))
            result += Br;
        result += QStringLiteral("<br> ") + block;
    }
    return result;
}

QString PronunciationLink(const DictionaryPageData& page) {
    // A present but blank src gives "", the same as no recording.
    return page.hasDocument && page.hasAudio ? StringMod::TrimBlanks(page.audioSrc) : QString();
}

} // namespace LangToolsFunctionsMod
