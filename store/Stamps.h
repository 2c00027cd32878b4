#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The stored date texts: a day as "yyyymmdd", a moment as "yyyymmddhhmm" (local clock readings).
namespace Stamps {

QString DayStamp(const QDate& day);
QString MinuteStamp(const QDateTime& moment);
QString MinuteStamp(const QDate& day, const QTime& time);

// The same for platform::Clock's today and now.
QString TodayStamp();
QString NowStamp();

} // namespace Stamps
