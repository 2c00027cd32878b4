/*
 * Defines the study code's logging category, enabled from info messages upward.
 */
#include "study/StudyLog.h"

Q_LOGGING_CATEGORY(lcStudy, "mnemora.study", QtInfoMsg)
