/*
 * Turns the exception being handled into text, and logs it at debug level together with the place
 * where it was caught.
 */
#include "platform/Caught.h"

#include <exception>

namespace platform {

QString CaughtText() {
    const std::exception_ptr caught = std::current_exception();
    if (!caught)
        return QStringLiteral("unknown");
    // Rethrowing is the only way to read what the exception_ptr holds.
    try {
        std::rethrow_exception(caught);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

void LogCaught(const QLoggingCategory& category, const char* where) {
    if (category.isDebugEnabled())
        qCDebug(category).noquote() << "caught in" << where << "-" << CaughtText();
}

} // namespace platform
