// The game in a window under SDL's offscreen driver (Mesa's software GL): start to the first
// presented frame, the CPU cost of submitting a frame of the heaviest level, and resident memory.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene/world.h"
#include "game_bench.h"
#include "temp_dir.h"

extern char** environ;

namespace bench {

std::string& SelfPath();
std::string& GamePath();

namespace {

// Two systems around the renderer's drawing (order 100) in the render phase.
struct RenderProbes {
    double started = 0;
    double seconds = 0;
};
class RenderBefore : public engine::System {
public:
    RenderBefore(engine::World& w) : System(w) {}
    int Order() const override { return 99; }
    void OnRender() override { probes->started = CpuSeconds(); }
    RenderProbes* probes = nullptr;
};
class RenderAfter : public engine::System {
public:
    RenderAfter(engine::World& w) : System(w) {}
    int Order() const override { return 101; }
    void OnRender() override { probes->seconds = CpuSeconds() - probes->started; }
    RenderProbes* probes = nullptr;
};

engine::WorldOptions Windowed(engine::Platform& platform) {
    engine::WorldOptions o;
    o.headless = false;
    o.analytics = false;
    const engine::Vector2 size = platform.DrawableSize();
    o.windowWidth = int(size.x);
    o.windowHeight = int(size.y);
    return o;
}

std::unique_ptr<engine::Platform> OpenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::PlatformOptions po;
    po.allowOffscreen = true;
    auto opened = engine::Platform::Open(po);
    if (!opened) {
        std::fprintf(stderr, "springfist_bench: no window: %s\n", opened.Error().c_str());
        return nullptr;
    }
    return std::move(opened.Value());
}

// One frame as the windowed game runs it.
void WindowFrame(engine::Platform& platform, BootedGame& game) {
    platform.PumpEvents(game.World());
    const float dt = game.World().GetTime().FixedFrameTime();
    platform.BeginFrame(dt);
    game.Frame();
    platform.EndFrame();
}

int UiDrawCalls() {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return 0;
    int n = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) n += data->CmdLists[i]->CmdBuffer.Size;
    return n;
}

// CPU seconds of the whole process, every thread (the driver's and the rasteriser's included).
double ProcessCpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// Wall times of frames and the process's CPU time over them.
struct FrameTimes {
    std::vector<double> wall;
    double cpu = 0;

    template <class F>
    void Run(int warmUp, int frames, F&& frame) {
        for (int i = 0; i < warmUp; ++i) frame();
        wall.reserve(size_t(frames));
        const double cpu0 = ProcessCpuSeconds();
        for (int i = 0; i < frames; ++i) {
            const double t0 = WallSeconds();
            frame();
            wall.push_back(WallSeconds() - t0);
        }
        cpu = ProcessCpuSeconds() - cpu0;
    }
    double Median() const { return Quantile(wall, 0.5) * 1e3; }
    double P99() const { return Quantile(wall, 0.99) * 1e3; }
    double CpuPerFrame() const { return wall.empty() ? 0 : cpu / double(wall.size()) * 1e3; }
};

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

}  // namespace

std::vector<std::string>& HeaviestThree();

// CPU time to submit one frame of the heaviest level: the 3D view (the renderer's pass) and the
// UI and GUI (ImGui's), not the software rasteriser's work that the swap waits for.
void BM_RenderSubmit(benchmark::State& state) {
    auto platform = OpenWindow();
    if (!platform) {
        state.SkipWithError("no offscreen window");
        return;
    }
    BootedGame game(Windowed(*platform), [&](engine::World& w) { return bool(platform->Attach(w)); });
    if (!game.ok() || HeaviestThree().empty() || !game.PlayLevel(HeaviestThree()[0])) {
        state.SkipWithError("the game did not boot in the window");
        return;
    }
    RenderProbes probes;
    game.World().Get<RenderBefore>().probes = &probes;
    game.World().Get<RenderAfter>().probes = &probes;
    std::vector<double> submits;
    double draws = 0, uiDraws = 0, triangles = 0;
    int frames = 0;
    for (auto _ : state) {
        if (!game.InPlay() && !game.OnChosenLevel()) game.PlayLevel(HeaviestThree()[0]);
        platform->PumpEvents(game.World());
        const float dt = game.World().GetTime().FixedFrameTime();
        game.PlayerLooks();
        platform->BeginFrame(dt);
        const uint64_t d0 = engine::GlDrawCallCount(), t0Triangles = engine::GlTriangleCount();
        game.WorldFrame();
        const double t0 = CpuSeconds();
        platform->EndFrame();
        const double ui = CpuSeconds() - t0;
        submits.push_back(probes.seconds + ui);
        draws += double(engine::GlDrawCallCount() - d0);
        triangles += double(engine::GlTriangleCount() - t0Triangles);
        uiDraws += UiDrawCalls();
        ++frames;
        platform->Present();
    }
    state.counters["median_ms"] = Quantile(submits, 0.5) * 1e3;
    state.counters["p99_ms"] = Quantile(submits, 0.99) * 1e3;
    state.counters["draw_calls"] = frames ? draws / frames : 0;
    state.counters["ui_draw_calls"] = frames ? uiDraws / frames : 0;
    state.counters["triangles"] = frames ? triangles / frames : 0;
}

