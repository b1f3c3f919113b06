#include "app/runner.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/autoplay.h"
#include "app/check_levels.h"
#include "app/game_access.h"
#include "app/level_watch.h"
#include "app/run_record.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/preferences.h"
#include "engine/render/gl_renderer.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/platform.h"
#include "engine/scene/quit_notice.h"
#include "engine/scene/world.h"
#include "services/data/progress.h"

namespace app {

std::string DataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    // A replay or a level check never touches the player's own progress unless asked to.
    if (!options.replay.empty() || options.checkLevels) return "";
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/springfist";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/springfist";
    return ".springfist";
}

namespace {

// Loads the scene; when the content folder could not be found, the error also says where it was
// looked for and how to point the game at it.
bool LoadGameScene(engine::World& world, const Options& o) {
    engine::Assets& assets = world.GetAssets();
    if (world.LoadScene(o.scene)) return true;
    if (!assets.ContentFound()) std::fprintf(stderr, "springfist: %s\n", assets.ContentSearchNote().c_str());
    return false;
}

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

// One run of the game, whatever drives it: the automatic player, a recording, a replay, and the
// per-level lines. The loops below call Before and After around every frame.
class Session {
public:
    Session(const Options& o, engine::World& world) : o_(o), world_(world), autoplay_(nullptr, o.seed.value_or(1), o.skill, o.player) {}
    ~Session() {
        if (auto* input = world_.Find<engine::Input>()) input->SetEventObserver({});
    }

    // Loads the record to play back, if any. False (and a message) when it cannot be used.
    bool LoadReplay() {
        if (o_.replay.empty()) return true;
        replay_ = std::make_unique<RunRecord>();
        if (auto loaded = replay_->Load(o_.replay); !loaded) {
            std::fprintf(stderr, "springfist: %s\n", loaded.Error().c_str());
            return false;
        }
        return true;
    }
    const RunRecord* Replay() const { return replay_.get(); }

    // Before the scene loads: the seed, the stored progress a replay starts from, `--level`.
    void PrepareStore() {
        auto& prefs = world_.Get<engine::Preferences>();
        int seed = o_.seed.value_or(1);
        if (replay_) {
            seed = replay_->seed;
            prefs.SetInt("level", replay_->startLevel);
            prefs.SetInt("money", replay_->startMoney);
            prefs.Save();
            world_.Get<engine::Input>().SetScreenSize(replay_->width, replay_->height);
        } else if (o_.level) {
            prefs.SetInt("level", *o_.level);
            prefs.Save();
        }
        world_.GetRandom().InitState(seed);
        if (!o_.record.empty()) {
            record_ = std::make_unique<RunRecord>();
            record_->seed = seed;
            auto& time = world_.GetTime();
            world_.Get<engine::Input>().SetEventObserver(
                [this, &time](const engine::InputEvent& e) { record_->events.push_back({time.frameCount, e}); });
        }
    }

    // After the scene loaded: where the recorded run starts.
    void Started() {
        if (!record_) return;
        if (Infrastructure::Progress* p = CurrentProgress(world_)) {
            record_->startLevel = p->level();
            record_->startMoney = p->money();
        }
        const engine::Input& input = world_.Get<engine::Input>();
        record_->width = input.ScreenWidth();
        record_->height = input.ScreenHeight();
    }

    // The frame time of the next frame: the recorded one when replaying, else `live`.
    float FrameTime(float live) const {
        return replay_ ? replay_->FrameSeconds(world_.GetTime().frameCount) : live;
    }
    bool ReplayDone() const { return replay_ && world_.GetTime().frameCount >= replay_->frames; }

    void Before() {
        if (replay_) {
            engine::Input& input = world_.Get<engine::Input>();
            input.ClearScheduled();  // in the window, the replay's events replace the person's
            const int64_t frame = world_.GetTime().frameCount;
            while (nextEvent_ < replay_->events.size() && replay_->events[nextEvent_].frame <= frame) {
                if (replay_->events[nextEvent_].frame == frame) input.Push(replay_->events[nextEvent_].event);
                ++nextEvent_;
            }
        } else if (o_.autoplay) {
            autoplay_.BeforeFrame(world_);
        }
    }

