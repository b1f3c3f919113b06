#pragma once

#include "engine/scene/ref.h"
#include "services/input/axis.h"
#include "services/input/lite_constraint_behaviour.h"

namespace engine {
class Transform;
}

namespace Services::Input {

/// Keeps one coordinate of a position within [minValue, maxValue] of the centre's coordinate.
class LiteAxisConstraint : public LiteConstraintBehaviour {
public:
    engine::Ref<engine::Transform> center;
    Axis axis = Axis::X;
    float minValue = -1.0f;  // world units from the centre along `axis`
    float maxValue = 1.0f;

    /// True only when the offset from the centre lies strictly outside [minValue, maxValue];
    /// a position without a centre is left alone.
    bool Constraint(engine::Vector3& position) override;

    static void Describe(engine::TypeInfo<LiteAxisConstraint>& t);
};

}  // namespace Services::Input
