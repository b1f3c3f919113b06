#pragma once
// Two-bone inverse kinematics: turns an upper bone and its child so that the chain's end reaches
// a target, bending towards a pole direction.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

class Transform;

/// Lives on the upper bone. `mid` is its child bone (the elbow), `end` the mid bone's child (the
/// hand). Solves in LateUpdate, after the animation has posed the bones.
class TwoBoneIK : public Behaviour {
public:
    Ref<Transform> mid;
    Ref<Transform> end;
    Ref<Transform> target;
    Vector3 pole{0, -1, -1};  // world direction the elbow bends towards
    float weight = 1;          // 0: animation only, 1: fully solved

    void LateUpdate() override;
    /// Runs the solver now (LateUpdate calls it).
    void Solve();

    static void Describe(TypeInfo<TwoBoneIK>& t);
};

}  // namespace engine
