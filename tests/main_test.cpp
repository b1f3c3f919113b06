#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests capture the log themselves; keep stderr for warnings and worse.
    engine::Log::SetStderr(true, engine::LogType::Warning);
    return RUN_ALL_TESTS();
}
