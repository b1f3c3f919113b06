// The kill test: the game, playing and winning levels with the automatic player, is killed with
// SIGKILL at random moments. After each kill the store opens cleanly and holds the level before
// or after the last win the game announced: never less, never a mix of two saves.
//
// `make test` runs a few kills; `make soak` runs SPRINGFIST_KILLS of them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <string>

#include "app/autoplay.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/world.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

struct Child {
    pid_t pid = -1;
    int out = -1;  // the game's standard output
};

// A copy of this process that plays the shipped game headless with the automatic player, as
// `springfist --headless --autoplay` does, and announces each finished level on `out`. It also
// releases the A key (the game's win-at-once test aid) every second, so that it keeps winning
// whatever the automatic player can do with the levels.
[[noreturn]] void PlayForever(const std::string& dataDir, int out) {
    engine::Log::SetStderr(false);
    engine::WorldOptions options;
    options.dataDir = dataDir;
    engine::World world(options);
    if (!world.LoadScene(std::string(SPRINGFIST_SOURCE_DIR) + "/content/scene.json")) _exit(3);
    std::FILE* lines = fdopen(out, "w");
    std::fputs("ready\n", lines);
    std::fflush(lines);
    app::AutoPlayer autoplay(lines);
    auto& input = world.Get<engine::Input>();
    for (int64_t frame = 1;; ++frame) {
        autoplay.BeforeFrame(world);
        if (frame % 60 == 0 && input.ScriptIdle()) input.Script().KeyPress(engine::Key::A);
        world.Frame(world.GetTime().FixedFrameTime());
    }
}

Child StartGame(const std::string& dataDir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        PlayForever(dataDir, fds[1]);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// Reads what the child writes until `text` holds `count` lines containing `what` (or the child
// ends); returns false when it ended first.
bool ReadUntil(int fd, std::string& text, const std::string& what, int count) {
    char buffer[4096];
    while (true) {
        int seen = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++seen;
        if (seen >= count) return true;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        text.append(buffer, size_t(n));
    }
}

// Everything else the child wrote, up to its end.
void Drain(int fd, std::string& text) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(fd);
}

}  // namespace

TEST(Kill, SigkillWhilePlayingKeepsTheLevelBeforeOrAfterTheLastWin) {
    const int wanted = EnvInt("SPRINGFIST_KILLS", 8);
    const int seconds = EnvInt("SPRINGFIST_KILL_SECONDS", 6);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The moment of each kill: after the game announced 0 to 2 wins (so that progress is made
    // however fast the machine), and then 0 to 40 ms, which covers several saves.
    std::uniform_int_distribution<int> winsBefore(0, 2);
    std::uniform_int_distribution<int> delayUs(0, 40000);

    TempDir dir;
    const std::string data = dir.Path("data");
    const std::regex win(R"(level (\d+): win)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int stored = 1;  // a fresh store starts at level 1
    int kills = 0, wins = 0, rolledBack = 0;
    for (; kills < wanted && std::chrono::steady_clock::now() < deadline; ++kills) {
        Child child = StartGame(data);
        ASSERT_GT(child.pid, 0);
        std::string out;
        const bool alive = ReadUntil(child.out, out, "ready", 1) && ReadUntil(child.out, out, ": win", winsBefore(rng));
        if (alive) usleep(useconds_t(delayUs(rng)));
        kill(child.pid, SIGKILL);
        Drain(child.out, out);
        int status = 0;
        waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended on its own:\n" << out;
        rolledBack += fs::exists(data + "/prefs.db-journal");

        int lastWin = -1;
        for (std::sregex_iterator m(out.begin(), out.end(), win), end; m != end; ++m, ++wins) lastWin = std::stoi((*m)[1]);

        engine::LogCapture log;
        engine::PreferenceStore store(data + "/prefs.db");
        ASSERT_EQ(store.GetMode(), engine::PreferenceStore::Mode::File) << "after kill " << kills;
        ASSERT_TRUE(log.Lines().empty()) << "after kill " << kills << ": " << log.Lines()[0].text;
        const int level = store.HasKey("level") ? store.GetInt("level") : 1;
        if (lastWin < 0) {
            EXPECT_EQ(level, stored) << "after kill " << kills << " with no win announced";
        } else {
            EXPECT_TRUE(level == lastWin || level == lastWin + 1)
                << "after kill " << kills << ": stored level " << level << ", last win " << lastWin;
        }
        ASSERT_GE(level, stored) << "a saved win was lost at kill " << kills;
        // Level and money are saved together: a mix of two saves would break this.
        if (store.HasKey("money")) { EXPECT_EQ(store.GetInt("money"), 30 * (level - 1)) << "after kill " << kills; }
        stored = level;
        for (const auto& e : fs::directory_iterator(data)) {
            ASSERT_EQ(e.path().filename().string().find(".broken"), std::string::npos) << "the store was set aside";
        }
    }
    RecordProperty("kills", kills);
    RecordProperty("wins", wins);
    RecordProperty("rolledBack", rolledBack);
    if (wanted > 50) std::printf("kill test: %d kills, %d wins announced, %d saves rolled back by the journal, level %d\n",
                                 kills, wins, rolledBack, stored);
    EXPECT_GE(kills, std::min(wanted, 2));
    EXPECT_GT(stored, 1) << "no win was ever saved: the kills came too early to test anything";
}
