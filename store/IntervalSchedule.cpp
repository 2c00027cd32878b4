#include "store/IntervalSchedule.h"

#include "platform/Clock.h"
#include "store/MathModule.h"
#include "store/RunTimeError.h"
#include "store/StringMod.h"

#include <QDateTime>
#include <cmath>

namespace MathModule {
namespace {

const double kGrowth = 1.0 / 3.0 + 1.0;

// One step of the sequence; a value already past the cap stays as it is, which keeps every
// level of every attempt number far inside 32 bits.
qint32 Grow(qint32 days) {
    if (days > MaxIntervalDays)
        return days;
    return qint32(std::nearbyint(double(days) * kGrowth)); // to nearest, halves to even
}

// A clock reading to the minute, taken without a time zone: wall-clock arithmetic (a change to or
// from summer time does not count), and a time that summer time skips locally is still a moment.
QDateTime ReadMoment(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QDate date = QDate::fromString(space < 0 ? trimmed : trimmed.left(space), QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    if (space >= 0) {
        static const char* const kFormats[] = {"HH:mm", "HH:mm:ss", "H:mm", "H:mm:ss"};
        for (const char* format : kFormats) {
            time = QTime::fromString(trimmed.mid(space + 1), QLatin1String(format));
            if (time.isValid())
                break;
        }
    }
    if (!date.isValid() || !time.isValid())
        throw RunTimeError(13, QStringLiteral("DueInText"), QStringLiteral("Type mismatch: ") + text);
    return QDateTime(date, QTime(time.hour(), time.minute()), Qt::UTC);
}

QString WholeNumber(double value) {
    return QString::number(IntegerPart(value), 'f', 0);
}

} // namespace

qint32 IntervalStar1(qint32 attempt) {
    if (attempt < 1)
        return 0;
    if (attempt <= 3)
        return attempt;
    qint32 days = 3;
    for (qint32 step = 0; step < attempt - 3 && days <= MaxIntervalDays; ++step)
        days = Grow(days);
    return days;
}

qint32 IntervalStar2(qint32 attempt) {
    return attempt == 1 ? 2 : Grow(IntervalStar1(attempt));
}

qint32 IntervalStar3(qint32 attempt) {
    return attempt == 1 ? 3 : Grow(IntervalStar2(attempt));
}

qint32 IntervalStar4(qint32 attempt) {
    return attempt == 1 ? 4 : Grow(IntervalStar3(attempt));
}

double IntervalForStars(qint32 starIndex, qint32 attempt) {
    qint32 interval = 0;
    switch (starIndex) {
    case 0:
        return -10;
    case 1:
        interval = IntervalStar1(attempt);
        break;
    case 2:
        interval = IntervalStar2(attempt);
        break;
    case 3:
        interval = IntervalStar3(attempt);
        break;
    case 4:
        interval = IntervalStar4(attempt);
        break;
    default:
        return 0;
    }
    return qMin(interval, MaxIntervalDays);
}

QString NextDueDate(qint32 starIndex, qint32 attempt) {
    const qint32 interval = qint32(IntervalForStars(starIndex, attempt));
    // Added to the clock reading, as the stamps are clock readings: across a change to or from
    // summer time a card is neither due before it was rated nor moved off its clock time.
    const QDateTime now = platform::Clock::Now();
    const QDateTime clock(now.date(), now.time(), Qt::UTC);
    const QDateTime due = interval < 0 ? clock.addSecs(qint64(-interval) * 60) : clock.addDays(interval);
    return due.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString DueInText(const QString& fromMoment, const QString& toMoment) {
    const qint64 minutes = ReadMoment(fromMoment).secsTo(ReadMoment(toMoment)) / 60;
    double hours = double(minutes) / 60.0;
    QString text;
    for (;;) {
        QString unit;
        double unitHours = 0;
        if (hours / 8760 > 1) {
            unit = QStringLiteral("Year");
            unitHours = 8760;
        } else if (hours / 720 > 1) {
            unit = QStringLiteral("Month");
            unitHours = 720;
        } else if (hours / 24 > 1) {
            unit = QStringLiteral("Day");
            unitHours = 24;
        }
        if (unit.isEmpty()) {
            if (text.isEmpty() && hours >= 1)
                text = WholeNumber(hours) + QLatin1Char(' ') + StringMod::Translate(QStringLiteral("Hour"));
            else if (text.isEmpty() && hours > 0)
                text = StringMod::Translate(QStringLiteral("10 Minutes"));
            else if (hours <= 0)
                text = StringMod::Translate(QStringLiteral("Now"));
            break;
        }
        const double value = hours / unitHours;
        text += WholeNumber(value) + QLatin1Char(' ') + StringMod::Translate(unit) + QLatin1Char(' ');
        const double fraction = FractionPart(value);
        if (fraction == 0)
            break;
        hours = fraction * unitHours;
    }
    return StringMod::TrimBlanks(text);
}

} // namespace MathModule
