#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The card-back texts the language tools compose from what the reader script found on the two outside
// pages. The script (LangToolsFunctionsMod) walks the page and hands over plain data as JSON; the
// composition lives here, apart from the browser, so that it can be checked without one.
//
// Whatever the pages hold, it arrives here as text: every page text is HTML-escaped before it meets
// the program's own markup ("<br>", the red and blue spans, the bold underline), so a page can put
// nothing but text into a card back.
namespace LangToolsFunctionsMod {

// One table row of the translation page.
struct TranslationRow {
    bool hasPos = false; // the row has a part-of-speech cell ("gt-cd-pos")
    QString pos;         // the rendered text of its first one
    QString term;        // the rendered text of the row's first term cell; "" when it has none
};

struct TranslationPageData {
    bool hasDocument = false;
    QString main; // the rendered text of the first main-translation element; "" when there is none
    QList<TranslationRow> rows;
};

// A marker the definitions reader left in place of a part of speech, a definition or an example.
struct DictionaryMarker {
    enum Kind { Pos, Ind, Exg };
    Kind kind = Ind;
    QString text; // the element's rendered text
};

struct DictionaryPageData {
    bool hasDocument = false;
    bool hasAudio = false;                   // the first "speaker" element holds an "audio" element with a "src"
    QString audioSrc;                        // that attribute as it stands
    QList<QList<DictionaryMarker>> sections; // the markers of each part-of-speech section, in order
    bool noExactMatches = false;
};

// The reader script's answers. Anything that is not the expected shape gives no document.
TranslationPageData TranslationDataFromJson(const QByteArray& json);
DictionaryPageData DictionaryDataFromJson(const QByteArray& json);

// TranslationResultHtml: the main translation, then the alternatives grouped by part of speech.
QString ComposeTranslation(const TranslationPageData& page);
// DictionaryResultHtml: one block per section, each the markup of its markers.
QString ComposeDefinitions(const DictionaryPageData& page);
// The address of the pronunciation recording as the page gives it (trimmed); "" when there is none.
QString PronunciationLink(const DictionaryPageData& page);

// The three kinds of marker markup, with the text escaped.
QString MarkerMarkup(const DictionaryMarker& marker);
// A page text made safe for markup.
QString PageText(const QString& text);

} // namespace LangToolsFunctionsMod
