// The headless game leaves its store in the data folder, readable by the sqlite3 shell, and gets
// past a broken store without failing the run.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_command.h"
#include "temp_dir.h"

namespace {

using RunOutput = CommandResult;

// Runs `command` with its stderr folded into the output.
RunOutput Shell(const std::string& command) { return RunCommand(command + " 2>&1"); }

RunOutput RunGame(const std::string& dataDir) {
    // The scene is given by its full path, so the run does not depend on the folder the tests
    // start in. Shell folds in stderr, so the tests can look for warnings in the output.
    return Shell(std::string("'") + SPRINGFIST_BINARY + "' --headless --frames 5 --scene '" +
                      SPRINGFIST_SOURCE_DIR + "/content/scene.json' --data-dir '" + dataDir + "'");
}

}  // namespace

TEST(Runner, HeadlessRunLeavesAStoreTheSqliteShellReadsAndGetsPastABrokenOne) {
    if (Shell("command -v sqlite3").exitCode != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
    TempDir dir;
    const std::string data = dir.Path("data");
    const std::string db = data + "/prefs.db";

    RunOutput first = RunGame(data);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // A sound database answers "ok". The count is compared with 0 so that the second line is 1 for
    // any number of rows, even none: the query proves that the table exists and can be read, not
    // what it holds.
    RunOutput shell = Shell("sqlite3 '" + db + "' 'PRAGMA integrity_check; SELECT count(*) >= 0 FROM prefs;'");
    EXPECT_EQ(shell.exitCode, 0);
    EXPECT_EQ(shell.output, "ok\n1\n");

    // The temporary stream closes at the end of this statement, so the text is on file before the
    // game starts again.
    std::ofstream(db, std::ios::trunc) << "this is not a database";
    RunOutput second = RunGame(data);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("[Warning] Preferences: " + db), std::string::npos) << second.output;
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(data)) {
        // Searching backwards from position 0 can only match at the start of the name, so this
        // skips whatever lacks the prefix.
        if (e.path().filename().string().rfind("prefs.db.broken-", 0) != 0) continue;
        ++aside;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), "this is not a database");
        EXPECT_NE(second.output.find(e.path().string()), std::string::npos) << "the warning names where it went";
    }
    EXPECT_EQ(aside, 1);
    // The old path must hold a new, sound database after the broken one was moved away.
    shell = Shell("sqlite3 '" + db + "' 'PRAGMA integrity_check;'");
    EXPECT_EQ(shell.output, "ok\n");
}

TEST(Runner, AStoredLevelThatCannotBeALevelStartsLevelOneWithAWarning) {
    if (Shell("command -v sqlite3").exitCode != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
    TempDir dir;
    const std::string data = dir.Path("data");
    const std::string db = data + "/prefs.db";
    // This run creates the prefs table that the inserts below write to.
    ASSERT_EQ(RunGame(data).exitCode, 0);
    // The comma ends the number in the expected text, so "holds 0," cannot match 0.5. The value
    // 3.0 is refused for its type, though it equals 3.
    const struct { const char* sql; const char* shown; } cases[] = {
        {"0", "holds 0,"}, {"-7", "holds -7,"}, {"'five'", "holds 'five' (text),"}, {"3.0", "holds 3.0 (a decimal number),"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Replacing the row lets all cases share one store, whatever the run before left under the
        // key.
        ASSERT_EQ(Shell("sqlite3 '" + db + "' \"insert or replace into prefs values('level'," + c.sql + ")\"").exitCode, 0);
        RunOutput run = RunGame(data);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("\"level\" " + std::string(c.shown) + " not a level number"), std::string::npos)
            << run.output;
    }
}
