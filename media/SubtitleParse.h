#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// Subtitle files (SRT and VTT) turned into the cues of a track. Pure: no database, no module state,
// so that any bytes can be fed to it. Subtitle files come from anywhere; every step takes time in
// proportion to the file's length.
namespace SubtitlesMod {

// One cue of a track, as a row of its table. The empty record has -1 for the number and both times.
struct SubtitleCue {
    qint32 Number = -1;
    qint32 StartTime = -1; // ms, included
    qint32 EndTime = -1;   // ms, excluded
    QString CaptionText;   // plain text lines joined by "<br>"; may hold "<" and "&" of its own

    bool operator==(const SubtitleCue&) const = default;
};

struct ParsedSubtitles {
    enum Outcome {
        Complete,  // every line read; Cues is the track
        Abandoned, // the go-on test said stop; the track stays empty
        Failed,    // no timing line, or a time that is no 32-bit number of ms; the track stays empty
    };
    Outcome outcome = Failed;
    QList<SubtitleCue> Cues;  // in file order, numbered from 1; only meaningful when Complete
    QString FirstCaptionText; // the first caption line, as far as the parse got
};

// A larger file counts as unreadable instead of being read whole.
constexpr qint64 MaxSubtitleFileBytes = 20 * 1024 * 1024;

// The file's text as the program's text reader decodes it (byte-order marks, else UTF-8 when valid,
// else the system code page), line ends as they are; "" for a missing, unreadable or too large file.
QString ReadSubtitleFile(const QString& path);

// The text's lines after cleaning: "{\...}" override tags removed (a "{\" without a "}" after it keeps
// the rest), markup turned into plain text with character references decoded and every run of white
// space one space, split at the line feeds of the file.
QStringList CleanSubtitleLines(const QString& text);

// True for a line of the shape "##:##:##?* --> ##:##:##?*" (# a digit, ? one character, * any run).
bool IsTimingLine(QStringView line);

// A time stamp "h:m:s" (seconds with "," or "." before the fraction, anything after them ignored) in
// whole ms. Throws RunTimeError when it has fewer than three fields or is no 32-bit number of ms.
qint32 StampToMilliseconds(const QString& stamp);

// The cues of a subtitle file's text. goOn is asked after every line; false abandons the parse.
ParsedSubtitles ParseSubtitleText(const QString& text, const std::function<bool()>& goOn);

} // namespace SubtitlesMod
