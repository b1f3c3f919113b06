#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class RigidBody;
class SceneObject;
}  // namespace engine

namespace Game {

/// Switches the character's skeleton from animation to physics.
class RagDollController : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::RigidBody>> rbBones;  // kinematic while animated
    engine::Ref<engine::SceneObject> upperArm;            // carries the arm's IK solver
    engine::Ref<engine::SceneObject> shoulder_l;
    engine::Ref<engine::SceneObject> target;              // the IK target

    /// Hangs the arm from the shoulder, turns the solver off, hides the target, frees the bones.
    void Enable();
    /// Applies `force` at world point `hitpoint` to every bone, as a continuous force.
    void Force(const engine::Vector3& force, const engine::Vector3& hitpoint);

    static void Describe(engine::TypeInfo<RagDollController>& t);
};

}  // namespace Game
