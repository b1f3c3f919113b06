#pragma once
// A text label drawn in the UI font (DejaVu Sans Bold), aligned in its rectangle.

#include <cstdint>
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

/// Texts do not catch presses unless asked (`raycastTarget`), so labels over the 3D view never
/// steal a drag from the game.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 48;                 // canvas units (line height of the font's em)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;                   // break lines at the rectangle's width
    Color outlineColor{0, 0, 0, 0};      // alpha 0: no outline
    float outlineWidth = 0;              // canvas units

    static void Describe(TypeInfo<Text>& t);

    Text() { raycastTarget = false; }
    const std::string& GetText() const { return text; }
    void SetText(std::string s) { text = std::move(s); }
};

}  // namespace engine
