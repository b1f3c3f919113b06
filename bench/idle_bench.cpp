// The windowed game as the desktop's loop runs it (offscreen, Mesa's software GL): the share of
// the machine its main screen takes when nobody touches it, and the frame rate of play.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <memory>

#include "app/game_access.h"
#include "app/runner.h"
#include "game_bench.h"
#include "temp_dir.h"

namespace bench {
namespace {

// CPU time of every thread of the process (the GL driver's own threads too), in seconds.
double ProcessCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::unique_ptr<app::WindowedGame> OpenGame(const TempDir& dir, bool autoplay) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    app::Options o;
    o.dataDir = dir.Path("data");
    o.noAnalytics = true;
    o.autoplay = autoplay;
    int code = 0;
    return app::WindowedGame::Open(o, code, true);
}

// Runs the desktop's loop (a frame, then the sleep until the next is due) until `stop` says so or
// `seconds` of wall time pass. False when the game ended first.
template <class Stop>
bool Loop(app::WindowedGame& game, double seconds, Stop stop) {
    const double end = WallSeconds() + seconds;
    while (WallSeconds() < end) {
        if (stop()) return true;
        if (!game.Frame()) return false;
        game.WaitForNextFrame();
    }
    return true;
}

}  // namespace

// The main screen left alone: `cores` is the process's CPU time (all its threads) over the wall
// time, once the loop has dropped to its idle frame rate.
void BM_IdleCpu(benchmark::State& state) {
    TempDir dir;
    auto game = OpenGame(dir, false);
    if (!game) {
        state.SkipWithError("no offscreen window");
        return;
    }
    if (!Loop(*game, 10, [&] { return game->Idle(); }) || !game->Idle()) {
        state.SkipWithError("the main screen never went idle");
        return;
    }
    double cores = 0, fps = 0;
    for (auto _ : state) {
        int frames = 0;
        const double wall0 = WallSeconds(), cpu0 = ProcessCpuSeconds();
        Loop(*game, 5, [&] {
            ++frames;
            return false;
        });
        const double wall = WallSeconds() - wall0;
        cores = (ProcessCpuSeconds() - cpu0) / wall;
        fps = double(frames) / wall;
    }
    state.counters["cores"] = cores;
    state.counters["fps"] = fps;
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// The automatic player playing in the window: frames per second while a level is played, and
// the cores it takes meanwhile.
void BM_PlayFrameRate(benchmark::State& state) {
    TempDir dir;
    auto game = OpenGame(dir, true);
    if (!game) {
        state.SkipWithError("no offscreen window");
        return;
    }
    if (!Loop(*game, 10, [&] { return app::Playing(game->World()); }) || !app::Playing(game->World())) {
        state.SkipWithError("the automatic player never started a level");
        return;
    }
    double fps = 0, cores = 0;
    for (auto _ : state) {
        int frames = 0;
        double played = 0, cpu = 0, last = 0, lastCpu = 0;
        // Only the frames of play count: the completion screens between levels are left out.
        Loop(*game, 6, [&] {
            const double now = WallSeconds(), nowCpu = ProcessCpuSeconds();
            if (app::Playing(game->World()) && last > 0) {
                ++frames;
                played += now - last;
                cpu += nowCpu - lastCpu;
            }
            last = now;
            lastCpu = nowCpu;
            return false;
        });
        fps = played > 0 ? double(frames) / played : 0;
        cores = played > 0 ? cpu / played : 0;
    }
    state.counters["fps"] = fps;
    state.counters["cores"] = cores;
}
BENCHMARK(BM_PlayFrameRate)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace bench
