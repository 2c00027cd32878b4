/*
 * Defines the media log category; info messages and above are on by default.
 */
#include "media/MediaLog.h"

Q_LOGGING_CATEGORY(lcMedia, "mnemora.media", QtInfoMsg)
