#pragma once
// Measures a body's travel over each physics step (a probe for tuning the fist).

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class RigidBody;
}  // namespace engine

namespace Game {

class PunchController_ : public engine::Behaviour {
public:
    bool isClamp = false;              // clamp the measured distance into velocityClamp
    engine::Vector2 velocityClamp{0, 1};  // lower (x) and upper (y) bound, world units per step

    /// Unit direction of the last step's movement; zero for a body that did not move.
    engine::Vector3 Direction() const { return velocityDirection; }
    /// Distance moved in the last step (clamped when isClamp is set).
    float MeasuredDistance() const { return velocity; }

    void Awake() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<PunchController_>& t);

private:
    engine::Vector3 BodyPosition() const;

    engine::Ref<engine::RigidBody> rb;
    engine::Vector3 lastPosition{0, 0, 0};
    engine::Vector3 velocityDirection{0, 0, 0};
    float velocity = 0;
};

}  // namespace Game
