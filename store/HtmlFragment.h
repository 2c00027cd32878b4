#pragma once

#include <QList>
#include <QString>

#include <functional>

// An HTML fragment parsed as the inner HTML of a document body, without a browser and without
// running anything. The parse keeps the source position of every attribute, so that callers can
// change one attribute and leave the rest of the learner's markup exactly as it was.
//
// The tree is handed out as a flat list of events in document order (start, text, end), which
// lets callers walk deeply nested input without recursion.

struct HtmlAttribute {
    QString name;  // lower case
    QString value; // entities decoded
    // Positions in the source text (UTF-16 indexes); -1 when the parser made the attribute up.
    qsizetype start = -1;      // first character of the name
    qsizetype end = -1;        // one past the value (or the name when there is no value)
    qsizetype valueStart = -1; // the value as written, quotes included; -1 when it has none
    qsizetype valueEnd = -1;
};

struct HtmlEvent {
    enum Type { StartElement, EndElement, Text, Comment };
    Type type = Text;
    QString name;                    // elements: lower-case tag name as written
    bool htmlNamespace = true;       // false inside svg or math
    bool inTemplate = false;         // inside template contents, which a document does not show
    bool fromSource = true;          // false for elements the parser inserted
    QList<HtmlAttribute> attributes; // StartElement only; the first of attributes of one name
    // StartElement from the source: the start tag "<...>" as written (UTF-16 indexes), else -1.
    qsizetype tagStart = -1;
    qsizetype tagEnd = -1;
    QString text;              // Text and Comment: decoded text
    bool preformatted = false; // Text inside pre, textarea, listing or plaintext
    const HtmlAttribute* attribute(const QString& lowerName) const;
};

class HtmlFragment {
public:
    explicit HtmlFragment(const QString& html);

    // False when the parser failed; callers then treat the fragment as unknown content.
    bool isValid() const { return m_valid; }
    const QString& source() const { return m_source; }
    const QList<HtmlEvent>& events() const { return m_events; }
    // Attributes that an <html> tag inside the fragment gave the document element.
    const QList<HtmlAttribute>& rootAttributes() const { return m_rootAttributes; }

    struct Edit {
        qsizetype start;
        qsizetype end;
        QString replacement;
    };
    // The source with the given ranges replaced; identical ranges count once, and a range that
    // overlaps an earlier one is dropped, so the parser's copies of one attribute are harmless.
    QString applied(QList<Edit> edits) const;

    // The HTML with the edits that `edit` adds for each <img> element outside svg and math; the HTML
    // itself when it does not parse or nothing was edited.
    static QString editImages(const QString& html,
                              const std::function<void(const HtmlEvent& img, QList<Edit>& edits)>& edit);
    // The text quoted for an attribute value: double quotes, with & " < > as entities.
    static QString quotedAttributeValue(const QString& value);

    // Every attribute of a start tag's text "<name ...>" as the tokenizer reads it, duplicates of
    // one name included (which the parse drops); names in lower case, values not decoded, positions
    // from offset on.
    static QList<HtmlAttribute> tagAttributes(QStringView tag, qsizetype offset);

private:
    QString m_source;
    QList<HtmlEvent> m_events;
    QList<HtmlAttribute> m_rootAttributes;
    bool m_valid = false;
};