    void After(float dt) {
        if (record_) record_->AddFrameTime(world_.GetTime().frameCount - 1, dt);
        watch_.AfterFrame(world_);
    }

    // Writes the record and checks a replay's end. Returns the exit code.
    int Finish() {
        int code = world_.ExitCode();  // non-zero: the game quit on broken content
        Infrastructure::Progress* p = CurrentProgress(world_);
        const int endLevel = p ? p->level() : 0, endMoney = p ? p->money() : 0;
        std::vector<std::string> lines;
        for (const LevelResult& r : watch_.Results()) lines.push_back(ResultLine(r));
        if (record_) {
            record_->frames = world_.GetTime().frameCount;
            record_->results = lines;
            record_->endLevel = endLevel;
            record_->endMoney = endMoney;
            if (auto saved = record_->Save(o_.record); !saved) {
                std::fprintf(stderr, "springfist: %s\n", saved.Error().c_str());
                code = 1;
            } else {
                std::printf("springfist: recorded %lld frames to %s\n", (long long)record_->frames, o_.record.c_str());
            }
        }
        if (replay_) {
            const bool same = world_.GetTime().frameCount == replay_->frames && lines == replay_->results &&
                              endLevel == replay_->endLevel && endMoney == replay_->endMoney;
            if (same) {
                std::printf("springfist: replay of %s ended as recorded (%lld frames, level %d, money %d)\n",
                            o_.replay.c_str(), (long long)replay_->frames, endLevel, endMoney);
            } else {
                std::printf("springfist: replay of %s did not end as recorded: %lld frames, %zu levels finished, "
                            "level %d, money %d; recorded %lld frames, %zu levels, level %d, money %d\n",
                            o_.replay.c_str(), (long long)world_.GetTime().frameCount, lines.size(), endLevel,
                            endMoney, (long long)replay_->frames, replay_->results.size(), replay_->endLevel,
                            replay_->endMoney);
                code = 1;
            }
        }
        return code;
    }

private:
    const Options& o_;
    engine::World& world_;
    AutoPlayer autoplay_;
    LevelWatch watch_;
    std::unique_ptr<RunRecord> record_;
    std::unique_ptr<RunRecord> replay_;
    size_t nextEvent_ = 0;
};

// A headless run asked to stop (SIGTERM, SIGINT) ends like a run that reached its end: the game is
// told it quits, and the world saves what it holds. The window gets these as its quit event.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

// Tells the game that the run is over before its results are read, so that what it stores on
// quitting (a win waiting for its screen) counts in them.
int EndSession(engine::World& world, Session& session) {
    world.Get<engine::QuitNotice>().Notify();
    return session.Finish();
}

int RunHeadless(const Options& o) {
    stopSignal = 0;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldTerm = {}, oldInt = {};
    sigaction(SIGTERM, &action, &oldTerm);
    sigaction(SIGINT, &action, &oldInt);
    struct Restore {
        struct sigaction term, intr;
        ~Restore() {
            sigaction(SIGTERM, &term, nullptr);
            sigaction(SIGINT, &intr, nullptr);
        }
    } restore{oldTerm, oldInt};
    engine::World world(MakeWorldOptions(o));
    Session session(o, world);
    if (!session.LoadReplay()) return 1;
    session.PrepareStore();
    if (!LoadGameScene(world, o)) return 1;
    session.Started();
    auto& time = world.GetTime();
    auto frame = [&] {
        session.Before();
        const float dt = session.FrameTime(time.FixedFrameTime());
        world.Frame(dt);
        session.After(dt);
    };
    auto going = [&] { return !world.QuitRequested() && !stopSignal; };
    if (session.Replay()) {
        while (!session.ReplayDone() && going()) frame();
    } else if (o.frames) {
        for (int i = 0; i < *o.frames && going(); ++i) frame();
    } else {
        // Whole frames until the game time reaches the request; the frame time may change as the
        // game sets its frame-rate target.
        const double end = *o.seconds;
        while (time.unscaledTime + 1e-9 < end && going()) frame();
    }
    const int code = EndSession(world, session);
    // Stopped by a signal: the conventional status of a process ended by it.
    return stopSignal ? 128 + int(stopSignal) : code;
}

}  // namespace

