/*
 * Defines lcEditor; its debug messages stay off unless logging rules enable them.
 */
#include "editor/EditorLog.h"

Q_LOGGING_CATEGORY(lcEditor, "mnemora.editor", QtInfoMsg)
