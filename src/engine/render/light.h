#pragma once
// The directional light (sun) along its object's +Z, with the hemisphere ambient around it.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

class Light : public Behaviour {
public:
    Color color{1.0f, 0.96f, 0.9f, 1};
    float intensity = 0.8f;
    bool shadows = true;
    float shadowStrength = 0.6f;  // 0 no darkening to 1 black shadows
    // Ambient light from above (sky) and below (ground), blended by the surface's facing.
    Color ambientSkyColor{0.45f, 0.50f, 0.60f, 1};
    Color ambientGroundColor{0.28f, 0.25f, 0.22f, 1};

    static void Describe(TypeInfo<Light>& t);

    /// Direction the light travels, world space, unit length.
    Vector3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    int registryIndex_ = -1;
};

}  // namespace engine
