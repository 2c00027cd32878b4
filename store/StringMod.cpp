#include "store/StringMod.h"

#include "store/RunTimeError.h"

#include <QLocale>
#include <QUrl>
#include <cmath>
#include <limits>

namespace StringMod {
namespace {

// Two digits at least, with the sign in front ("-05").
QString TwoDigits(qint64 value) {
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(2, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString ColorSpan(const QString& color, const QString& text) {
    return QStringLiteral("<span style=\"color:") + color + QStringLiteral("\">") + text + QStringLiteral("</span>");
}

// Round half to even, as a Long conversion does; throws on a value out of range.
qint32 ToLong(double value) {
    if (std::isnan(value))
        throw RunTimeError(13, QStringLiteral("NullToZero"), QStringLiteral("Type mismatch"));
    const double rounded = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    if (rounded < double(std::numeric_limits<qint32>::min()) || rounded > double(std::numeric_limits<qint32>::max()))
        throw RunTimeError(6, QStringLiteral("NullToZero"), QStringLiteral("Overflow"));
    return qint32(rounded);
}

bool IsNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

} // namespace

QString Translate(const QString& text) {
    return text;
}

QString SqlQuote(const QString& text) {
    QString result = text;
    return result.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

bool IsBlank(const QString& text) {
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

namespace {

// Finds the characters between the last opening marker before the first closing marker after it,
// searching from the 0-based position from.
bool FindBetween(const QString& text, const QString& openMarker, const QString& closeMarker, qsizetype from,
                 QString* between, qsizetype* closeAt) {
    // An empty marker matches everywhere: nothing is found.
    if (openMarker.isEmpty() || closeMarker.isEmpty() || from < 0)
        return false;
    for (;;) {
        if (from > text.size())
            return false;
        const qsizetype open = text.indexOf(openMarker, from);
        if (open < 0)
            return false;
        const qsizetype inner = open + openMarker.size();
        const qsizetype close = text.indexOf(closeMarker, inner);
        if (close < 0)
            return false;
        *between = text.mid(inner, close - inner);
        *closeAt = close;
        if (!between->contains(openMarker))
            return true;
        from = open + 1; // the last opening marker before the closing one wins
    }
}

} // namespace

BetweenTagsResult GetTextInBetween2Tags2(const QString& text, const QString& openMarker, const QString& closeMarker,
                                         qint32 start) {
    BetweenTagsResult result;
    QString between;
    qsizetype close = -1;
    if (!FindBetween(text, openMarker, closeMarker, qsizetype(start) - 1, &between, &close))
        return result;
    result.Text = TrimBlanks(between);
    if (!between.isEmpty())
        result.EndPosition = qint32(close + 1);
    return result;
}

QString GetTextInBetween2Tags(const QString& text, const QString& openMarker, const QString& closeMarker) {
    QString between;
    qsizetype close = -1;
    return FindBetween(text, openMarker, closeMarker, 0, &between, &close) ? between : QString();
}

QString RemoveBetween(const QString& text, const QString& openMarker, const QString& closeMarker) {
    if (openMarker.isEmpty() || closeMarker.isEmpty())
        return text;
    // One pass that copies what stays, so that a text with a run on every line costs no more than its
    // length (removing in place moves the rest of the text once per run). The copy never holds an
    // opening marker; after a removal its end and the text that follows may join into one, so the
    // next few characters are copied one at a time and checked.
    const qsizetype m = openMarker.size();
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;      // the next character of text to copy
    qsizetype from = 0;   // the copy's end runs on unbroken in text from here
    qsizetype joined = 0; // characters still to copy one at a time
    for (;;) {
        if (joined > 0) {
            if (i >= text.size())
                return result;
            result.append(text.at(i++));
            --joined;
            if (!result.endsWith(openMarker))
                continue;
        } else {
            const qsizetype open = text.indexOf(openMarker, qMax(from, i - m + 1));
            if (open < 0)
                return result.append(QStringView(text).mid(i));
            result.append(QStringView(text).mid(i, open + m - i));
            i = open + m;
        }
        const qsizetype close = text.indexOf(closeMarker, i);
        if (close < 0)
            return result.append(QStringView(text).mid(i));
        result.chop(m);
        i = from = close + 1;
        joined = m - 1;
    }
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
    if (find.isEmpty())
        return text;
    QString result = text;
    return result.replace(find, replacement);
}

QString AppendIfNotBlank(const QString& text, const QString& suffix) {
    return IsBlank(text) ? QString() : text + suffix;
}

QString AppendBreakIfNotBlank(const QString& text) {
    return IsBlank(text) ? text : text + QStringLiteral("<br>");
}

QString SecondsToClock(qint32 seconds) {
    const int n = seconds;
    const int s = n % 60;
    const int m = ((n - s) / 60) % 60;
    const int h = ((n - 60 * m - s) / 3600) % 60;
    return TwoDigits(h) + QLatin1Char(':') + TwoDigits(m) + QLatin1Char(':') + TwoDigits(s);
}

QString SecondsToClockLong(double seconds) {
    const double rounded = std::floor(seconds + 0.5);
    const qint64 t = std::isfinite(rounded) && std::fabs(rounded) < 9.0e15 ? qint64(rounded) : 0;
    return TwoDigits(t / 3600) + QLatin1Char(':') + TwoDigits((t / 60) % 60) + QLatin1Char(':') + TwoDigits(t % 60);
}

qint32 NullToZero(const QVariant& value) {
    if (IsNull(value))
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            throw RunTimeError(13, QStringLiteral("NullToZero"), QStringLiteral("Type mismatch"));
        return ToLong(number);
    }
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            throw RunTimeError(13, QStringLiteral("NullToZero"), QStringLiteral("Type mismatch"));
        return ToLong(number);
    }
    }
}

QString NullToEmpty(const QVariant& value) {
    if (IsNull(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15).toUpper();
    default:
        return value.toString();
    }
}

QString FirstCommaField(const QString& text) {
    return TextBefore(text, QStringLiteral(","));
}

QString SecondCommaField(const QString& text) {
    const qsizetype first = text.indexOf(QLatin1Char(','));
    if (first < 0)
        return QString();
    const qsizetype second = text.indexOf(QLatin1Char(','), first + 1);
    return second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
}

QString TextBefore(const QString& text, const QString& delimiter) {
    if (delimiter.isEmpty())
        return text;
    const qsizetype at = text.indexOf(delimiter);
    return at < 0 ? text : text.left(at);
}

QString BlueSpan(const QString& text) {
    return ColorSpan(QStringLiteral("rgb(0, 0, 255)"), text);
}

QString RedSpan(const QString& text) {
    return ColorSpan(QStringLiteral("rgb(255, 0, 0)"), text);
}

QString BoldUnderline(const QString& text) {
    return QStringLiteral("<u><b>") + text + QStringLiteral("</b></u>");
}

QString FormatDateStamp(const QString& dayStamp) {
    return dayStamp.mid(0, 4) + QLatin1Char('-') + dayStamp.mid(4, 2) + QLatin1Char('-') + dayStamp.mid(6, 2);
}

QString FormatDateTimeStamp(const QString& minuteStamp) {
    return FormatDateStamp(minuteStamp) + QLatin1Char(' ') + minuteStamp.mid(8, 2) + QLatin1Char(':') +
           minuteStamp.mid(10, 2);
}

QString UrlEncode(const QString& text) {
    QString plus = text;
    plus.replace(QLatin1Char(' '), QLatin1Char('+'));
    const QUrl url(plus, QUrl::TolerantMode);
    if (!url.isValid())
        return plus;
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}

} // namespace StringMod
