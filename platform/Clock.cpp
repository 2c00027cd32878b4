#include "platform/Clock.h"

namespace platform::Clock {
namespace {
QDateTime& fixed() {
    static QDateTime value;
    return value;
}
} // namespace

QDateTime Now() {
    return fixed().isValid() ? fixed() : QDateTime::currentDateTime();
}

QDate Today() {
    return Now().date();
}

void SetFixed(const QDateTime& localTime) {
    fixed() = localTime;
}

void Reset() {
    fixed() = QDateTime();
}

bool IsFixed() {
    return fixed().isValid();
}

} // namespace platform::Clock
