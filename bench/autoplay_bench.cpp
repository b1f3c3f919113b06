// The headless game as the level check and the soak run play it: the expert automatic player on
// the busiest level, frame after frame, replaying the level when it ends. It reports game seconds
// played per CPU second of this thread (`x_real_time`; pin it to one core) and the share of that
// time the automatic player's own look at the game takes (`autoplay_share`), with the physics
// steps' share beside it. With SPRINGFIST_BENCH_HASHES=1 it prints the physics state's hash
// once every game second (to stderr), so that two builds can be checked to play alike.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "game_bench.h"

namespace bench {

namespace {

// Game seconds each run plays.
constexpr double kPlaySeconds = 90;

void BM_AutoplayThroughput(benchmark::State& state, std::string name) {
    for (auto _ : state) {
        BootedGame game;
        if (!game.ok()) {
            state.SkipWithError("the game did not boot");
            return;
        }
        PhysicsClock physics(game.World());
        engine::Time& time = game.World().GetTime();
        double looking = 0, total = 0;
        const double p0 = physics.Seconds();
        const int finished0 = game.autoplay.LevelsFinished();
        const double start = time.unscaledTime;
        const char* hashes = std::getenv("SPRINGFIST_BENCH_HASHES");
        const bool printHashes = hashes && *hashes && *hashes != '0';
        double nextHash = 1;
        double t = CpuSeconds();
        if (!game.PlayLevel(name)) {
            state.SkipWithError(("level " + name + " does not load").c_str());
            return;
        }
        while (time.unscaledTime - start < kPlaySeconds) {
            // After a win the game moves on to the next level number: back to this one.
            if (!game.InPlay() && !game.OnChosenLevel()) game.PlayLevel(name);
            // The look is timed on the wall clock: reading this thread's CPU clock is a system
            // call (0.4 us here), and two a frame would be a percent of what is measured. On a
            // pinned, quiet core the two clocks agree.
            const double t0 = WallSeconds();
            game.PlayerLooks();
            const double t1 = WallSeconds();
            game.WorldFrame();
            looking += t1 - t0;
            if (printHashes && time.unscaledTime - start >= nextHash) {
                // Hashing takes time of its own: such a run checks results, not speed.
                engine::PhysicsWorld* physics = game.World().Find<engine::PhysicsWorld>();
                std::fprintf(stderr, "t=%.0f hash=%016llx\n", nextHash,
                             physics ? static_cast<unsigned long long>(physics->StateHash()) : 0ull);
                nextHash += 1;
            }
        }
        total = CpuSeconds() - t;
        const double played = time.unscaledTime - start;
        state.counters["x_real_time"] = total > 0 ? played / total : 0;
        state.counters["autoplay_share"] = total > 0 ? looking / total : 0;
        state.counters["physics_share"] = total > 0 ? (physics.Seconds() - p0) / total : 0;
        state.counters["frame_us"] = total / std::max(1.0, played / double(time.FixedFrameTime())) * 1e6;
        state.counters["levels_finished"] = game.autoplay.LevelsFinished() - finished0;
        state.SetIterationTime(total);
        state.SetLabel(name);
    }
}

}  // namespace

void RegisterAutoplayBenchmarks(const std::vector<std::string>& heaviest) {
    if (heaviest.empty()) return;
    benchmark::RegisterBenchmark("BM_AutoplayThroughput", BM_AutoplayThroughput, heaviest[0])
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
