#pragma once
// The window: an SDL window with a GL ES 3.0 (or GL 3.3 core) context, Dear ImGui on top, and
// the events that reach the world's input. One per process.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/result.h"

namespace engine {

class World;
class ImGuiLayer;

struct PlatformOptions {
    std::string title = "Springfist";
    int width = 540;   // window size in pixels
    int height = 960;
    bool resizable = true;
    /// Accept SDL's offscreen (invisible) video driver: for screenshots and render tests. Without
    /// it, landing on that driver means there is no display, and opening fails.
    bool allowOffscreen = false;
};

/// Whether a GL_RENDERER string names a software rasteriser (Mesa's llvmpipe or softpipe,
/// SwiftShader, ...) rather than a GPU.
bool IsSoftwareRenderer(std::string_view renderer);

class Platform {
public:
    /// Opens the window and its GL context. Fails with a one-line reason when there is no
    /// display, no usable video driver or no suitable GL.
    static Result<std::unique_ptr<Platform>> Open(const PlatformOptions& options);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    /// Gives `world` the GL renderer, the UI and GUI painters (fonts from its content folder),
    /// the window's size and the GUI pass. The world must be destroyed before this platform.
    Result<void> Attach(World& world);

    /// Moves the window's events into the world's input (the focus going and coming back too).
    /// Closing the window asks the world to quit, and so do Escape and Back unless the game
    /// claimed them (Input::ClaimBackKeys); resizes update the screen size. True when any event came
    /// (a person did something, or the window changed).
    bool PumpEvents(World& world);
    /// False while the window has lost the keyboard focus.
    bool Focused() const { return focused_; }
    /// False while the window is minimised or hidden: nothing it draws can be seen.
    bool Visible() const { return visible_; }
    /// Sleeps until the next window event or `timeoutMs` milliseconds.
    void WaitForEvent(int timeoutMs);
    /// The display's refresh rate when the swap waits for it (vsync), in frames per second; 0
    /// when the swap does not wait (no vsync offered, or its rate is unknown).
    int VsyncRate() const;

    /// Starts the GUI frame (before `World::Frame`).
    void BeginFrame(float dt);
    /// Draws the UI and the GUI over the 3D view (after `World::Frame`).
    void EndFrame();
    /// Writes what the window is about to show as a PNG (call between EndFrame and Present).
    Result<void> SaveScreenshot(const std::string& path);
    /// Shows the frame.
    void Present();

    /// Samples per pixel of the window's multisampling: 4 on a GPU, 0 (none) on a software
    /// rasteriser, or where the GPU offers no multisampled window.
    int Samples() const;
    /// The GL renderer's name (GL_RENDERER), e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& Renderer() const;

    /// Size of the drawing surface in pixels (larger than the window on high-density screens).
    Vector2 DrawableSize() const;
#ifdef __EMSCRIPTEN__
    /// In a browser: calls `frame` on each of the page's animation frames (the browser gets
    /// control back in between) until it returns false. Returns at once.
    static void RunInAnimationFrames(std::function<bool()> frame);
#endif
    /// Seconds on a monotonic clock.
    static double Now();
    /// Sleeps until `Now()` reaches `deadline`, in the kernel (no busy wait); returns at once
    /// when the deadline has passed.
    static void SleepUntil(double deadline);

private:
    Platform() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool focused_ = true;
    bool visible_ = true;
};

}  // namespace engine
