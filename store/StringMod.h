#pragma once

#include <QString>
#include <QVariant>

// The program's free text procedures. Positions are 1-based; searches are case-sensitive.
// The HTML procedures live in store/StringModHtml.h, the language-database ones in
// store/LanguageDatabase.h.
namespace StringMod {

struct BetweenTagsResult {
    QString Text;
    qint32 EndPosition = -1; // -1 when nothing was found
};

// The hook every shown text passes through; it returns the text unchanged.
QString Translate(const QString& text);

// Every "'" doubled, for an SQL text literal.
QString SqlQuote(const QString& text);

// Leading and trailing U+0020 removed (tabs and line ends are kept), and the blank test on it.
QString TrimBlanks(const QString& text);
bool IsBlank(const QString& text);

// The trimmed text between the last opening marker before the first closing marker after it.
// Pumps pending events once per search step.
BetweenTagsResult GetTextInBetween2Tags2(const QString& text, const QString& openMarker, const QString& closeMarker,
                                         qint32 start);
// As above from position 1, the characters untrimmed; "" when nothing was found.
QString GetTextInBetween2Tags(const QString& text, const QString& openMarker, const QString& closeMarker);

// Removes every run from an opening marker through the first character of the next closing marker.
QString RemoveBetween(const QString& text, const QString& openMarker, const QString& closeMarker);

// Every occurrence of find replaced, left to right without overlap; an empty find changes nothing.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

QString AppendIfNotBlank(const QString& text, const QString& suffix);
QString AppendBreakIfNotBlank(const QString& text);

// "hh:mm:ss" of a whole number of seconds (hours counted modulo 60).
QString SecondsToClock(qint32 seconds);
// "hh:mm:ss" of a media position, rounded to the nearest second (halves up); hours may pass 99.
QString SecondsToClockLong(double seconds);

// Null (an invalid or null variant) gives 0 / "". NullToZero converts like a Long conversion
// (halves to even) and throws RunTimeError 13 for a value that is not numeric, 6 for one out of range.
qint32 NullToZero(const QVariant& value);
QString NullToEmpty(const QVariant& value);

QString FirstCommaField(const QString& text);
QString SecondCommaField(const QString& text);
QString TextBefore(const QString& text, const QString& delimiter);

QString BlueSpan(const QString& text);
QString RedSpan(const QString& text);
QString BoldUnderline(const QString& text);

// "yyyymmdd" -> "yyyy-mm-dd"; "yyyymmddhhmm" -> "yyyy-mm-dd hh:mm". Missing characters give empty pieces.
QString FormatDateStamp(const QString& dayStamp);
QString FormatDateTimeStamp(const QString& minuteStamp);

// Blanks become "+", then the address is canonicalised (unsafe characters %-escaped, dot segments
// resolved); an address that cannot be canonicalised comes back with only the "+" change.
QString UrlEncode(const QString& text);

} // namespace StringMod
