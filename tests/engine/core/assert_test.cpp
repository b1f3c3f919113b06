/*
 * Checks a failing engine assert in both modes: when fatal it ends the process with a message,
 * otherwise it logs one line and execution continues.
 */
#include <gtest/gtest.h>

#include "engine/core/assert.h"
#include "engine/core/log.h"

using namespace engine;

namespace {
int Half(int even) {
    ENGINE_ASSERT_MSG(even % 2 == 0, "{} is odd", even);
    return even / 2;
}
}  // namespace

TEST(AssertDeathTest, StopsWithFileLineExpressionAndMessage) {
    ASSERT_TRUE(AssertsFatal());  // the test executable turns them on in every build type
    EXPECT_DEATH(Half(3), "engine/core/assert_test.cpp:[0-9]+: assertion failed: even % 2 == 0: 3 is odd");
    int* none = nullptr;
    EXPECT_DEATH(ENGINE_ASSERT(none != nullptr), "assertion failed: none != nullptr");
    EXPECT_EQ(Half(4), 2);
}

TEST(Assert, WhenNotFatalLogsOneAssertLineAndGoesOn) {
    SetAssertsFatal(false);
    LogCapture log;
    const int got = Half(5);
    // Restored before the checks, because the setting would otherwise carry over into later tests.
    SetAssertsFatal(true);
    // Half ran on past the assert, and 5 / 2 truncates to 2.
    EXPECT_EQ(got, 2);
    ASSERT_EQ(log.Count(LogType::Assert), 1);
    EXPECT_TRUE(log.Contains("assertion failed: even % 2 == 0: 5 is odd"));
}
