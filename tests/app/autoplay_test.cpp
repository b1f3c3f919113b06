// The automatic player's tools, run as a developer runs them: the level check's table and exit
// code, and a recorded run with punches and explosions that replays to the same end.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/check_levels.h"
#include "run_command.h"
#include "temp_dir.h"

namespace {

using Outcome = CommandResult;

// Runs the game from the source folder (where content/ is); a hang ends after two minutes.
Outcome Game(const std::string& args, bool withStderr = true) {
    const std::string cmd = std::string("cd '") + SPRINGFIST_SOURCE_DIR + "' && timeout 120 '" + SPRINGFIST_BINARY +
                            "' " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    return RunCommand(cmd);
}

std::string Lines(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) out += line + "\n";
    }
    return out;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(CheckLevels, PlaysTheNamedLevelsAndPrintsOneRowEach) {
    const Outcome r = Game("--check-levels --seeds 1 --levels start-1,levels/start-2", false);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("expert, skill 1.00, seed 1\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("template"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("levels/start-1            1/1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("levels/start-2            1/1"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("levels/start-3"), std::string::npos) << "only the levels asked for\n" << r.output;

    // Doing nothing loses a level with an enemy in the way, and only skill 1 makes that an error.
    const Outcome idle = Game("--check-levels --seeds 1 --skill 0 --levels start-1", false);
    EXPECT_EQ(idle.exitCode, 0) << idle.output;
    EXPECT_NE(idle.output.find("levels/start-1            0/1"), std::string::npos) << idle.output;

    // --seed moves the seeds the runs use: a run is the automatic player's with that seed.
    const Outcome seeded = Game("--check-levels --seeds 2 --seed 3 --levels start-3", false);
    EXPECT_NE(seeded.output.find("2 seeds (3 to 4)"), std::string::npos) << seeded.output;
    const Outcome one = Game("--check-levels --seeds 1 --seed 3 --levels start-3", false);
    TempDir dir;
    const Outcome played = Game("--headless --autoplay --seed 3 --level 3 --seconds 40 --data-dir '" + dir.Path("d") + "'", false);
    std::smatch m, n;
    ASSERT_TRUE(std::regex_search(played.output, m, std::regex(R"(level 3: (win|fail) in ([\d.]+) s)"))) << played.output;
    ASSERT_TRUE(std::regex_search(one.output, n, std::regex(R"(levels/start-3\s+(\d)/1\s+([\d.]+))"))) << one.output;
    EXPECT_EQ(n[1].str(), m[1] == "win" ? "1" : "0") << one.output << played.output;
    EXPECT_EQ(n[2].str(), m[2].str()) << one.output << played.output;

    const Outcome none = Game("--check-levels --levels no-such-level");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.output.find("--levels names no level template"), std::string::npos) << none.output;
}

TEST(Replay, ARecordedRunReplaysToTheSameFramesOutcomeAndProgress) {
    TempDir dir;
    const std::string rec = dir.Path("run.txt");
    // The second level: punches that knock enemies out.
    const Outcome played = Game("--headless --autoplay --seed 3 --seconds 22 --level 2 --data-dir '" + dir.Path("a") +
                                "' --record '" + rec + "'", false);
    ASSERT_EQ(played.exitCode, 0) << played.output;
    const std::string results = Lines(played.output, "level ");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(results, m, std::regex(R"(level 2: win in [\d.]+ s \(levels/start-2, (\d+) knocked out, (\d+) barrels? exploded\))")))
        << played.output;
    EXPECT_GE(std::stoi(m[1]), 1);
    const std::string record = Read(rec);
    EXPECT_NE(record.find("\nseed 3\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\nstart-level 2\n"), std::string::npos) << record;
    EXPECT_NE(record.find(" move 0 "), std::string::npos) << "the fist was dragged";
    EXPECT_NE(record.find("\nevent "), std::string::npos) << record;

    const Outcome replayed = Game("--headless --replay '" + rec + "' --data-dir '" + dir.Path("b") + "'", false);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_EQ(Lines(replayed.output, "level "), results);
    EXPECT_NE(replayed.output.find("ended as recorded"), std::string::npos) << replayed.output;

    // Without its taps the run cannot end the same way, and the replay says so.
    std::istringstream in(record);
    std::string line, cut;
    while (std::getline(in, line)) {
        if (line.rfind("event ", 0) != 0) cut += line + "\n";
    }
    std::ofstream(dir.Path("cut.txt")) << cut;
    const Outcome differs = Game("--headless --replay '" + dir.Path("cut.txt") + "'", false);
    EXPECT_EQ(differs.exitCode, 1) << differs.output;
    EXPECT_NE(differs.output.find("did not end as recorded"), std::string::npos) << differs.output;

    std::ofstream(dir.Path("bad.txt")) << "springfist-run 1\nseed 1\nevent 4 wiggle 0 1 2\nframes 10\n";
    const Outcome bad = Game("--headless --replay '" + dir.Path("bad.txt") + "'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find(dir.Path("bad.txt") + ":3: expected 'event FRAME"), std::string::npos) << bad.output;
}

TEST(CheckLevels, RunsAsManyAtOnceAsTheCoresTheProcessMayUse) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(app::UsableCores(), size_t(CPU_COUNT(&saved)));
    // Down to the first one or two of those cores, as taskset would.
    for (int wanted : {1, 2}) {
        if (CPU_COUNT(&saved) < wanted) continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(app::UsableCores(), size_t(wanted));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}
