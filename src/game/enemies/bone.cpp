/*
 * Finds the rigid body and collider on its own object once, in Awake, and keeps them for later
 * use.
 */
#include "game/enemies/bone.h"

#include "engine/scene/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace Game::Enemies {

void Bone::Describe(engine::TypeInfo<Bone>&) {}
ENGINE_REGISTER_COMPONENT(Bone)

void Bone::Awake() {
    rb = GetComponent<engine::RigidBody>();
    col = GetComponent<engine::Collider>();
}

}  // namespace Game::Enemies
