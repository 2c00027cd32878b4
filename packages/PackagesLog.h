#pragma once

#include <QLoggingCategory>

// What this library's handlers swallow, for the developer; off unless asked for
// (QT_LOGGING_RULES="mnemora.packages.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcPackages)
