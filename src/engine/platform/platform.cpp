#include "engine/platform/platform.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>
#include <stb/stb_image.h>

#include <stdlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <time.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "engine/ui/gui.h"
#include "engine/ui/imgui_layer.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Lets the game run at most one frame ahead of what the GL has finished. Without it a driver
// that queues work without blocking (Mesa's llvmpipe on an offscreen surface, whose swap does not
// wait for anything) collects the command bins of frame after frame while its threads fall
// behind, and the process grows by tens of megabytes.
struct FrameFences {
    PFNGLFENCESYNCPROC fenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync = nullptr;
    PFNGLDELETESYNCPROC deleteSync = nullptr;
    GLsync previous = nullptr;  // the end of the frame shown last

    void Load() {
#ifdef __EMSCRIPTEN__
        // The browser holds its own frames in flight, and WebGL waits on a fence only with no
        // timeout: nothing to do here.
        return;
#endif
        fenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
        clientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
        deleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
        if (!fenceSync || !clientWaitSync || !deleteSync) fenceSync = nullptr;
    }
    // After a swap: waits until the frame before it is done, then marks the end of this one.
    void AfterSwap() {
        if (!fenceSync) return;
        if (previous) {
            // A second at most: a driver that never signals must not freeze the game.
            clientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
            deleteSync(previous);
        }
        previous = fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    void Release() {
        if (previous) deleteSync(previous);
        previous = nullptr;
    }
};

}  // namespace

struct Platform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool glLibrary = false;  // holds a reference to the GL driver of its own
    bool glslEs = true;
    std::string renderer;    // GL_RENDERER of the context
    bool software = false;   // drawn by a software rasteriser
    int samples = 0;         // multisampling of the window
    FrameFences fences;
    std::unique_ptr<ImGuiLayer> imgui;
    std::map<SDL_FingerID, int> touches;  // SDL finger ids to our finger numbers (from 1)
    int nextTouch = 1;
    bool mouseDown = false;
    int vsyncRate = 0;  // see VsyncRate()
    bool shown = false;  // a frame has been presented
    bool trimmed = false;  // the start's freed memory has gone back to the system
};

namespace {

Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_AC_BACK: return Key::Back;
        default: return Key::None;
    }
}

// Tries one kind of context; on failure leaves nothing behind.
bool TryContext(const PlatformOptions& o, bool es, int samples, bool hidden, SDL_Window*& window,
                SDL_GLContext& context) {
    SDL_GL_ResetAttributes();
    if (es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

// The renderer string of the current context ("" when it cannot be read).
std::string CurrentRenderer() {
    using GetString = const GLubyte* (*)(GLenum);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* s = get ? get(GL_RENDERER) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

// The game's icon on the window (the title bar, the task bar). Without the file the window keeps
// the system's icon, with one warning.
void SetWindowIcon(SDL_Window* window, const std::string& path) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        Log::Warning("{}: cannot load the window's icon ({})", path, stbi_failure_reason());
        return;
    }
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(pixels);
}

}  // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "GDI Generic"}) {
        if (renderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

Result<std::unique_ptr<Platform>> Platform::Open(const PlatformOptions& o) {
    // Touches and the mouse arrive as separate streams: the mouse is finger 0, touches count
    // from 1, and neither is echoed as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Mesa reads this when the context is made; other drivers ignore it.
    PreferThreadedGlDispatch();
    // Mesa announces on stderr every driver option the environment sets (the threaded dispatch
    // above) and other notices of its own; a game's start says nothing of the kind. A MESA_DEBUG
    // the user set is kept.
    setenv("MESA_DEBUG", "silent", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return Result<std::unique_ptr<Platform>>::Fail(SDL_GetError());
    }
    // With no display SDL quietly falls back to drivers that show nothing; a game nobody can see
    // or close would run forever.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if ((name == "offscreen" && !o.allowOffscreen) || name == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return Result<std::unique_ptr<Platform>>::Fail("no display (SDL fell back to its " + name + " video driver, which shows nothing)");
    }
    std::unique_ptr<Platform> p(new Platform());
    p->impl_ = std::make_unique<Impl>();
    Impl& im = *p->impl_;
    // One reference of our own keeps the GL driver loaded while a probe window is replaced (SDL
    // unloads it with the last GL window otherwise, and loading it again is slow).
    im.glLibrary = SDL_GL_LoadLibrary(nullptr) == 0;
    // GLES 3.0 first (what phones have), desktop GL 3.3 core next: it runs the same shaders with
    // another version line. The first context has no multisampling and a hidden window. On a GPU
    // 4x multisampling costs next to nothing, so the window is made again with it. A software
    // rasteriser (Mesa's llvmpipe, where screenshots and tests run) would shade and store every
    // pixel four times, and its multisampled context alone takes tens of milliseconds to start:
    // there the first window stays.
    for (bool es : {true, false}) {
        if (!TryContext(o, es, 0, true, im.window, im.context)) continue;
        im.glslEs = es;
        im.renderer = CurrentRenderer();
        im.software = IsSoftwareRenderer(im.renderer);
        break;
    }
    if (!im.window) {
        return Result<std::unique_ptr<Platform>>::Fail(std::string("no OpenGL ES 3.0 or OpenGL 3.3 context: ") + SDL_GetError());  // the destructor lets go of the driver and the video subsystem
    }
#ifdef __EMSCRIPTEN__
    // In the browser the window is the page's canvas, which has one WebGL context: a second
    // window would take it from the first, so the first one stays, without multisampling.
#else
    if (!im.software) {
        SDL_Window* window = nullptr;
        SDL_GLContext context = nullptr;
        if (TryContext(o, im.glslEs, 4, false, window, context)) {
            SDL_GL_DeleteContext(im.context);
            SDL_DestroyWindow(im.window);
            im.window = window;
            im.context = context;
            im.samples = 4;
        }
    }
#endif
    SDL_ShowWindow(im.window);
    SDL_GL_MakeCurrent(im.window, im.context);
    // In the browser the page's animation frames pace the game, and the swap is the browser's.
#ifndef __EMSCRIPTEN__
    // The swap waits for the display where the driver offers it: no tearing, and the frame loop
    // sleeps in the driver rather than drawing frames nobody sees. Adaptive vsync (-1) first, which
    // shows a late frame at once instead of waiting a whole refresh for it.
    if (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(im.window);
        im.vsyncRate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? std::max(0, mode.refresh_rate) : 0;
        // Without a known rate the loop cannot plan around the swap's wait: it paces alone.
        if (im.vsyncRate == 0) SDL_GL_SetSwapInterval(0);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
#endif
    im.fences.Load();
    return p;
}

Platform::~Platform() {
    if (!impl_) return;
    impl_->imgui.reset();
    impl_->fences.Release();
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->glLibrary) SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vector2 Platform::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {float(std::max(1, w)), float(std::max(1, h))};
}

