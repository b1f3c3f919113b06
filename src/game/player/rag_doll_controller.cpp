/*
 * Hands a character's bones over to physics. Enable has to come before Force, since a body that is
 * still kinematic does not respond to forces.
 */
#include "game/player/rag_doll_controller.h"

#include "engine/anim/two_bone_ik.h"
#include "engine/scene/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace Game {

void RagDollController::Describe(engine::TypeInfo<RagDollController>& t) {
    t.Field("rbBones", &RagDollController::rbBones);
    t.Field("upperArm", &RagDollController::upperArm);
    t.Field("shoulder_l", &RagDollController::shoulder_l);
    t.Field("target", &RagDollController::target);
}
ENGINE_REGISTER_COMPONENT(RagDollController)

void RagDollController::Enable() {
    // upperArm, shoulder_l and target must be set before this runs; only the solver and single
    // entries of rbBones may be missing.
    upperArm->GetTransform().SetParent(&shoulder_l->GetTransform(), true);
    if (auto* ik = upperArm->GetComponent<engine::TwoBoneIK>()) ik->SetEnabled(false);
    target->SetActive(false);
    for (auto& bone : rbBones) {
        if (engine::RigidBody* rb = bone.Get()) rb->SetKinematic(false);
    }
}

void RagDollController::Force(const engine::Vector3& force, const engine::Vector3& hitpoint) {
    for (auto& bone : rbBones) {
        // Each bone takes the whole force, not a share of it: ten bones receive ten times `force`
        // in total.
        if (engine::RigidBody* rb = bone.Get()) rb->AddForceAtPosition(force, hitpoint, engine::ForceMode::Force);
    }
}

}  // namespace Game
