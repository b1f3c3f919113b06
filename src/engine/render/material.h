#pragma once
// Surface settings shared by the renderers that use one material.

#include "engine/core/math.h"

namespace engine {

struct Material {
    Color color{1, 1, 1, 1};  // alpha below 1 draws the surface transparent
    float smoothness = 0.25f;  // 0 matte to 1 glossy highlight
    bool unlit = false;        // flat colour, no light or shadow

    bool IsTransparent() const { return color.a < 0.999f; }
};

}  // namespace engine
