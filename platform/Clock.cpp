/*
 * Keeps one process-wide clock setting in two function-local statics: a fixed time, or an offset
 * in milliseconds from the real clock. Now() tries the fixed time first, then the offset, then the
 * real clock. Each setter clears the other setting first, so at most one of them is set.
 */
#include "platform/Clock.h"

#include <optional>

namespace platform::Clock {
namespace {
QDateTime& fixed() {
    static QDateTime value;
    return value;
}
// Milliseconds between the running clock and the real one.
std::optional<qint64>& offset() {
    static std::optional<qint64> value;
    return value;
}
} // namespace

QDateTime Now() {
    if (fixed().isValid())
        return fixed();
    if (offset())
        return QDateTime::currentDateTime().addMSecs(*offset());
    return QDateTime::currentDateTime();
}

QDate Today() {
    return Now().date();
}

void SetFixed(const QDateTime& localTime) {
    offset().reset();
    fixed() = localTime;
}

void SetRunningFrom(const QDateTime& localTime) {
    fixed() = QDateTime();
    offset().reset();
    if (localTime.isValid())
        offset() = localTime.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
}

void Reset() {
    fixed() = QDateTime();
    offset().reset();
}

bool IsFixed() {
    return fixed().isValid() || offset().has_value();
}

} // namespace platform::Clock
