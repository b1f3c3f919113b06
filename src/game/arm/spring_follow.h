#pragma once
// Follower on a damped spring: pulls a follower towards a target each physics step, and turns
// the visible forearm towards a look-at point every frame.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
}  // namespace engine

namespace Game {

class SpringFollow : public engine::Behaviour {
public:
    /// Seconds after start before the spring acts.
    static constexpr float kStartDelay = 0.75f;

    engine::Ref<engine::Transform> Target;
    engine::Ref<engine::Transform> Follower;
    engine::Ref<engine::Transform> ForearmFake;
    engine::Ref<engine::Transform> targetLookAt;
    float Stiffness = 1800;
    float Damping = 600;
    float Mass = 50;

    /// The follower's velocity, units per second.
    const engine::Vector3& Velocity() const { return velocity; }
    bool CanSpring() const { return canSpring; }

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    static void Describe(engine::TypeInfo<SpringFollow>& t);

private:
    void BeginSpring();

    engine::Vector3 desiredPosition{0, 0, 0};
    engine::Vector3 velocity{0, 0, 0};
    bool canSpring = false;
};

}  // namespace Game
