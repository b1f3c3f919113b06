#pragma once
// A filled shape (rectangle, rounded rectangle, circle or star), optionally textured.

#include <cstdint>
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class ImageShape : uint8_t { Rectangle, RoundedRectangle, Circle, Star };

class Image : public Graphic {
public:
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 24;             // RoundedRectangle, canvas units
    int starPoints = 5;                  // Star
    float starInnerRatio = 0.45f;        // Star: inner radius over outer radius
    std::string texture;                 // PNG under content/, drawn tinted by `color`; empty: none
    Color shadowColor{0, 0, 0, 0};       // drawn under the shape, offset; alpha 0: no shadow
    Vector2 shadowOffset{0, -8};         // canvas units
    float shadowSoftness = 0;            // width of the shadow's blurred rim, canvas units; 0: sharp

    static void Describe(TypeInfo<Image>& t);
};

}  // namespace engine
