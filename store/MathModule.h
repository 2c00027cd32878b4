#pragma once

#include <QString>

// Small number, clock-text, colour and font-size helpers. The review interval schedule of the
// same namespace is in store/IntervalSchedule.h.
namespace MathModule {

// The first when it is greater than the second, else the second.
double MaxOf(double first, double second);

// The fields of a clock text "h:m:s". Hours and minutes are read leniently (leading blanks skipped,
// reading stops at the first character that is not part of a number, no number gives 0) and rounded
// halves to even; seconds may carry a fraction after "," or ".". A missing field or a value beyond
// 16 bits throws RunTimeError.
qint16 ClockHours(const QString& clock);
qint16 ClockMinutes(const QString& clock);
double ClockSeconds(const QString& clock);
// Hours x 3600 + minutes x 60 + seconds of the blank-trimmed text ("01:02:03,500" gives 3723.5).
double ClockToSeconds(const QString& clock);

// 0 for a negative number, else the number.
qint32 NonNegative(qint32 value);

// The whole part and the fraction of the number's decimal text written with at most 15 significant
// digits, split at its decimal point: IntegerPart(-3.75) is -3, FractionPart(-3.75) is 0.75, and
// IntegerPart(14.999999999999998) is 15. The fraction is never negative.
double IntegerPart(double value);
double FractionPart(double value);

// "#RRGGBB" of a colour 0x00BBGGRR.
QString ColorToHtml(qint32 colour);

// The HTML font size 1-7 of a point size text ("8" 1 ... "36" 7), else 0.
qint32 FontSizeIndex(const QString& points);
// The point size of a pixel size text ("16px" or "16" gives 12), else 0.
qint32 PixelsToPoints(const QString& pixels);
// The pixel size text of a point size (12 gives "16px"); "px" for a size without one.
QString PointsToPixels(qint32 points);

} // namespace MathModule
