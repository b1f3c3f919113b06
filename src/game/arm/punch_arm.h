#pragma once
// The fist's motion probe: what every enemy, prop and bullet the fist touches reads to judge the
// blow (the length of `Velocity()`) and where to fly (`Dir`).

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
}  // namespace engine

class PunchArm : public engine::Behaviour {
public:
    /// Frame length the velocity is expressed in: one frame of the game's 120 fps target.
    static constexpr float kReferenceFrameSeconds = 1.0f / 120.0f;
    /// Distance (world units per frame of the 120 fps target) the fist must travel before `Dir`
    /// follows its travel rather than its forward axis.
    static constexpr float kDirectionTravel = 0.1f;

    /// What carries the fist along (the character). The fist's motion is measured against it, so
    /// that a fist merely carried along at run speed reads as still, however fast the character
    /// runs: only what the finger does to the fist counts. Unset, motion is measured in the world.
    engine::Ref<engine::Transform> carrier;

    /// Unit direction of travel, or the fist's forward axis while it has barely moved.
    engine::Vector3 Dir{0, 0, 1};

    /// The fist's displacement over its latest physics step, in world units per frame of the
    /// 120 fps target (not per second). Read in a contact of a physics step, it is the motion of
    /// that very step, the one that brought the fist there: the same swipe reads the same at any
    /// frame rate and whichever step the contact falls in.
    engine::Vector3 Velocity() const;
    /// Sets the reading; a disabled probe keeps it (for scripted blows).
    void SetVelocity(const engine::Vector3& v) { stepMotion = v; }

    void OnEnable() override;
    void FixedUpdate() override;
    void OnPhysicsStepEnd() override;

    static void Describe(engine::TypeInfo<PunchArm>& t);

private:
    /// The fist's position in the carrier's frame (the world position, offset by the carrier's).
    engine::Vector3 Measured() const;
    /// Displacement since the end of the last step, scaled to one frame of the 120 fps target.
    engine::Vector3 SinceLastStep() const;

    engine::Vector3 lastPosition{0, 0, 0};  // measured position at the end of the last step
    double lastFrameTime = 0;               // game time of the frames that step's pose came from
    engine::Vector3 stepMotion{0, 0, 0};    // the last finished step's motion, per reference frame
    int64_t steppingFrom = -1;              // the step this probe's FixedUpdate began, until it ends
};
