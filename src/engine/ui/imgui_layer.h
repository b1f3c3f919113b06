#pragma once
// Dear ImGui in the window: its context, the fonts, its GL backend, and the painters that draw
// the UI tree (background draw list) and the GUI pass (foreground draw list) through it.

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

class UiPainter;
class GuiPainter;

class ImGuiLayer {
public:
    /// Creates the context, loads `fontFile` (DejaVu Sans Bold; the built-in font with a warning
    /// when it cannot be read) and starts the GL backend with `glslVersion` ("#version 300 es").
    /// Needs a current GL context. Null with a message on failure.
    static std::unique_ptr<ImGuiLayer> Create(const std::string& fontFile, const char* glslVersion,
                                              std::string& error);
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
