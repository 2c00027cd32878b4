#pragma once

#include <QLoggingCategory>
#include <QString>

namespace platform {

// What the exception being handled says: a standard exception's what(), else "unknown". Only inside a
// catch block.
QString CaughtText();

// Writes the exception being handled, with where it was caught, to category at debug level, which each
// library's category keeps off unless asked for (QT_LOGGING_RULES="mnemora.*.debug=true"): a handler
// that ends quietly for the learner still shows the developer what it swallowed.
void LogCaught(const QLoggingCategory& category, const char* where);

} // namespace platform
