#pragma once

#include <QLoggingCategory>

// What this library's handlers swallow, for the developer; off unless asked for
// (QT_LOGGING_RULES="mnemora.langtools.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcLangTools)
