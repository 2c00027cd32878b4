#pragma once

#include <QLoggingCategory>

// What this library's handlers swallow, for the developer; off unless asked for
// (QT_LOGGING_RULES="mnemora.shell.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcShell)
