#pragma once

// Included ahead of every test program's sources (cmake/Mnemora.cmake). QtTest's QTRY_* macros give up
// after 5 seconds, which a loaded machine or the sanitized build overruns while the awaited event is still
// on its way; ours wait up to 30 seconds. A wait still ends as soon as its condition holds, and a wait
// with a ceiling of its own (the _WITH_TIMEOUT forms) keeps it.

#include <QtTest/qtestcase.h>

namespace testsupport {
inline constexpr int kWaitCeilingMs = 30000;
} // namespace testsupport

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testsupport::kWaitCeilingMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, testsupport::kWaitCeilingMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, testsupport::kWaitCeilingMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, testsupport::kWaitCeilingMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, testsupport::kWaitCeilingMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, testsupport::kWaitCeilingMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, testsupport::kWaitCeilingMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, testsupport::kWaitCeilingMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, testsupport::kWaitCeilingMs)
