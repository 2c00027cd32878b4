#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "now" and "today", so that tests can fix the time.
namespace platform::Clock {

QDateTime Now();
QDate Today();

// Fixes the clock at the given local time; an invalid value returns to the real clock.
void SetFixed(const QDateTime& localTime);
// Starts the clock at the given local time and lets it run on at the real pace from there (a program
// started "a day later" in a test); an invalid value returns to the real clock.
void SetRunningFrom(const QDateTime& localTime);
void Reset();
bool IsFixed();

} // namespace platform::Clock
