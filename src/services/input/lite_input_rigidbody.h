#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/scene/ref.h"
#include "services/input/lite_handler_behaviour.h"

namespace engine {
class RigidBody;
template <class T> class TypeInfo;
}  // namespace engine

namespace Services::Input {

/// Moves a rigid body across the ground plane by the relative drag of its reader, each physics
/// step: horizontal drag along world X, vertical drag along world Z, height only through the
/// pending offset (`MoveY`). The target position accumulates over drags and is bounded by every
/// `LiteConstraintBehaviour` on this handler's object; the body eases towards it by `smooth` per
/// step, optionally capped to `maxVelocity`. The body keeps no velocity of its own.
class LiteInputRigidbody : public LiteHandlerBehaviour {
public:
    bool allTimeWork = false;      // move the body even when not switched on
    float multiplier = 10.0f;      // world units of movement per screen height of drag
    bool isClampVelocity = false;  // cap the body's speed towards its target
    float maxVelocity = 10.0f;     // the cap, world units per second
    float smooth = 0.5f;           // share of the remaining distance covered per physics step (0 to 1)
    engine::Ref<engine::RigidBody> rb;  // the body that is moved

    /// Stores the reader this handler checks each physics step.
    void Init(std::shared_ptr<LiteInput> input) override;
    /// Switches on and re-anchors the target at the body's current position.
    void On();
    /// Switches off: the body is no longer moved (its velocity is still zeroed every step).
    void Off();
    /// Adds `distance` (world units) to the pending offset along X, Y or Z; it is added to the
    /// target at the next physics step that moves the body.
    void MoveX(float distance) { offset.x += distance; }
    void MoveY(float distance) { offset.y += distance; }
    void MoveZ(float distance) { offset.z += distance; }
    /// Runs every constraint on this object, in component order, each on the result of the one
    /// before; returns the final position.
    engine::Vector3 Constraints(engine::Vector3 position);

    /// Switched on by `On`, off by `Off`.
    bool IsPlay() const { return isPlay; }
    /// The target position in world space.
    engine::Vector3 NewPosition() const { return newPosition; }
    /// The pending extra displacement.
    engine::Vector3 Offset() const { return offset; }

    void Awake() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<LiteInputRigidbody>& t);

private:
    std::shared_ptr<LiteInput> input;
    engine::Vector3 newPosition{0, 0, 0};
    engine::Vector3 offset{0, 0, 0};
    bool isPlay = false;
};

}  // namespace Services::Input
