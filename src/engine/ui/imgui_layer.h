#pragma once
// Dear ImGui in the window: its context, the fonts, its GL backend, and the painters that draw
// the UI tree (background draw list) and the GUI pass (foreground draw list) through it.

#include <memory>
#include <string>
#include <thread>

#include "engine/core/math.h"
#include "engine/core/result.h"

namespace engine {

class UiPainter;
class GuiPainter;

/// The UI fonts of `fontFile` (DejaVu Sans Bold) being baked into an atlas on a thread of their
/// own: CPU work only, so that it overlaps the GL renderer's start. Make it on the main thread
/// while no ImGui context exists (it then bakes in place); the destructor waits for the thread.
class ImGuiFontBake {
public:
    explicit ImGuiFontBake(std::string fontFile);
    ~ImGuiFontBake();
    ImGuiFontBake(const ImGuiFontBake&) = delete;
    ImGuiFontBake& operator=(const ImGuiFontBake&) = delete;

private:
    friend class ImGuiLayer;
    struct Result;
    std::unique_ptr<Result> result_;
    std::thread thread_;
};

class ImGuiLayer {
public:
    /// Creates the context with the fonts of `fonts` (the built-in font with a warning when the
    /// font file cannot be read), starts the renderer's GUI drawing and uploads the font atlas.
    /// Waits for the bake and takes its fonts. Needs a current GL context with a renderer made
    /// on it (CreateGlRenderer). Fails with a message.
    static Result<std::unique_ptr<ImGuiLayer>> Create(ImGuiFontBake& fonts);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    /// Starts a frame of `displayPixels` (pixels) lasting `dt` seconds.
    void NewFrame(Vector2 displayPixels, float dt);
    /// Draws everything the frame emitted, over the 3D view.
    void Render();

    /// A painter for the UI tree; textures are looked up under `contentDir`.
    std::unique_ptr<UiPainter> MakeUiPainter(const std::string& contentDir);
    std::unique_ptr<GuiPainter> MakeGuiPainter();

    struct Fonts;  // the loaded fonts, shared with the painters

private:
    ImGuiLayer() = default;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace engine
