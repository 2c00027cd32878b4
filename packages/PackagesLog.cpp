/*
 * Defines the packages log category; with QtInfoMsg as its default, debug messages stay off unless
 * a logging rule turns them on.
 */
#include "packages/PackagesLog.h"

Q_LOGGING_CATEGORY(lcPackages, "mnemora.packages", QtInfoMsg)