struct WindowedGame::Impl {
    Options o;
    std::unique_ptr<engine::Platform> platform;
    // The world goes before the platform: its renderer's GL objects need the context.
    std::unique_ptr<engine::World> world;
    std::unique_ptr<Session> session;
    engine::FramePacer pacer{0};
    bool over = false;
    int exitCode = 0;         // non-zero: the run failed in the window (a screenshot that failed)
    bool still = false;       // the screen shown needs no full frame rate
    const void* state = nullptr;  // the game flow's state at the last frame

    bool Screenshot() const { return !o.screenshot.empty(); }
    // Screenshots step fixed frame times (as headless), so that the picture shows the asked game
    // time however slowly the machine draws, and ignore focus. So does a replay, which steps the
    // recorded frame times.
    bool FixedSteps() const { return Screenshot() || session->Replay(); }
    bool Done() const { return over || world->QuitRequested() || session->ReplayDone(); }
};

WindowedGame::WindowedGame() : impl_(std::make_unique<Impl>()) {}
WindowedGame::~WindowedGame() = default;

std::unique_ptr<WindowedGame> WindowedGame::Open(const Options& options, int& exitCode, bool allowOffscreen) {
    std::unique_ptr<WindowedGame> game(new WindowedGame());
    Impl& g = *game->impl_;
    g.o = options;
    if (g.o.scene.empty()) g.o.scene = engine::Assets().ContentPath("scene.json");
    const Options& o = g.o;
    exitCode = 1;
    engine::PlatformOptions po;
    po.width = o.width;
    po.height = o.height;
    po.allowOffscreen = allowOffscreen || !o.screenshot.empty();
    auto opened = engine::Platform::Open(po);
    if (!opened) {
        std::fprintf(stderr,
                     "springfist: cannot open a window: %s. Run headless instead (springfist --headless "
                     "--seconds 10), or take a picture with SDL_VIDEODRIVER=offscreen springfist --screenshot "
                     "shot.png --at 1\n",
                     opened.Error().c_str());
        return nullptr;
    }
    g.platform = std::move(opened.Value());
    engine::WorldOptions wo = MakeWorldOptions(o);
    const engine::Vector2 drawable = g.platform->DrawableSize();
    wo.windowWidth = int(drawable.x);
    wo.windowHeight = int(drawable.y);
    g.world = std::make_unique<engine::World>(wo);
    if (auto attached = g.platform->Attach(*g.world); !attached) {
        std::fprintf(stderr, "springfist: cannot draw in the window: %s\n", attached.Error().c_str());
        return nullptr;
    }
    g.session = std::make_unique<Session>(o, *g.world);
    if (!g.session->LoadReplay()) return nullptr;
    g.session->PrepareStore();
    if (!LoadGameScene(*g.world, o)) return nullptr;
    g.session->Started();
    engine::Log::Info("Window {}x{}, {}, {}, {}", wo.windowWidth, wo.windowHeight, engine::GlDescription(),
                      g.platform->Samples() > 0 ? fmt::format("{}x multisampling", g.platform->Samples())
                                                : std::string("no multisampling"),
                      g.platform->VsyncRate() > 0 ? fmt::format("vsync at {} Hz", g.platform->VsyncRate())
                                                  : std::string("no vsync"));
    g.pacer = engine::FramePacer(engine::Platform::Now(), g.platform->VsyncRate());
    exitCode = 0;
    return game;
}

