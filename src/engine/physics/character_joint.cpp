/*
 * Ties a joint component's life in physics to its enabled state: enabling hands it to the physics
 * world, disabling takes it out, and Refresh does both in turn to pick up changed fields. `state_`
 * marks whether there is anything to take out.
 */
#include "engine/physics/character_joint.h"

#include "engine/scene/type_registry.h"
#include "engine/physics/internal/physics_detail.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"

namespace engine {

CharacterJoint::CharacterJoint() = default;
// Defined here rather than in the header because destroying `state_` needs the complete JointState
// type, which the header only declares.
CharacterJoint::~CharacterJoint() = default;

void CharacterJoint::Describe(TypeInfo<CharacterJoint>& t) {
    t.Field("connectedBody", &CharacterJoint::connectedBody);
    t.Field("anchor", &CharacterJoint::anchor);
    t.Field("axis", &CharacterJoint::axis);
    t.Field("swingAxis", &CharacterJoint::swingAxis);
    t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
    t.Field("swing1Limit", &CharacterJoint::swing1Limit);
    t.Field("swing2Limit", &CharacterJoint::swing2Limit);
}
ENGINE_REGISTER_COMPONENT(CharacterJoint)

bool CharacterJoint::IsBuilt() const { return state_ && state_->constraint != nullptr; }

void CharacterJoint::OnEnable() { GetWorld().Get<PhysicsWorld>().Impl().AddJoint(*this); }

void CharacterJoint::OnDisable() {
    if (!state_) return;
    // Find with a null test, unlike the Get in OnEnable, lets this pass quietly when the world has
    // no PhysicsWorld.
    if (auto* pw = GetWorld().Find<PhysicsWorld>()) pw->Impl().RemoveJoint(*this);
}

void CharacterJoint::Refresh() {
    if (!state_) return;
    auto& impl = GetWorld().Get<PhysicsWorld>().Impl();
    impl.RemoveJoint(*this);
    impl.AddJoint(*this);
}

}  // namespace engine