// The frame a player gets: the game in the window (offscreen, the driver's software rasteriser)
// with the automatic player on the heaviest level, unpaced, each frame from its input to its
// swap. The swap waits for the frame before it to be drawn (the game runs at most one frame
// ahead of the GL), so in the steady state a frame's wall time is what drawing it costs. CPU is
// the whole process's over all its threads. Beside it, the same window only clearing and
// swapping: the floor of this driver.
void BM_WindowedFrame(benchmark::State& state) {
    constexpr int kWarmUp = 120, kFrames = 600;
    auto platform = OpenWindow();
    if (!platform) {
        state.SkipWithError("no offscreen window");
        return;
    }
    FrameTimes bare;
    bare.Run(kWarmUp, kFrames, [&] {
        glClearColor(0.8f, 0.9f, 1.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        platform->Present();
    });
    BootedGame game(Windowed(*platform), [&](engine::World& w) { return bool(platform->Attach(w)); });
    if (!game.ok() || HeaviestThree().empty() || !game.PlayLevel(HeaviestThree()[0])) {
        state.SkipWithError("the game did not boot in the window");
        return;
    }
    FrameTimes frames;
    int inPlay = 0;
    for (auto _ : state) {
        frames.Run(kWarmUp, kFrames, [&] {
            if (!game.InPlay() && !game.OnChosenLevel()) game.PlayLevel(HeaviestThree()[0]);
            WindowFrame(*platform, game);
            platform->Present();
            inPlay += game.InPlay() ? 1 : 0;
        });
    }
    state.counters["median_ms"] = frames.Median();
    state.counters["p99_ms"] = frames.P99();
    state.counters["cpu_ms_per_frame"] = frames.CpuPerFrame();
    state.counters["bare_median_ms"] = bare.Median();
    state.counters["bare_p99_ms"] = bare.P99();
    state.counters["bare_cpu_ms_per_frame"] = bare.CpuPerFrame();
    // The share of the timed frames in play (the rest between levels), warm-up included.
    state.counters["in_play"] = double(inPlay) / double(kWarmUp + kFrames);
}

// Starts `args` with `env` added, its standard output discarded, and samples its resident memory
// until it exits: the most, and the reading one second in. False if it cannot start or fails.
bool SampleResident(std::vector<std::string> args, const std::vector<std::string>& env, double& peakMb, double& startMb) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e; ++e) envStrings.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    long peak = 0, atStart = 0;
    const double t0 = WallSeconds();
    int status = 0;
    for (;;) {
        const long kb = ResidentKb(pid);
        if (kb > peak) peak = kb;
        if (atStart == 0 && WallSeconds() - t0 > 1.0) atStart = kb;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        usleep(20000);
    }
    peakMb = double(peak) / 1024.0;
    startMb = double(atStart) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Resident memory of the windowed game (the real executable, offscreen) playing itself: at the
// main screen and the most over its run. Beside it, the same window and GL context with no game
// (see BareWindowChild): what any program drawing with this driver pays before its own share.
void BM_WindowedMemory(benchmark::State& state) {
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (auto _ : state) {
        TempDir dir;
        double peak = 0, atStart = 0, barePeak = 0, bareStart = 0;
        if (!SampleResident({GamePath(), "--autoplay", "--data-dir", dir.Path("data"), "--screenshot", dir.Path("shot.png"), "--at", "5"},
                            env, peak, atStart)) {
            state.SkipWithError("the windowed game failed");
            return;
        }
        if (!SampleResident({SelfPath(), "--child=bare-window"}, env, barePeak, bareStart)) {
            state.SkipWithError("the bare window failed");
            return;
        }
        state.counters["rss_mb"] = peak;
        state.counters["rss_start_mb"] = atStart;
        state.counters["bare_rss_mb"] = barePeak;
        state.counters["game_share_mb"] = peak - barePeak;
    }
}

void RegisterWindowBenchmarks() {
    benchmark::RegisterBenchmark("BM_RenderSubmit", BM_RenderSubmit)->Iterations(600)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_WindowedFrame", BM_WindowedFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WindowedMemory", BM_WindowedMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
}

// The windowed child: from the parent's clock reading to the first presented frame.
int WindowChild(double t0) {
    const bool phases = std::getenv("SPRINGFIST_BENCH_PHASES") != nullptr;
    auto phase = [&](const char* what) {
        if (phases) std::fprintf(stderr, "%-10s %8.1f ms\n", what, (WallSeconds() - t0) * 1e3);
    };
    phase("spawned");
    auto platform = OpenWindow();
    if (!platform) return 1;
    phase("window");
    BootedGame game(Windowed(*platform), [&](engine::World& w) {
        const bool ok = bool(platform->Attach(w));
        phase("attached");
        return ok;
    });
    if (!game.ok()) return 1;
    phase("scene");
    WindowFrame(*platform, game);
    phase("frame");
    platform->Present();
    phase("presented");
    std::printf("elapsed_ms=%.3f\n", (WallSeconds() - t0) * 1e3);
    std::fflush(stdout);
    _exit(0);  // the figure is taken; the teardown is not part of it
}

// The bare window: SDL's window and a GL context made as the game makes its own on this driver
// (OpenGL ES 3.0, 24-bit depth, no multisampling, the same threaded dispatch), drawing one
// coloured triangle a frame for three seconds, so that the driver's shader compiler has run once.
int BareWindowChild() {
    engine::PreferThreadedGlDispatch();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    const engine::PlatformOptions size;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                          SDL_WINDOW_OPENGL);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    const char* vs = "#version 300 es\nconst vec2 p[3] = vec2[3](vec2(-1, -1), vec2(3, -1), vec2(-1, 3));\n"
                     "void main() { gl_Position = vec4(p[gl_VertexID], 0, 1); }\n";
    const char* fs = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(0.3, 0.5, 0.9, 1); }\n";
    const GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair{GLenum(GL_VERTEX_SHADER), vs}, std::pair{GLenum(GL_FRAGMENT_SHADER), fs}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glUseProgram(program);
    const double t0 = WallSeconds();
    while (WallSeconds() - t0 < 3.0) {
        glClearColor(0.8f, 0.9f, 1.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    _exit(0);  // the figure is taken; the teardown is not part of it
}

}  // namespace bench
