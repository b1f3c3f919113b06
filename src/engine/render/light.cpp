/*
 * Publishes the light's settings by name through the type registry, and ties its place in the
 * render system's light list to being enabled: added on enable, removed on disable.
 */
#include "engine/render/light.h"

#include "engine/scene/type_registry.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void Light::Describe(TypeInfo<Light>& t) {
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("shadows", &Light::shadows);
    t.Field("shadowStrength", &Light::shadowStrength);
    t.Field("ambientSkyColor", &Light::ambientSkyColor);
    t.Field("ambientGroundColor", &Light::ambientGroundColor);
}
ENGINE_REGISTER_COMPONENT(Light)

Vector3 Light::Direction() const { return GetTransform().Forward(); }

void Light::OnEnable() {
    auto& rs = GetWorld().Get<RenderSystem>();
    rs.Add(rs.LightList(), this, registryIndex_);
}

void Light::OnDisable() {
    // Looked up with Find and tested, unlike in OnEnable, so disabling does nothing when the world
    // has no render system.
    auto* rs = GetWorld().Find<RenderSystem>();
    if (rs) rs->Remove(rs->LightList(), this, registryIndex_);
}

}  // namespace engine
