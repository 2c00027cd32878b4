/*
 * Formats days and moments as zero-padded, fixed-width digit texts, so that comparing two stamps
 * as text or as numbers follows their order in time.
 */
#include "store/Stamps.h"

#include "platform/Clock.h"

namespace Stamps {

QString DayStamp(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString MinuteStamp(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyyMMddHHmm"));
}

QString MinuteStamp(const QDate& day, const QTime& time) {
    return DayStamp(day) + time.toString(QStringLiteral("HHmm"));
}

QString TodayStamp() {
    return DayStamp(platform::Clock::Today());
}

QString NowStamp() {
    return MinuteStamp(platform::Clock::Now());
}

} // namespace Stamps