Result<void> Platform::Attach(World& world) {
    Impl& im = *impl_;
    // The fonts bake on another thread while the renderer compiles its shaders.
    std::optional<ImGuiFontBake> fonts;
    if (!im.imgui) fonts.emplace(world.GetAssets().ContentPath("fonts/DejaVuSans-Bold.ttf"));
    auto renderer = CreateGlRenderer(im.glslEs);
    if (!renderer) return Result<void>::Fail(renderer.Error());
    if (!im.imgui) {
        auto imgui = ImGuiLayer::Create(*fonts);
        if (!imgui) return Result<void>::Fail(imgui.Error());
        im.imgui = std::move(imgui.Value());
    }
    SetWindowIcon(im.window, world.GetAssets().ContentPath("icon.png"));
    world.Get<RenderSystem>().SetBackend(std::move(renderer.Value()));
    world.Get<UiSystem>().SetPainter(im.imgui->MakeUiPainter(world.GetAssets().ContentDir()));
    world.Get<Gui>().SetPainter(im.imgui->MakeGuiPainter());
    const Vector2 size = DrawableSize();
    world.Get<Input>().SetScreenSize(int(size.x), int(size.y));
    world.SetGuiPass(true);
    return {};
}

bool Platform::PumpEvents(World& world) {
    Impl& im = *impl_;
    Input& input = world.Get<Input>();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(im.window, &ww, &wh);
    const Vector2 drawable = DrawableSize();
    // Mouse coordinates are window points from the top-left; the game wants drawable pixels
    // from the bottom-left.
    auto fromWindow = [&](int x, int y) {
        return Vector2(float(x) * drawable.x / float(std::max(1, ww)),
                       (float(wh) - float(y)) * drawable.y / float(std::max(1, wh)));
    };
    auto fromTouch = [&](float x, float y) { return Vector2(x * drawable.x, (1.0f - y) * drawable.y); };
    using T = InputEvent::Type;
    SDL_Event e;
    bool any = false;
    while (SDL_PollEvent(&e)) {
        any = true;
        switch (e.type) {
            case SDL_QUIT: world.RequestQuit(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused_ = false;
                        input.Push({T::FocusLost, 0, {0, 0}, Key::None});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused_ = true;
                        input.Push({T::FocusGained, 0, {0, 0}, Key::None});
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: visible_ = false; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED: visible_ = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: {
                        const Vector2 s = DrawableSize();
                        input.Push({T::Resize, 0, s, Key::None});
                        break;
                    }
                    case SDL_WINDOWEVENT_CLOSE: world.RequestQuit(); break;
                    default: break;
                }
                break;
            // A phone going to its home screen: the game sees the focus go, and draws nothing
            // until it is back.
            case SDL_APP_WILLENTERBACKGROUND:
                if (focused_) input.Push({T::FocusLost, 0, {0, 0}, Key::None});
                focused_ = false;
                visible_ = false;
                break;
            case SDL_APP_DIDENTERFOREGROUND: visible_ = true; break;
            case SDL_KEYDOWN: {
                if (e.key.repeat) break;
                const Key key = MapKey(e.key.keysym.sym);
                // A game that handles Escape and Back itself pauses or quits on them. A page is
                // closed by the browser.
#ifndef __EMSCRIPTEN__
                if ((key == Key::Escape || key == Key::Back) && !input.BackKeysClaimed()) world.RequestQuit();
#endif
                input.Push({T::KeyDown, 0, {0, 0}, key});
                break;
            }
            case SDL_KEYUP: input.Push({T::KeyUp, 0, {0, 0}, MapKey(e.key.keysym.sym)}); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                im.mouseDown = true;
                input.Push({T::PointerDown, 0, fromWindow(e.button.x, e.button.y), Key::None});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                im.mouseDown = false;
                input.Push({T::PointerUp, 0, fromWindow(e.button.x, e.button.y), Key::None});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.Push({im.mouseDown ? T::PointerMove : T::Hover, 0, fromWindow(e.motion.x, e.motion.y), Key::None});
                break;
            case SDL_FINGERDOWN: {
                const int id = im.nextTouch++;
                im.touches[e.tfinger.fingerId] = id;
                input.Push({T::PointerDown, id, fromTouch(e.tfinger.x, e.tfinger.y), Key::None});
                break;
            }
            case SDL_FINGERMOTION:
                if (auto it = im.touches.find(e.tfinger.fingerId); it != im.touches.end()) {
                    input.Push({T::PointerMove, it->second, fromTouch(e.tfinger.x, e.tfinger.y), Key::None});
                }
                break;
            case SDL_FINGERUP:
                if (auto it = im.touches.find(e.tfinger.fingerId); it != im.touches.end()) {
                    input.Push({T::PointerUp, it->second, fromTouch(e.tfinger.x, e.tfinger.y), Key::None});
                    im.touches.erase(it);
                    if (im.touches.empty()) im.nextTouch = 1;
                }
                break;
            default: break;
        }
    }
    // A release outside the window never arrives as an event; the button state still tells.
    if (im.mouseDown && !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT))) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        im.mouseDown = false;
        input.Push({T::PointerUp, 0, fromWindow(x, y), Key::None});
        any = true;
    }
    return any;
}

