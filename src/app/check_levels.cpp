#include "app/check_levels.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/autoplay.h"
#include "app/level_watch.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/world.h"
#include "flow/game.h"
#include "flow/managers/prefab_manager.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/reset_state.h"
#include "app/game_access.h"

namespace app {

namespace {

// Ends each log line a level's run sends back (a line may hold line breaks).
constexpr char kEnd = '\x1e';

// Game seconds one level may take before it counts as lost: far beyond any level's length.
constexpr double kGiveUpSeconds = 120;

struct Job {
    std::string level;  // template name
    int number = 0;     // level number that plays it (0: the demo)
    int seed = 1;
};

struct Outcome {
    bool finished = false;  // won or lost before giving up
    bool won = false;
    double seconds = 0;
    int knockedOut = 0;
};

engine::WorldOptions CheckWorld(const Options& o) {
    engine::WorldOptions w;
    w.headless = true;
    w.dataDir = "";  // in memory: the check never touches stored progress
    w.mute = true;
    w.analytics = false;
    w.windowWidth = o.width;
    w.windowHeight = o.height;
    return w;
}

// Plays the level `job` names in a fresh world until its first outcome.
Outcome Play(const Options& o, const Job& job) {
    Outcome out;
    engine::World world(CheckWorld(o));
    world.Get<engine::Preferences>().SetInt("level", std::max(1, job.number));
    world.GetRandom().InitState(job.seed);
    if (!world.LoadScene(o.scene)) return out;
    if (job.number == 0) {
        // The demo: switch it on and load again, as the restart button does.
        auto* prefabs = world.GetScene().FindObjectOfType<Infrastructure::Managers::PrefabManager>(true);
        Infrastructure::Game* game = FindGame(world);
        if (!prefabs || !game) return out;
        prefabs->isDemo = true;
        game->StateMachine->Enter<Infrastructure::States::ResetState>();
    }
    AutoPlayer player(nullptr, job.seed, o.skill, o.player);
    LevelWatch watch(nullptr);
    auto& time = world.GetTime();
    while (watch.Results().empty() && time.unscaledTime < kGiveUpSeconds + 5 && !world.QuitRequested()) {
        player.BeforeFrame(world);
        world.Frame(time.FixedFrameTime());
        watch.AfterFrame(world);
        if (watch.SecondsInPlay(world) > kGiveUpSeconds) break;
    }
    if (!watch.Results().empty()) {
        const LevelResult& r = watch.Results().front();
        out = {true, r.won, r.seconds, r.knockedOut};
    } else {
        out.seconds = watch.SecondsInPlay(world);
    }
    return out;
}

// The level templates the scene lists, each with the level number that plays it: the start
// levels in order, then the first period (which plays the others in list order), then the demo.
bool ListLevels(const Options& o, std::vector<Job>& levels) {
    engine::World world(CheckWorld(o));
    if (!world.LoadScene(o.scene)) return false;
    auto* prefabs = world.GetScene().FindObjectOfType<Infrastructure::Managers::PrefabManager>(true);
    if (!prefabs) {
        std::fprintf(stderr, "springfist: %s has no PrefabManager listing the levels\n", o.scene.c_str());
        return false;
    }
    int number = 1;
    for (const auto& t : prefabs->StartLevels) levels.push_back({t.name, number++, 1});
    for (const auto& t : prefabs->Levels) levels.push_back({t.name, number++, 1});
    if (prefabs->Demo.Named()) levels.push_back({prefabs->Demo.name, 0, 1});
    return true;
}

bool Selected(const Options& o, const std::string& name) {
    if (o.onlyLevels.empty()) return true;
    for (const std::string& s : o.onlyLevels) {
        if (s == name || "levels/" + s == name) return true;
    }
    return false;
}

}  // namespace

size_t UsableCores() {
    // The cores this process may run on (taskset, cgroups' cpusets), not all the machine has.
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return size_t(n);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Runs the jobs in child processes, a few at a time: every job is a fresh world of its own, so
// the results are the same as one after the other, only sooner.
std::vector<Outcome> RunAll(const Options& o, const std::vector<Job>& jobs) {
    std::vector<Outcome> results(jobs.size());
    const size_t workers = std::max<size_t>(1, std::min<size_t>(jobs.size(), UsableCores()));
    struct Child {
        pid_t pid;
        int fd;
        size_t job;
    };
    std::vector<Child> running;
    size_t next = 0;
    // Each error once: the same fault met by another level (its message starts with that level's
    // file) only counts.
    std::set<std::string> told;
    int repeats = 0;
    auto TellOnce = [&](const std::string& message) {
        if (message.empty()) return;
        const size_t file = message.rfind(".json: ");
        const size_t start = file == std::string::npos ? std::string::npos : message.rfind(": ", file);
        if (!told.insert(start == std::string::npos ? message : message.substr(start + 2)).second) {
            ++repeats;
            return;
        }
        std::fprintf(stderr, "%s\n", message.c_str());
    };
    auto collect = [&](const Child& c) {
        std::string text;
        char buf[256];
        ssize_t n;
        while ((n = read(c.fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
        close(c.fd);
        int status = 0;
        waitpid(c.pid, &status, 0);
        for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();) {
            const size_t end = text.find(kEnd, at + 1);
            TellOnce(text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
            at = end;
        }
        Outcome& r = results[c.job];
        int finished = 0, won = 0;
        if (std::sscanf(text.c_str(), "%d %d %lf %d", &finished, &won, &r.seconds, &r.knockedOut) == 4) {
            r.finished = finished != 0;
            r.won = won != 0;
        } else {
            std::fprintf(stderr, "springfist: the run of %s with seed %d ended without a result\n",
                         jobs[c.job].level.c_str(), jobs[c.job].seed);
        }
    };
    std::fflush(stdout);
    std::fflush(stderr);
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < workers) {
            int fds[2];
            if (pipe(fds) != 0) {
                results[next] = Play(o, jobs[next]);  // no pipe: play it here
                ++next;
                continue;
            }
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                // What goes wrong comes back with the result, so that an error every level meets
                // (a broken template they share) is told once.
                engine::Log::SetStderr(false);
                engine::LogCapture log;
                const Outcome r = Play(o, jobs[next]);
                char line[128];
                std::snprintf(line, sizeof line, "%d %d %.6f %d\n", r.finished ? 1 : 0, r.won ? 1 : 0, r.seconds,
                              r.knockedOut);
                std::string out = line;
                for (const auto& l : log.Lines()) {
                    if (l.type != engine::LogType::Log) out += std::string("[") + engine::LogTypeName(l.type) + "] " + l.text + kEnd;
                }
                for (size_t at = 0; at < out.size();) {
                    const ssize_t n = write(fds[1], out.data() + at, out.size() - at);
                    if (n <= 0) _exit(1);
                    at += size_t(n);
                }
                _exit(0);
            }
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                results[next] = Play(o, jobs[next]);
            } else {
                running.push_back({pid, fds[0], next});
            }
            ++next;
        }
        if (!running.empty()) {
            // The oldest first: results are collected in job order anyway.
            collect(running.front());
            running.erase(running.begin());
        }
    }
    if (repeats > 0) std::fprintf(stderr, "springfist: %d more runs met the errors above\n", repeats);
    return results;
}

}  // namespace

