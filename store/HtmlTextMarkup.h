#pragma once

#include <QString>

// The markup of an HTML fragment that decides its plain text, for the HTML parser to read in time
// proportional to its length. The parser's tree building costs a walk over the open elements for many
// tags, so deeply nested or misnested markup (a subtitle file or a card back made to be hostile) would
// take time that grows with the square of its length.
//
// Reduce keeps text, character references, line breaks, blocks, lists, tables, selects, preformatted
// and raw-text elements exactly as written, and leaves out what gives no text: comments, doctypes,
// processing instructions, scripts, styles, titles, templates and other hidden content, and the tags
// that only style or label text (b, i, font, span, a, unknown names, pictures, inputs, svg, math ...).
// It follows the parser's rules for the tags it keeps closely enough to know how deep they nest, and
// leaves out further start tags beyond MaxDepth (their text stays). On markup nested no deeper than
// that, the parser makes the same plain text of the result as of the fragment itself.
namespace HtmlTextMarkup {

constexpr int MaxDepth = 64;

QString Reduce(const QString& html);

} // namespace HtmlTextMarkup