void Platform::WaitForEvent(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

void Platform::BeginFrame(float dt) { impl_->imgui->NewFrame(DrawableSize(), dt); }

void Platform::EndFrame() { impl_->imgui->Render(); }

Result<void> Platform::SaveScreenshot(const std::string& path) {
    const Vector2 s = DrawableSize();
    return SaveFramebufferPng(path, int(s.x), int(s.y));
}

void Platform::Present() {
    SDL_GL_SwapWindow(impl_->window);
    impl_->fences.AfterSwap();
#ifdef __EMSCRIPTEN__
    // The page hides its loading line and notes the time.
    if (!impl_->shown) EM_ASM({ if (Module.springfistFirstFrame) Module.springfistFirstFrame(); });
#endif
#if defined(__GLIBC__)
    // Starting (the fonts' bake, the shaders' compiles) leaves freed memory in the allocator's
    // arenas that nothing reuses: after the first frame is shown it goes back to the system.
    if (impl_->shown && !impl_->trimmed) {
        malloc_trim(0);
        impl_->trimmed = true;
    }
#endif
    impl_->shown = true;
}

int Platform::Samples() const { return impl_->samples; }

const std::string& Platform::Renderer() const { return impl_->renderer; }

#ifdef __EMSCRIPTEN__
void Platform::RunInAnimationFrames(std::function<bool()> frame) {
    // The loop owns the function until it ends; the page lives on after that.
    auto* f = new std::function<bool()>(std::move(frame));
    emscripten_set_main_loop_arg(
        [](void* p) {
            auto* run = static_cast<std::function<bool()>*>(p);
            if ((*run)()) return;
            emscripten_cancel_main_loop();
            delete run;
        },
        f, 0, 0);
}
#endif

double Platform::Now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

int Platform::VsyncRate() const { return impl_->vsyncRate; }

void Platform::SleepUntil(double deadline) {
    // nanosleep wakes within a few tens of microseconds of the time asked on Linux, close enough
    // for frames of 8 ms; the loop covers an early wake-up by a signal.
    for (;;) {
        const double left = deadline - Now();
        if (left <= 0) return;
        timespec ts;
        ts.tv_sec = time_t(left);
        ts.tv_nsec = long((left - double(ts.tv_sec)) * 1e9);
        nanosleep(&ts, nullptr);
    }
}

}  // namespace engine
