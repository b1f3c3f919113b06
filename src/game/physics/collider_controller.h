#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RigidBody;
class Transform;
template <class T> class TypeInfo;
}  // namespace engine

namespace Game {

/// Stretches its object between two points every physics step: up axis along the segment,
/// centred between them, height scale a quarter of their distance (the rest of the scale as it
/// was at creation).
class ColliderController : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> startPos;
    engine::Ref<engine::Transform> endPos;

    void Awake() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<ColliderController>& t);

private:
    void Stretch();

    engine::Vector3 initialScale{1, 1, 1};
    engine::Ref<engine::RigidBody> rb;
};

}  // namespace Game
