#pragma once

#include <QLoggingCategory>

// What this library's handlers swallow, and the record window's keep or drop of each recording, for the
// developer; off unless asked for (QT_LOGGING_RULES="mnemora.editor.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
