#include "app/runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/autoplay.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/render/gl_renderer.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/platform.h"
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
    if (o.dataDir.empty() && w.dataDir == ".springfist") {
        // Progress would otherwise land wherever the game happened to be started, unannounced.
        std::error_code ec;
        const std::filesystem::path where = std::filesystem::absolute(w.dataDir, ec);
        engine::Log::Warning("Neither HOME nor XDG_DATA_HOME is set: progress is stored in {} (use --data-dir to choose)",
                             ec ? w.dataDir : where.string());
    }
    w.mute = o.mute || o.headless;
    w.analytics = !o.noAnalytics;
    w.windowWidth = o.width;
    w.windowHeight = o.height;
    return w;
}

// Opens (or repairs) the preference store before anything reads it; `--level` overrides the
// stored level number before the game loads its progress.
void PrepareStore(engine::World& world, const Options& o) {
    auto& prefs = world.Get<engine::Preferences>();
    if (o.level) {
        prefs.SetInt("level", *o.level);
        prefs.Save();
    }
}

int RunHeadless(const Options& o) {
    engine::World world(MakeWorldOptions(o));
    PrepareStore(world, o);
    if (!world.LoadScene(o.scene)) return 1;
    auto& time = world.GetTime();
    AutoPlayer autoplay;
    auto frame = [&] {
        if (o.autoplay) autoplay.BeforeFrame(world);
        world.Frame(time.FixedFrameTime());
    };
    if (o.frames) {
        for (int i = 0; i < *o.frames && !world.QuitRequested(); ++i) frame();
    } else {
        // Whole frames until the game time reaches the request; the frame time may change as the
        // game sets its frame-rate target.
        const double end = *o.seconds;
        while (time.unscaledTime + 1e-9 < end && !world.QuitRequested()) frame();
    }
    return 0;
}

// The window's loop: real frame times paced to the game's target frame rate.
int RunWindowed(const Options& o) {
    std::string error;
    engine::PlatformOptions po;
    po.width = o.width;
    po.height = o.height;
    po.allowOffscreen = !o.screenshot.empty();
    std::unique_ptr<engine::Platform> platform = engine::Platform::Open(po, error);
    if (!platform) {
        std::fprintf(stderr,
                     "springfist: cannot open a window: %s. Run headless instead (springfist --headless "
                     "--seconds 10), or take a picture with SDL_VIDEODRIVER=offscreen springfist --screenshot "
                     "shot.png --at 1\n",
                     error.c_str());
        return 1;
    }
    engine::WorldOptions wo = MakeWorldOptions(o);
    const engine::Vector2 drawable = platform->DrawableSize();
    wo.windowWidth = int(drawable.x);
    wo.windowHeight = int(drawable.y);
    // The world goes before the platform: its renderer's GL objects need the context.
    engine::World world(wo);
    if (!platform->Attach(world, error)) {
        std::fprintf(stderr, "springfist: cannot draw in the window: %s\n", error.c_str());
        return 1;
    }
    PrepareStore(world, o);
    if (!world.LoadScene(o.scene)) return 1;
    engine::Log::Info("Window {}x{}, {}", wo.windowWidth, wo.windowHeight, engine::GlDescription());

    AutoPlayer autoplay;
    const bool screenshot = !o.screenshot.empty();
    auto& time = world.GetTime();
    engine::FramePacer pacer(engine::Platform::Now());
    while (!world.QuitRequested()) {
        platform->PumpEvents(world);
        if (world.QuitRequested()) break;
        // A screenshot steps fixed frame times (as headless), so that the picture shows the
        // asked game time however slowly the machine draws, and ignores focus.
        const std::optional<float> frame = pacer.BeginFrame(engine::Platform::Now(), screenshot || platform->Focused());
        if (!frame) {
            platform->WaitForEvent(100);  // out of focus: no frames, no game time
            continue;
        }
        const float dt = screenshot ? time.FixedFrameTime() : *frame;
        platform->BeginFrame(dt);
        if (o.autoplay) autoplay.BeforeFrame(world);
        world.Frame(dt);
        platform->EndFrame();
        if (screenshot && time.unscaledTime + 1e-9 >= o.screenshotAt) {
            if (!platform->SaveScreenshot(o.screenshot, error)) {
                std::fprintf(stderr, "springfist: screenshot failed: %s\n", error.c_str());
                return 1;
            }
            std::printf("springfist: wrote %s at %.2f s\n", o.screenshot.c_str(), time.unscaledTime);
            break;
        }
        platform->Present();
        if (!screenshot) engine::Platform::SleepUntil(pacer.FrameDeadline(time.targetFrameRate));
    }
    return 0;
}

}  // namespace

int Run(const Options& o) {
    if (o.headless) return RunHeadless(o);
    return RunWindowed(o);
}

}  // namespace app
