/*
 * Defines the browse logging category, with info-level messages and above enabled.
 */
#include "browse/BrowseLog.h"

Q_LOGGING_CATEGORY(lcBrowse, "mnemora.browse", QtInfoMsg)
