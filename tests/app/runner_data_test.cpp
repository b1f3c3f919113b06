// The headless game leaves its store in the data folder, readable by the sqlite3 shell, and gets
// past a broken store without failing the run.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace {

struct RunOutput {
    int exitCode = -1;
    std::string text;  // stdout and stderr together
};

RunOutput RunCommand(const std::string& command) {
    RunOutput out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.text.append(buf, n);
    const int status = pclose(p);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

RunOutput RunGame(const std::string& dataDir) {
    return RunCommand(std::string("'") + SPRINGFIST_BINARY + "' --headless --frames 5 --scene '" +
                      SPRINGFIST_SOURCE_DIR + "/content/scene.json' --data-dir '" + dataDir + "'");
}

}  // namespace

TEST(Runner, HeadlessRunLeavesAStoreTheSqliteShellReadsAndGetsPastABrokenOne) {
    if (RunCommand("command -v sqlite3").exitCode != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
    TempDir dir;
    const std::string data = dir.Path("data");
    const std::string db = data + "/prefs.db";

    RunOutput first = RunGame(data);
    ASSERT_EQ(first.exitCode, 0) << first.text;
    RunOutput shell = RunCommand("sqlite3 '" + db + "' 'PRAGMA integrity_check; SELECT count(*) >= 0 FROM prefs;'");
    EXPECT_EQ(shell.exitCode, 0);
    EXPECT_EQ(shell.text, "ok\n1\n");

    std::ofstream(db, std::ios::trunc) << "this is not a database";
    RunOutput second = RunGame(data);
    EXPECT_EQ(second.exitCode, 0) << second.text;
    EXPECT_NE(second.text.find("[Warning] Preferences: " + db), std::string::npos) << second.text;
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(data)) {
        if (e.path().filename().string().rfind("prefs.db.broken-", 0) != 0) continue;
        ++aside;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), "this is not a database");
        EXPECT_NE(second.text.find(e.path().string()), std::string::npos) << "the warning names where it went";
    }
    EXPECT_EQ(aside, 1);
    shell = RunCommand("sqlite3 '" + db + "' 'PRAGMA integrity_check;'");
    EXPECT_EQ(shell.text, "ok\n");
}

TEST(Runner, AStoredLevelThatCannotBeALevelStartsLevelOneWithAWarning) {
    if (RunCommand("command -v sqlite3").exitCode != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
    TempDir dir;
    const std::string data = dir.Path("data");
    const std::string db = data + "/prefs.db";
    ASSERT_EQ(RunGame(data).exitCode, 0);
    const struct { const char* sql; const char* shown; } cases[] = {
        {"0", "holds 0,"}, {"-7", "holds -7,"}, {"'five'", "holds 'five' (text),"}, {"3.0", "holds 3.0 (a decimal number),"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_EQ(RunCommand("sqlite3 '" + db + "' \"insert or replace into prefs values('level'," + c.sql + ")\"").exitCode, 0);
        RunOutput run = RunGame(data);
        EXPECT_EQ(run.exitCode, 0) << run.text;
        EXPECT_NE(run.text.find("\"level\" " + std::string(c.shown) + " not a level number"), std::string::npos)
            << run.text;
    }
}
