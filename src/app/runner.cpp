#include "app/runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/world.h"

namespace app {

std::string DataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/springfist";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/springfist";
    return ".springfist";
}

namespace {

engine::WorldOptions MakeWorldOptions(const Options& o) {
    engine::WorldOptions w;
    w.headless = o.headless;
    w.dataDir = DataDir(o);
    w.mute = o.mute || o.headless;
    w.analytics = !o.noAnalytics;
    w.windowWidth = o.width;
    w.windowHeight = o.height;
    return w;
}

int RunHeadless(const Options& o) {
    engine::World world(MakeWorldOptions(o));
    world.Get<engine::Preferences>();  // open (or repair) the store before anything reads it
    if (!world.LoadScene(o.scene)) return 1;
    auto& time = world.GetTime();
    if (o.frames) {
        for (int i = 0; i < *o.frames && !world.QuitRequested(); ++i) world.Frame(time.FixedFrameTime());
    } else {
        // Whole frames until the game time reaches the request; the frame time may change as the
        // game sets its frame-rate target.
        const double end = *o.seconds;
        while (time.unscaledTime + 1e-9 < end && !world.QuitRequested()) world.Frame(time.FixedFrameTime());
    }
    return 0;
}

}  // namespace

int Run(const Options& o) {
    if (o.headless) return RunHeadless(o);
    std::fprintf(stderr,
                 "springfist: this build has no window yet; run headless instead, e.g. "
                 "./build/springfist --headless --seconds 10\n");
    return 1;
}

}  // namespace app
