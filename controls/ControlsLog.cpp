/*
 * Defines the controls' logging category, which logs info messages and above.
 */
#include "controls/ControlsLog.h"

Q_LOGGING_CATEGORY(lcControls, "mnemora.controls", QtInfoMsg)
