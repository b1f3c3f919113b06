// The whole game, headless: level frames played by the automatic player, steady allocations,
// thirty animated characters, boot and level load.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/game_access.h"
#include "engine/anim/animator.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/assets/assets.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "flow/game.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/reset_state.h"
#include "game_bench.h"

extern char** environ;

namespace bench {

// The frames of `seconds` of game time on level `name`, played by the automatic player from the
// main screen; after a win or a loss it plays the same level again.
struct LevelRun {
    std::vector<double> playFrames;  // CPU seconds of each frame in play
    double frameSeconds = 0;         // all frames
    double physicsSeconds = 0;
    double maxFrame = 0;
    int frames = 0;
    // In play, from the level's second second on, in frames that create or destroy no object
    // and add no collider to physics or take none out (a knock-out, its effect, a bullet fired,
    // a wall's pieces: those frames count apart).
    long allocations = 0;
    int countedFrames = 0;
    int allocatingFrames = 0;  // of those, the frames that allocated
    long mostInAFrame = 0;
    long eventAllocations = 0;  // in the frames that created or destroyed objects
    int eventFrames = 0;
    int finished = 0;
};

LevelRun PlayFor(BootedGame& game, const std::string& name, double seconds, bool countAllocations) {
    LevelRun run;
    PhysicsClock clock(game.World());
    game.PlayLevel(name);
    const double end = game.World().GetTime().unscaledTime + seconds;
    const int finishedBefore = game.autoplay.LevelsFinished();
    // SPRINGFIST_BENCH_TRACE_ALLOCS=N traces the first N allocations of each counted frame.
    static const char* const traceVar = std::getenv("SPRINGFIST_BENCH_TRACE_ALLOCS");
    static const bool trace = traceVar != nullptr;
    static const int tracePerFrame = trace ? std::max(1, std::atoi(traceVar)) : 0;
    while (game.World().GetTime().unscaledTime < end) {
        if (!game.InPlay() && !game.OnChosenLevel()) game.PlayLevel(name);
        game.PlayerLooks();
        const bool counted = countAllocations && game.PlaySeconds() > 1.0;
        if (counted) {
            if (trace) TraceAllocations(tracePerFrame);
            StartCountingAllocations();
        }
        const auto& objects = game.World().GetScene().Objects();
        const size_t objects0 = objects.size();
        const uint64_t newest0 = objects.empty() ? 0 : objects.back()->CreationOrder();
        auto& physics = game.World().Get<engine::PhysicsWorld>();
        const int colliders0 = physics.ColliderCount(), bodies0 = physics.BodyCount();
        const double p0 = clock.Seconds();
        const double t0 = CpuSeconds();
        const bool inPlay = game.InPlay();
        game.WorldFrame();
        const double t = CpuSeconds() - t0;
        if (counted) {
            const long n = StopCountingAllocations();
            TraceAllocations(0);
            const bool event = objects.size() != objects0 || (objects.empty() ? 0 : objects.back()->CreationOrder()) != newest0 ||
                               physics.ColliderCount() != colliders0 || physics.BodyCount() != bodies0;
            // Marks the end of each traced frame, so that a trace can be split into steady frames
            // and the frames that create or destroy objects.
            if (trace && n > 0) std::fprintf(stderr, "==== %s frame: %ld allocations\n", event ? "event" : "steady", n);
            if (event) {
                run.eventAllocations += n;
                ++run.eventFrames;
            } else {
                run.allocations += n;
                if (n > 0) ++run.allocatingFrames;
                run.mostInAFrame = std::max(run.mostInAFrame, n);
                ++run.countedFrames;
            }
        }
        run.physicsSeconds += clock.Seconds() - p0;
        run.frameSeconds += t;
        run.maxFrame = std::max(run.maxFrame, t);
        ++run.frames;
        if (inPlay && game.InPlay()) run.playFrames.push_back(t);
    }
    run.finished = game.autoplay.LevelsFinished() - finishedBefore;
    return run;
}

std::vector<std::string>& HeaviestThree() {
    static std::vector<std::string> names;
    return names;
}

void BM_LevelFrame(benchmark::State& state, std::string name) {
    for (auto _ : state) {
        BootedGame game;
        if (!game.ok()) {
            state.SkipWithError("the game did not boot");
            return;
        }
        const LevelRun run = PlayFor(game, name, 40.0, false);
        state.counters["median_ms"] = Quantile(run.playFrames, 0.5) * 1e3;
        state.counters["p99_ms"] = Quantile(run.playFrames, 0.99) * 1e3;
        state.counters["max_ms"] = run.maxFrame * 1e3;
        state.counters["physics_share"] = run.frameSeconds > 0 ? run.physicsSeconds / run.frameSeconds : 0;
        state.counters["play_frames"] = double(run.playFrames.size());
        state.counters["levels_finished"] = run.finished;
        state.SetIterationTime(run.frameSeconds / std::max(1, run.frames));
    }
}

// Every shipped level in play, from its second second on: heap allocations per steady frame
// (one that creates and destroys no object), and apart from them, those of the other frames.
void BM_SteadyAllocations(benchmark::State& state) {
    for (auto _ : state) {
        BootedGame game;
        if (!game.ok()) {
            state.SkipWithError("the game did not boot");
            return;
        }
        long allocations = 0, most = 0, eventAllocations = 0;
        int frames = 0, allocating = 0, eventFrames = 0;
        for (const std::string& name : game.LevelNames()) {
            const LevelRun run = PlayFor(game, name, 12.0, true);
            allocations += run.allocations;
            frames += run.countedFrames;
            allocating += run.allocatingFrames;
            most = std::max(most, run.mostInAFrame);
            eventAllocations += run.eventAllocations;
            eventFrames += run.eventFrames;
        }
        state.counters["event_frames"] = eventFrames;
        state.counters["event_allocs_per_frame"] = eventFrames ? double(eventAllocations) / eventFrames : 0;
        state.counters["allocating_frames"] = allocating;
        state.counters["most_in_a_frame"] = double(most);
        state.counters["allocs_per_frame"] = frames ? double(allocations) / frames : 0;
        state.counters["allocations"] = double(allocations);
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_SteadyAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// Thirty copies of the character running in the booted game: their animators and arm IK, per
// frame (what the Update and LateUpdate of those components cost).
void BM_Animate(benchmark::State& state) {
    BootedGame game;
    if (!game.ok()) {
        state.SkipWithError("the game did not boot");
        return;
    }
    engine::World& world = game.World();
    auto character = world.GetAssets().Load("characters/player");
    if (!character) {
        state.SkipWithError(character.Error().c_str());
        return;
    }
    std::vector<engine::Animator*> animators;
    std::vector<engine::TwoBoneIK*> solvers;
    for (int i = 0; i < 30; ++i) {
        engine::SceneObject& copy = world.Instantiate(*character.Value(), {float(i % 6) * 2 - 5, 0, 100.0f + float(i / 6) * 3},
                                                      engine::QuatIdentity());
        std::vector<engine::Transform*> stack{&copy.GetTransform()};
        while (!stack.empty()) {
            engine::Transform* t = stack.back();
            stack.pop_back();
            for (auto* a : t->Object().GetComponents<engine::Animator>()) animators.push_back(a);
            for (auto* k : t->Object().GetComponents<engine::TwoBoneIK>()) solvers.push_back(k);
            for (engine::Transform* c : t->Children()) stack.push_back(c);
        }
    }
    world.Frame(world.GetTime().FixedFrameTime());
    for (auto* a : animators) {
        a->SetBool("isStart", true);
        a->SetBool("isRun", true);
    }
    std::vector<double> frames;
    engine::Time& time = world.GetTime();
    for (auto _ : state) {
        time.deltaTime = time.FixedFrameTime();
        time.time += time.deltaTime;
        const double t0 = CpuSeconds();
        for (auto* a : animators) a->Update();
        for (auto* k : solvers) k->LateUpdate();
        frames.push_back(CpuSeconds() - t0);
    }
    state.counters["median_ms"] = Quantile(frames, 0.5) * 1e3;
    state.counters["p99_ms"] = Quantile(frames, 0.99) * 1e3;
    state.counters["animators"] = double(animators.size());
    state.counters["solvers"] = double(solvers.size());
}
BENCHMARK(BM_Animate)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Process start to the main screen, headless: this executable started again in its boot mode
// (see BootChild), which reports the time from the parent's spawn to the main screen.
double SpawnChild(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.push_back(*e);
    for (const auto& e : env) envStrings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t at = out.rfind("elapsed_ms=");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 11);
}

std::string& SelfPath() {
    static std::string path;
    return path;
}

void BM_Boot(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        char t0[64];
        std::snprintf(t0, sizeof t0, "%.9f", WallSeconds());
        const double ms = SpawnChild({SelfPath(), "--child=boot", t0}, {"SDL_AUDIODRIVER=dummy"});
        if (ms < 0) {
            state.SkipWithError("the boot child failed");
            return;
        }
        times.push_back(ms);
    }
    state.counters["median_ms"] = Quantile(times, 0.5);
    state.counters["max_ms"] = Quantile(times, 1.0);
}
BENCHMARK(BM_Boot)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_WindowedStart(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        char t0[64];
        std::snprintf(t0, sizeof t0, "%.9f", WallSeconds());
        const double ms = SpawnChild({SelfPath(), "--child=window", t0}, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        if (ms < 0) {
            state.SkipWithError("the windowed child failed (no offscreen video driver?)");
            return;
        }
        times.push_back(ms);
    }
    state.counters["median_ms"] = Quantile(times, 0.5);
    state.counters["max_ms"] = Quantile(times, 1.0);
}
BENCHMARK(BM_WindowedStart)->Iterations(7)->Unit(benchmark::kMillisecond);

// Destroying the level copy on the screen and loading a fresh one, with a fresh character (the
// game's reset, load and idle states), on the heaviest shipped level.
void BM_LevelLoad(benchmark::State& state, std::string name) {
    BootedGame game;
    if (!game.ok() || !game.PlayLevel(name)) {
        state.SkipWithError("the level did not load");
        return;
    }
    engine::World& world = game.World();
    auto& machine = *app::FindGame(world)->StateMachine;
    std::vector<double> times;
    for (auto _ : state) {
        const double t0 = WallSeconds();
        machine.Enter<Infrastructure::States::ResetState>();
        world.FlushDestructions();
        times.push_back(WallSeconds() - t0);
        state.PauseTiming();
        world.Frame(world.GetTime().FixedFrameTime());
        state.ResumeTiming();
    }
    state.counters["median_ms"] = Quantile(times, 0.5) * 1e3;
    state.counters["p99_ms"] = Quantile(times, 0.99) * 1e3;
}

void RegisterLevelBenchmarks(const std::vector<std::string>& heaviest) {
    for (size_t i = 0; i < heaviest.size() && i < 3; ++i) {
        benchmark::RegisterBenchmark(("BM_LevelFrame/" + heaviest[i]).c_str(), BM_LevelFrame, heaviest[i])
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    if (!heaviest.empty()) {
        benchmark::RegisterBenchmark(("BM_LevelLoad/" + heaviest[0]).c_str(), BM_LevelLoad, heaviest[0])
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
    }
}

// The boot child: from the parent's clock reading to the main screen.
int BootChild(double t0) {
    BootedGame game;
    const double elapsed = WallSeconds() - t0;
    if (!game.ok()) return 1;
    std::printf("elapsed_ms=%.3f\n", elapsed * 1e3);
    std::fflush(stdout);
    _exit(0);  // the figure is taken; the teardown is not part of it
}

}  // namespace bench