int CheckLevels(const Options& o) {
    // Hundreds of level runs: only what goes wrong is worth a line.
    engine::Log::SetStderr(true, engine::LogType::Warning);
    std::vector<Job> levels;
    if (!ListLevels(o, levels)) return 1;
    std::vector<Job> selected;
    for (const Job& l : levels) {
        if (Selected(o, l.level)) selected.push_back(l);
    }
    if (selected.empty()) {
        std::fprintf(stderr, "springfist: --levels names no level template of %s\n", o.scene.c_str());
        return 1;
    }
    std::vector<Job> jobs;
    const int first = o.seed.value_or(1);  // the options keep first + seeds - 1 within an int
    for (const Job& l : selected) {
        for (int s = 0; s < o.seeds; ++s) jobs.push_back({l.level, l.number, first + s});
    }
    const std::vector<Outcome> results = RunAll(o, jobs);

    const bool expert = o.player == PlayerKind::Expert;
    if (o.seeds == 1) {
        std::printf("%s, skill %.2f, seed %d\n", expert ? "expert" : "newcomer", o.skill, first);
    } else {
        std::printf("%s, skill %.2f, %d seeds (%d to %d)\n", expert ? "expert" : "newcomer", o.skill, o.seeds, first,
                    first + o.seeds - 1);
    }
    std::printf("%-22s %6s %8s %10s\n", "template", "wins", "mean s", "knock-outs");
    bool neverWon = false;
    for (size_t i = 0; i < selected.size(); ++i) {
        int wins = 0, kos = 0;
        double seconds = 0;
        for (int s = 0; s < o.seeds; ++s) {
            const Outcome& r = results[i * size_t(o.seeds) + size_t(s)];
            wins += r.won ? 1 : 0;
            kos += r.knockedOut;
            seconds += r.seconds;
        }
        if (wins == 0) neverWon = true;
        const std::string w = std::to_string(wins) + "/" + std::to_string(o.seeds);
        std::printf("%-22s %6s %8.1f %10.1f\n", selected[i].level.c_str(), w.c_str(), seconds / o.seeds,
                    double(kos) / o.seeds);
    }
    std::fflush(stdout);
    // Only the expert at its best vouches that every level can be won.
    if (neverWon && o.skill >= 1 && expert) {
        std::fprintf(stderr, "springfist: a level was never won by the expert at skill 1\n");
        return 1;
    }
    return 0;
}

}  // namespace app
