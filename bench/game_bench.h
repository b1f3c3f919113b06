#pragma once
// The real game booted headless for the benchmarks: the shipped scene, a level chosen by its
// template name, the automatic player, and the timing helpers the game benchmarks share.

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/scene/world.h"

namespace engine {
struct Template;
}

namespace bench {

/// This thread's CPU time in seconds: time spent waiting for a core on a busy machine does not
/// count.
inline double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
/// Seconds on a monotonic wall clock.
inline double WallSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
/// The `p` quantile (0 to 1) of `v`; 0 when empty.
inline double Quantile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

/// Times every physics step of a world (the physics system's OnFixedStep: syncing, Bullet,
/// contacts and their callbacks), in thread CPU time.
class PhysicsClock {
public:
    explicit PhysicsClock(engine::World& world);
    /// CPU seconds spent in physics steps so far.
    double Seconds() const;

    struct Probes;

private:
    std::shared_ptr<Probes> probes_;
};

/// The shipped game, headless, booted on the main screen. Levels are played by replacing the
/// first start level (the one a fresh progress record plays) and resetting the game.
class BootedGame {
public:
    /// Boots content/scene.json with in-memory progress. `ok()` tells whether it loaded.
    /// `options` are headless unless given; `beforeLoad` runs before the scene loads (a window
    /// attaches there) and may fail the boot.
    explicit BootedGame(engine::WorldOptions options = Headless(), std::function<bool(engine::World&)> beforeLoad = {});
    static engine::WorldOptions Headless() {
        engine::WorldOptions o;  // headless, in-memory progress
        o.analytics = false;
        return o;
    }
    bool ok() const { return ok_; }
    engine::World& World() { return *world_; }

    /// Template names of the shipped levels (start levels, then the others).
    std::vector<std::string> LevelNames();
    /// Makes `name` the level to play and resets the game onto a fresh copy of it (idle, main
    /// screen). False when the template does not load.
    bool PlayLevel(const std::string& name);
    /// The same with a template made by the benchmark.
    bool PlayLevelTemplate(std::shared_ptr<const engine::Template> level, const std::string& name = "bench");
    /// Whether the level copy on the screen is still the one PlayLevel chose (a win moves the
    /// game on to the next level number).
    bool OnChosenLevel();
    /// Bodies plus colliders in physics and objects in the scene right now: how heavy the level
    /// on the screen is.
    int Weight();
    /// Runs one headless frame: the automatic player looks, then the world runs.
    void Frame() {
        PlayerLooks();
        WorldFrame();
    }
    /// The automatic player looks at the game and schedules its input (it stands for the
    /// person: the benchmarks neither time nor count it as the game's work).
    void PlayerLooks();
    /// The world's frame of the fixed headless length.
    void WorldFrame();
    /// Whether the game is in play (between the start tap and the level's end).
    bool InPlay();
    /// Seconds of game time since play began (0 outside play).
    double PlaySeconds() const { return playSeconds_; }

    app::AutoPlayer autoplay{nullptr, 1, 1.0};  // fixed seed, best skill

private:
    std::unique_ptr<engine::World> world_;
    bool ok_ = false;
    double playSeconds_ = 0;
    std::string chosenRoot_;  // root name of the chosen level's template
};

/// The shipped levels' names sorted heaviest first (by Weight once loaded).
std::vector<std::string> HeaviestLevels(BootedGame& game);

}  // namespace bench
