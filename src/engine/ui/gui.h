#pragma once
// The immediate-mode GUI pass: components draw labels from their OnGui, in screen pixels from
// the top-left corner, outside the UI tree. The labels of a frame are recorded (headless too) and
// drawn by the window's GUI painter at the end of the pass.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/world.h"

namespace engine {

enum class FontStyle : uint8_t { Normal, Bold, Italic, BoldAndItalic };

/// How a label looks. The GUI font is DejaVu Sans Bold, so every style is bold.
struct GuiStyle {
    Color textColor{1, 1, 1, 1};
    int fontSize = 0;  // pixels; 0: the default (16)
    FontStyle fontStyle = FontStyle::Normal;
    bool clip = false;  // cut text at its rectangle; otherwise it runs on past it

    int EffectiveFontSize() const { return fontSize > 0 ? fontSize : 16; }
};

/// A rectangle in screen pixels, origin at the top-left corner, y down.
struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct GuiLabel {
    GuiRect rect;
    std::string text;
    GuiStyle style;
};

/// Draws the labels of a frame.
class GuiPainter {
public:
    virtual ~GuiPainter() = default;
    virtual void Paint(std::span<const GuiLabel> labels) = 0;
    /// Size in pixels of `text` in a font of `fontSize` pixels.
    virtual Vector2 Measure(std::string_view text, int fontSize) = 0;
};

class Gui : public System {
public:
    explicit Gui(World& world) : System(world) {}

    int Order() const override { return 200; }
    void OnGuiBegin() override;
    void OnGuiEnd() override;

    /// A label in a fixed rectangle (pixels from the top-left).
    void Label(const GuiRect& rect, std::string_view text, const GuiStyle& style);
    /// A label placed by the automatic layout: from the top-left corner downwards, one below
    /// the other, each as tall as its text.
    void Label(std::string_view text, const GuiStyle& style);

    /// The labels of the current (or, after the pass, the last) GUI pass.
    std::span<const GuiLabel> Labels() const { return {labels_.data(), count_}; }

    void SetPainter(std::unique_ptr<GuiPainter> painter) { painter_ = std::move(painter); }
    /// Size of a text: measured by the painter, or estimated from the font size headless.
    Vector2 Measure(std::string_view text, int fontSize) const;

private:
    std::unique_ptr<GuiPainter> painter_;
    GuiLabel& Next();
    // Labels are reused from pass to pass (their texts keep their buffers): a steady GUI
    // allocates nothing per frame.
    std::vector<GuiLabel> labels_;
    size_t count_ = 0;
    float layoutY_ = 0;
};

}  // namespace engine
