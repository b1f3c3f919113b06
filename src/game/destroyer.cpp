#include "game/destroyer.h"

#include "engine/scene/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/props/prop_behaviour.h"

void Destroyer::Describe(engine::TypeInfo<Destroyer>&) {}
ENGINE_REGISTER_COMPONENT(Destroyer)

void Destroyer::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Prop")) return;
    // The prop component may sit above the collider that entered (a prop built of parts).
    if (auto* prop = other.GetComponentInParent<Game::Props::PropBehaviour>()) GetWorld().Destroy(&prop->Object());
}
