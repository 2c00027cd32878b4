#pragma once

// What the parser's elements are called, for the store's readers of its trees.

#include <QString>

#include <gumbo.h>

namespace GumboNames {

// The elements whose text keeps its white space as written.
inline bool IsPreformattedTag(GumboTag tag) {
    return tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TEXTAREA || tag == GUMBO_TAG_LISTING || tag == GUMBO_TAG_PLAINTEXT;
}

// The element's name in lower case; an element the parser does not know keeps the name it was written with.
inline QString TagName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(element.tag));
    GumboStringPiece piece = element.original_tag;
    if (!piece.data || piece.length == 0)
        return QString();
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

} // namespace GumboNames
