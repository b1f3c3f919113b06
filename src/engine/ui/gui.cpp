/*
 * Records the labels of a GUI pass and hands them to the painter, if there is one, when the pass
 * ends. OnGuiBegin must come first, as it resets the count and the layout height.
 */
#include "engine/ui/gui.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kLayoutMargin = 4;  // pixels around the automatic layout
}

void Gui::OnGuiBegin() {
    count_ = 0;
    layoutY_ = kLayoutMargin;
}

void Gui::OnGuiEnd() {
    if (painter_) painter_->Paint(Labels());
}

// The reference holds only until the next call, which may grow the vector and move the labels.
GuiLabel& Gui::Next() {
    if (count_ == labels_.size()) labels_.emplace_back();
    return labels_[count_++];
}

void Gui::Label(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
    GuiLabel& l = Next();
    l.rect = rect;
    l.text.assign(text);
    l.style = style;
}

void Gui::Label(std::string_view text, const GuiStyle& style) {
    const Vector2 size = Measure(text, style.EffectiveFontSize());
    GuiLabel& l = Next();
    l.rect = GuiRect{kLayoutMargin, layoutY_, size.x, size.y};
    l.text.assign(text);
    l.style = style;
    layoutY_ += size.y;
}

Vector2 Gui::Measure(std::string_view text, int fontSize) const {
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
    // "ab\nabc" at size 16 gives 3 × 0.63 × 16 = 30.24 wide and 2 × 1.17 × 16 = 37.44 high.
    return {float(longest) * 0.63f * float(fontSize), float(lines) * 1.17f * float(fontSize)};
}

}  // namespace engine
