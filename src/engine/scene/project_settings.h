#pragma once
// Project-wide settings from content/project.json: tags, layers, the layer collision matrix,
// the fixed step and the UI reference resolution.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct ProjectSettings {
    std::vector<std::string> tags{"Untagged", "MainCamera", "Player"};
    std::array<std::string, 32> layers{"Default"};
    /// Row L: the layers that layer L collides with. Symmetric. All layers collide by default.
    std::array<uint32_t, 32> collisionMatrix = AllCollide();
    float fixedStep = 0.02f;                      // seconds per physics step
    Vector2 referenceResolution{720.0f, 1280.0f};  // UI canvas units
    Vector3 gravity{0.0f, -9.81f, 0.0f};           // units per second squared
    bool queriesHitTriggers = true;               // default for ray casts and overlaps
    int targetFrameRate = -1;                     // -1: the platform default

    /// Layer number of `name`, or -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    /// Name of layer `layer` (empty when unnamed or out of range).
    std::string LayerToName(int layer) const;
    bool HasTag(std::string_view tag) const;
    /// Whether layers a and b collide.
    bool Collides(int a, int b) const { return (collisionMatrix[size_t(a & 31)] >> (b & 31)) & 1u; }

    static std::array<uint32_t, 32> AllCollide() {
        std::array<uint32_t, 32> m{};
        m.fill(0xFFFFFFFFu);
        return m;
    }
};

}  // namespace engine
