#pragma once

#include <QString>
#include <optional>

// The text of the subtitle list's page: its template and one line per cue. A line is an arrow picture
// that carries the cue's start time (clicked to seek) followed by a div with the same start time as its
// id (marked while the cue plays) holding the caption.
namespace SubtitleListLines {

// The page the list is written into: head, style sheet and an empty body; lines end in CR LF.
QString PageTemplate();

// The arrow's src: the file address of the media folder's "SubArrow.png", ready for an attribute.
QString ArrowSource(const QString& mediaFolder);

// A caption as page text: its "<br>"-separated lines, each HTML-escaped (a line break in one becomes
// "<br>" too), joined by "<br>". A caption is
// decoded text from a file, so nothing in it may become markup in a page that can read local files.
QString CaptionHtml(const QString& captionText);

// One line of the list for a cue.
QString Line(qint32 startTime, const QString& captionText, const QString& arrowSource);

// The second an arrow with this SubTime seeks to: the value / 1000 rounded to the nearest whole number,
// halves to even, negative values as 0; nothing when the text is not a number that fits.
std::optional<qint32> ArrowSeconds(const QString& subTime);

} // namespace SubtitleListLines
