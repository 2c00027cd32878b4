/*
 * Defines the language tools' log category; info and above are on by default.
 */
#include "langtools/LangToolsLog.h"

Q_LOGGING_CATEGORY(lcLangTools, "mnemora.langtools", QtInfoMsg)
