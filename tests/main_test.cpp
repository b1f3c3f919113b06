#include <gtest/gtest.h>

#include "engine/core/assert.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A broken expectation stops the test at once, with the file and line, in every build type.
    engine::SetAssertsFatal(true);
    // Tests capture the log themselves; keep stderr for warnings and worse.
    engine::Log::SetStderr(true, engine::LogType::Warning);
    return RUN_ALL_TESTS();
}
