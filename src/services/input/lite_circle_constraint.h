#pragma once

#include "engine/scene/ref.h"
#include "services/input/lite_constraint_behaviour.h"

namespace engine {
class Transform;
}

namespace Services::Input {

/// Keeps a position within `radius` of the centre in the ground plane; its height is kept.
class LiteCircleConstraint : public LiteConstraintBehaviour {
public:
    engine::Ref<engine::Transform> center;
    float radius = 1.0f;  // world units

    /// True when the position lay farther than `radius` from the centre (in x and z) and was
    /// pulled onto the circle; a point on the circle is left alone. Without a centre: unchanged.
    bool Constraint(engine::Vector3& position) override;

    static void Describe(engine::TypeInfo<LiteCircleConstraint>& t);
};

}  // namespace Services::Input
