#include "store/MathModule.h"

#include "store/RunTimeError.h"
#include "store/StringMod.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace MathModule {
namespace {

bool IsValBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Reads the number at the start of a text the lenient way: blanks, tabs and line ends are skipped
// anywhere, reading stops at the first character that cannot continue the number, and a text with
// no number gives 0.
double Val(const QString& text) {
    QByteArray number;
    bool digits = false, point = false, exponent = false, exponentDigits = false;
    for (const QChar c : text) {
        if (IsValBlank(c))
            continue;
        const char a = c.toLatin1();
        if (a >= '0' && a <= '9') {
            number += a;
            (exponent ? exponentDigits : digits) = true;
        } else if ((a == '+' || a == '-') && (number.isEmpty() || number.endsWith('E'))) {
            number += a;
        } else if (a == '.' && !point && !exponent) {
            number += a;
            point = true;
        } else if ((a == 'e' || a == 'E' || a == 'd' || a == 'D') && digits && !exponent) {
            number += 'E';
            exponent = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    if (exponent && !exponentDigits) // "1E" or "1E-": the exponent is dropped
        number.truncate(number.indexOf('E'));
    return std::strtod(number.constData(), nullptr);
}

qint16 ToInteger(double value) {
    const double rounded = std::nearbyint(value); // to nearest, halves to even
    if (!(rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max()))
        throw RunTimeError(6, QStringLiteral("MathModule"), QStringLiteral("Overflow"));
    return qint16(rounded);
}

QString ClockField(const QString& clock, int index) {
    const QStringList fields = clock.split(QLatin1Char(':'));
    if (index >= fields.size())
        throw RunTimeError(9, QStringLiteral("MathModule"), QStringLiteral("Subscript out of range: ") + clock);
    return fields.at(index);
}

// The number written with at most 15 significant digits, without exponent, split at the point:
// the whole part (with its sign) and the fraction digits.
struct DecimalText {
    QString whole;
    QString fraction; // empty when the text has no decimal point
};

DecimalText Decimal15(double value) {
    DecimalText parts;
    if (!std::isfinite(value)) {
        parts.whole = QString::number(value);
        return parts;
    }
    // From 10^15 on, 15 significant digits leave no room for a fraction: the number is whole, and
    // rounding it to 15 digits could carry it past the largest double.
    if (std::fabs(value) >= 1e15) {
        parts.whole = QString::number(value, 'f', 0);
        return parts;
    }
    // Rounded to 15 significant digits first; then written out in full without exponent.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    if (rounded == 0) {
        parts.whole = QStringLiteral("0");
        return parts;
    }
    const int magnitude = int(std::floor(std::log10(std::fabs(rounded)))) + 1; // digits before the point
    const int decimals = qMax(0, 15 - magnitude);
    QString text = QString::number(rounded, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    parts.whole = point < 0 ? text : text.left(point);
    parts.fraction = point < 0 ? QString() : text.mid(point + 1);
    return parts;
}

} // namespace

double MaxOf(double first, double second) {
    return first > second ? first : second;
}

qint16 ClockHours(const QString& clock) {
    return ToInteger(Val(ClockField(clock, 0)));
}

qint16 ClockMinutes(const QString& clock) {
    return ToInteger(Val(ClockField(clock, 1)));
}

double ClockSeconds(const QString& clock) {
    QString text = clock;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return Val(ClockField(text, 2));
}

double ClockToSeconds(const QString& clock) {
    // The three fields as ClockHours, ClockMinutes and ClockSeconds read them, split once.
    const QStringList fields = StringMod::TrimBlanks(clock).split(QLatin1Char(':'));
    if (fields.size() < 3)
        throw RunTimeError(9, QStringLiteral("MathModule"), QStringLiteral("Subscript out of range: ") + clock);
    QString seconds = fields.at(2);
    seconds.replace(QLatin1Char(','), QLatin1Char('.'));
    return double(ToInteger(Val(fields.at(0)))) * 3600.0 + double(ToInteger(Val(fields.at(1)))) * 60.0 + Val(seconds);
}

qint32 NonNegative(qint32 value) {
    return value < 0 ? 0 : value;
}

double IntegerPart(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return value;
    // Without the decimal text where the answer is plain: rounding to 15 significant digits moves the
    // value by at most half a step of the 15th digit, so only a value about that close to a whole
    // number needs the text. The distance to the nearest whole number is exact; the step may be a
    // power of ten off near a power of ten, which the margins allow for.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1) {
        const double step = std::pow(10.0, std::floor(std::log10(magnitude)) + 1 - 15);
        const double nearest = std::nearbyint(value);
        const double distance = std::fabs(value - nearest);
        if (distance < 0.04 * step)
            return nearest;
        if (distance > 6 * step)
            return std::trunc(value);
    }
    return Decimal15(value).whole.toDouble();
}

double FractionPart(double value) {
    const DecimalText parts = Decimal15(value);
    if (parts.fraction.isEmpty())
        return 0;
    return (QStringLiteral("0.") + parts.fraction).toDouble();
}

QString ColorToHtml(qint32 colour) {
    const quint32 value = quint32(colour);
    auto hex = [](quint32 component) {
        return QString::number(component & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    };
    return QLatin1Char('#') + hex(value) + hex(value >> 8) + hex(value >> 16);
}

qint32 FontSizeIndex(const QString& points) {
    const QString size = StringMod::TrimBlanks(points);
    static const char* const kSizes[] = {"8", "10", "12", "14", "18", "24", "36"};
    for (int i = 0; i < 7; ++i) {
        if (size == QLatin1String(kSizes[i]))
            return i + 1;
    }
    return 0;
}

namespace {
struct PixelPoint {
    int pixels;
    int points;
};
constexpr PixelPoint kPixelPoints[] = {{11, 8}, {13, 10}, {16, 12}, {19, 14}, {22, 16}, {24, 18}, {32, 24}, {48, 36}};
} // namespace

qint32 PixelsToPoints(const QString& pixels) {
    QString size = pixels;
    size.remove(QStringLiteral("px"));
    size = StringMod::TrimBlanks(size);
    for (const PixelPoint& pair : kPixelPoints) {
        if (size == QString::number(pair.pixels))
            return pair.points;
    }
    return 0;
}

QString PointsToPixels(qint32 points) {
    for (const PixelPoint& pair : kPixelPoints) {
        if (points == pair.points)
            return QString::number(pair.pixels) + QStringLiteral("px");
    }
    return QStringLiteral("px");
}

} // namespace MathModule
