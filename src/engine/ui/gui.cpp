#include "engine/ui/gui.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kLayoutMargin = 4;  // pixels around the automatic layout
}

void Gui::OnGuiBegin() {
    labels_.clear();
    layoutY_ = kLayoutMargin;
}

void Gui::OnGuiEnd() {
    if (painter_) painter_->Paint(labels_);
}

void Gui::Label(const GuiRect& rect, std::string text, const GuiStyle& style) {
    labels_.push_back({rect, std::move(text), style});
}

void Gui::Label(std::string text, const GuiStyle& style) {
    const Vector2 size = Measure(text, style.EffectiveFontSize());
    const GuiRect rect{kLayoutMargin, layoutY_, size.x, size.y};
    layoutY_ += size.y;
    labels_.push_back({rect, std::move(text), style});
}

Vector2 Gui::Measure(const std::string& text, int fontSize) const {
    if (painter_) return painter_->Measure(text, fontSize);
    // Headless estimate: DejaVu Sans Bold averages about 0.63 em per glyph, lines 1.17 em apart.
    int lines = 1;
    size_t longest = 0, current = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    return {float(longest) * 0.63f * float(fontSize), float(lines) * 1.17f * float(fontSize)};
}

}  // namespace engine
