#pragma once

#include <QString>
#include <QVariant>

class HtmlFragment;

// HTML helpers of the card store. Card backs come from the learner, from pasted web pages and
// from packages made by others: they are parsed without a browser, nothing in them runs, and a
// helper that changes a back changes only what it must, leaving the rest byte for byte.
namespace StringMod {

// "" for Null (an invalid or null variant); otherwise the text a reader sees of the value taken as
// body HTML: tags dropped, entities decoded, white space collapsed, line breaks for <br> and blocks
// (one for a block, two around a paragraph), scripts and styles left out.
QString HtmlToPlainText(const QVariant& value);

// Before a back is stored: every picture address that points into the media folder (a file:
// address of a file in BaseMod::MediaFolder, or a relative "J/" or "./J/" address) becomes
// "./J/<name>", so stored backs do not depend on where the data folder lies. Inline pictures
// (data: of any type), web addresses and addresses elsewhere are left as they are, and so is
// everything else in the markup. On a parse failure html is left unchanged.
void ResetCardImagesPath(QString& html);
// The same with html already parsed into a valid fragment; true when html was changed.
bool ResetCardImagesPath(const HtmlFragment& parsed, QString& html);

// html wrapped in <div dir="rtl"> when the language list's row "English" carries the code "iw",
// "ar", "fa" or "ur"; otherwise (also without a language database) html unchanged.
QString WrapRtl(const QString& html);

// True when pasted HTML holds anything but the tags font, b, i, strong, em, u, pre, p, br, img and
// span (comments and declarations count as other tags), or when it cannot be checked. An empty
// tag text ("<>") is skipped and the check goes on. HTML that passes must still go through
// RemoveActiveContent before it is kept.
bool ContainUnAllowedTags(const QString& html);

// The HTML without its event-handler attributes (on...) and without attributes whose address is a
// javascript: address; the rest of the markup is left as it is.
QString RemoveActiveContent(const QString& html);

// HTML from someone else (a card-set package) as the card store may keep it: the tags pasted HTML
// may hold plus the structure the program's own backs use (lines, lists, tables, links), with plain
// presentational attributes only. Everything that runs, loads, embeds or asks for input goes with
// its content (scripts, styles, frames, objects, forms' controls, meta and link tags, svg); event
// handlers, links other than web and mail addresses, styles that can load anything and the
// attributes of the document's own tags go. A picture keeps an inline data: address or is looked
// for in the media folder by its file name ("./J/<name>"); a remote picture goes. HTML that holds
// nothing of this is returned byte for byte; other HTML is written anew from its parse, and what
// cannot be parsed keeps only its text.
QString RemoveForeignContent(const QString& html);

// True when some picture of the HTML is a file that exists on this computer (a file: address or
// an absolute path). HTML that fails ContainUnAllowedTags gives False: a local picture never makes
// disallowed markup acceptable.
bool HtmlHasExistingLocalImage(const QString& html);

} // namespace StringMod