bool WindowedGame::Frame() {
    Impl& g = *impl_;
    if (g.Done()) return false;
    engine::World& world = *g.world;
    const bool events = g.platform->PumpEvents(world);
    if (world.QuitRequested()) return false;
    const double now = engine::Platform::Now();
    // While the window is hidden nothing is drawn and no time passes. Out of focus the frames go
    // on (a level in play pauses itself, and a screen nobody touches drops to the idle rate).
    const std::optional<float> frame = g.pacer.BeginFrame(now, g.FixedSteps() || g.platform->Visible());
    if (!frame) return true;
    auto& time = world.GetTime();
    g.session->Before();
    const float dt = g.session->FrameTime(g.Screenshot() ? time.FixedFrameTime() : *frame);
    g.platform->BeginFrame(dt);
    world.Frame(dt);
    g.session->After(dt);
    g.platform->EndFrame();
    if (g.Screenshot() && time.unscaledTime + 1e-9 >= g.o.screenshotAt) {
        if (auto saved = g.platform->SaveScreenshot(g.o.screenshot); !saved) {
            std::fprintf(stderr, "springfist: screenshot failed: %s\n", saved.Error().c_str());
            g.exitCode = 1;
        } else {
            std::printf("springfist: wrote %s at %.2f s\n", g.o.screenshot.c_str(), time.unscaledTime);
        }
        g.over = true;
        return false;
    }
    g.platform->Present();
    // A person's input, a finger held (also the automatic player's) or another screen keeps the
    // full frame rate for a while; a menu nobody touches drops to the idle rate.
    const void* state = CurrentState(world);
    if (events || !world.Get<engine::Input>().AllFingers().empty() || state != g.state) g.pacer.Wake(now);
    g.state = state;
    g.still = !Playing(world);
    return !g.Done();
}

double WindowedGame::NextFrameDue() const {
    const Impl& g = *impl_;
    if (g.Screenshot()) return 0;  // as fast as the machine draws
    return g.pacer.FrameDeadline(g.world->GetTime().targetFrameRate, g.still);
}

bool WindowedGame::Idle() const { return impl_->pacer.Idle(impl_->still); }

void WindowedGame::WaitForNextFrame() {
    Impl& g = *impl_;
    if (!g.FixedSteps() && !g.platform->Visible()) {
        g.platform->WaitForEvent(100);  // nothing to draw until the window is back
        return;
    }
    const double due = NextFrameDue();
    if (Idle()) {
        // The idle beat is slow: a person's first touch must not wait for it. Any window event
        // ends the wait, and the frame it starts brings the full rate back.
        const double left = due - engine::Platform::Now();
        if (left > 0.001) g.platform->WaitForEvent(int(left * 1000.0));
        return;
    }
    engine::Platform::SleepUntil(due);
}

int WindowedGame::Finish() {
    Impl& g = *impl_;
    const int code = EndSession(*g.world, *g.session);
    return g.exitCode != 0 ? g.exitCode : code;
}

engine::World& WindowedGame::World() { return *impl_->world; }

namespace {

#ifndef __EMSCRIPTEN__
// The desktop's loop: one frame, then a sleep until the next is due.
int RunWindowed(const Options& o) {
    int code = 0;
    std::unique_ptr<WindowedGame> game = WindowedGame::Open(o, code);
    if (!game) return code;
    while (game->Frame()) game->WaitForNextFrame();
    return game->Finish();
}
#endif

#ifdef __EMSCRIPTEN__
// The browser's loop: the page runs one frame on each of its animation frames and gets control
// back in between. The game lives as long as the page: its saves are kept as they happen.
int RunInBrowser(const Options& o) {
    int code = 0;
    std::unique_ptr<WindowedGame> game = WindowedGame::Open(o, code);
    if (!game) return code;
    // The browser's console is where a developer looks: it says where the saved progress starts.
    if (Infrastructure::Progress* p = CurrentProgress(game->World())) {
        std::printf("springfist: starting at level %d with money %d\n", p->level(), p->money());
    }
    engine::Platform::RunInAnimationFrames([g = std::shared_ptr<WindowedGame>(std::move(game))] {
        if (g->Frame()) return true;
        g->Finish();
        return false;
    });
    return 0;
}
#endif

}  // namespace

int Run(const Options& options) {
    // Without --scene the game plays the scene of its content folder, wherever it was started.
    Options o = options;
    if (o.scene.empty()) o.scene = engine::Assets().ContentPath("scene.json");
    if (o.checkLevels) return CheckLevels(o);
    if (o.headless) return RunHeadless(o);
#ifdef __EMSCRIPTEN__
    return RunInBrowser(o);
#else
    return RunWindowed(o);
#endif
}

}  // namespace app
