#include "media/SubtitleParse.h"

#include "store/MathModule.h"
#include "store/RunTimeError.h"
#include "store/StringMod.h"
#include "store/StringModHtml.h"
#include "store/cFileResder.h"

#include <QFileInfo>

#include <limits>

namespace SubtitlesMod {
namespace {

const QString NewLineMarker = QStringLiteral("{\\NEWLINE}");

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "##:##:##" at from.
bool IsClockAt(QStringView line, qsizetype from) {
    if (from + 8 > line.size())
        return false;
    const QStringView c = line.mid(from, 8);
    return IsDigit(c[0]) && IsDigit(c[1]) && c[2] == QLatin1Char(':') && IsDigit(c[3]) && IsDigit(c[4]) &&
           c[5] == QLatin1Char(':') && IsDigit(c[6]) && IsDigit(c[7]);
}

} // namespace

QString ReadSubtitleFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxSubtitleFileBytes)
        return QString();
    return cFileResder().FileRead(path);
}

QStringList CleanSubtitleLines(const QString& text) {
    QString cleaned = StringMod::RemoveBetween(text, QStringLiteral("{\\"), QStringLiteral("}"));
    // The marker carries the line structure through the collapsing of white space.
    cleaned = StringMod::ReplaceAll(cleaned, QStringLiteral("\n"), NewLineMarker);
    cleaned = StringMod::HtmlToPlainText(cleaned);
    return cleaned.split(NewLineMarker);
}

bool IsTimingLine(QStringView line) {
    if (!IsClockAt(line, 0))
        return false;
    const QStringView arrow = u" --> ";
    // The first clock is followed by at least one character before the arrow.
    for (qsizetype at = line.indexOf(arrow, 9); at >= 0; at = line.indexOf(arrow, at + 1)) {
        const qsizetype clock = at + arrow.size();
        if (IsClockAt(line, clock) && clock + 8 < line.size())
            return true;
    }
    return false;
}

qint32 StampToMilliseconds(const QString& stamp) {
    // The whole part as the 15-digit rule gives it: 62.401 s is 62401 ms, where a plain floor of the
    // double 62400.99999999999 would be one short.
    const double ms = MathModule::IntegerPart(MathModule::ClockToSeconds(stamp) * 1000.0);
    if (!(ms >= std::numeric_limits<qint32>::min() && ms <= std::numeric_limits<qint32>::max()))
        throw RunTimeError(6, QStringLiteral("SubtitlesMod"), QStringLiteral("Overflow: ") + stamp);
    return qint32(ms);
}

ParsedSubtitles ParseSubtitleText(const QString& text, const std::function<bool()>& goOn) {
    ParsedSubtitles parsed;
    const QStringList lines = CleanSubtitleLines(text);
    QString caption;
    qint32 start = 0;
    qint32 end = 0;
    bool timed = false; // a timing line has been seen; the times are set
    qint32 n = 0;
    try {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = StringMod::TrimBlanks(lines.at(i));
            if (IsTimingLine(line)) {
                if (!caption.isEmpty()) {
                    parsed.Cues.append({++n, start, end, caption});
                    caption.clear();
                }
                const QStringList parts = line.split(QStringLiteral("-->"));
                start = StampToMilliseconds(StringMod::TrimBlanks(parts.at(0)));
                end = StampToMilliseconds(StringMod::TrimBlanks(parts.at(1)));
                timed = true;
            } else if (!line.isEmpty() && timed) {
                // A cue's number: the line right after it (as it stands) times a cue that is not the text's end.
                const bool identifier = i + 2 < lines.size() && IsTimingLine(lines.at(i + 1));
                if (!identifier) {
                    if (!caption.isEmpty())
                        caption.append(QStringLiteral("<br>"));
                    caption.append(line);
                }
            }
            if (parsed.FirstCaptionText.isEmpty())
                parsed.FirstCaptionText = caption;
            if (!goOn()) {
                parsed.outcome = ParsedSubtitles::Abandoned;
                parsed.Cues.clear();
                return parsed;
            }
        }
    } catch (const RunTimeError&) {
        parsed.Cues.clear();
        return parsed;
    }
    // The last cue is kept also without text; without any timing line there is nothing to keep.
    if (!timed) {
        parsed.Cues.clear();
        return parsed;
    }
    parsed.Cues.append({n + 1, start, end, caption});
    parsed.outcome = ParsedSubtitles::Complete;
    return parsed;
}

} // namespace SubtitlesMod
