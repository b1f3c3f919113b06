#pragma once
// The engine's seedable generator. A given seed gives the same sequence on every platform and
// compiler: it uses its own integer arithmetic, never the standard library's distributions.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random {
public:
    /// Starts from the default seed.
    Random();
    explicit Random(int seed) { InitState(seed); }

    /// Restarts the sequence from `seed`.
    void InitState(int seed);
    /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1).
    float Value();
    /// Uniform point inside the unit circle.
    Vector2 InsideUnitCircle();
    /// Uniform point inside the unit sphere.
    Vector3 InsideUnitSphere();
    /// Next raw 32-bit output.
    uint32_t NextU32();

private:
    uint32_t s_[4] = {};
};

}  // namespace engine
