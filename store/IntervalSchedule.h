#pragma once

#include <QString>

// The review interval schedule: a star rating (StarIndex 0-4) and the card's attempt number give
// the next due moment. One star: 10 minutes; two to five stars: whole days from the sequence
// 1, 2, 3, 4, 5, 7, 9, 12, ... (each term 4/3 of the one before, rounded), capped at 3650 days.
namespace MathModule {

constexpr qint32 MaxIntervalDays = 3650;

// Days for star levels 1-4 at an attempt number (0 below attempt 1). Values beyond the cap are
// not grown further, so no attempt number overflows.
qint32 IntervalStar1(qint32 attempt);
qint32 IntervalStar2(qint32 attempt);
qint32 IntervalStar3(qint32 attempt);
qint32 IntervalStar4(qint32 attempt);

// -10 (minutes) for StarIndex 0, the capped days of the star level for 1-4, 0 for anything else.
// Both take 32 bits, so that a large attempt count is never cut down to a small one.
double IntervalForStars(qint32 starIndex, qint32 attempt);

// The due moment "yyyy-mm-dd hh:mm" (local time, from platform::Clock): now plus the interval,
// added to the clock reading (ten minutes from 02:55 are 03:05 also on the night summer time ends).
QString NextDueDate(qint32 starIndex, qint32 attempt);

// The distance from one moment to another in words: "3 Day", "1 Month 15 Day", "5 Hour",
// "10 Minutes" (under an hour), "Now" (none or in the past). Throws RunTimeError for a text that is
// not a moment.
QString DueInText(const QString& fromMoment, const QString& toMoment);

} // namespace MathModule
