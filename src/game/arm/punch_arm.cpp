#include "game/arm/punch_arm.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

void PunchArm::Describe(engine::TypeInfo<PunchArm>& t) { t.Field("carrier", &PunchArm::carrier); }
ENGINE_REGISTER_COMPONENT(PunchArm)

engine::Vector3 PunchArm::Measured() const {
    const engine::Vector3 p = GetTransform().Position();
    return carrier ? p - carrier->Position() : p;
}

void PunchArm::OnEnable() {
    lastPosition = Measured();
    Dir = GetTransform().Forward();
    stepMotion = engine::Vector3(0);
    steppingFrom = -1;
    lastFrameTime = GetWorld().GetTime().time;
}

engine::Vector3 PunchArm::SinceLastStep() const {
    // The fist's body is carried to its target in physics steps, and the target moves in frames:
    // a step brings the fist up to where the frames before it left the target. The motion is
    // therefore measured over those frames' time, not over the step's: a step that comes after
    // two frames and one that comes after three read the same swipe the same. A second step in
    // one frame has no new frame behind it and keeps the reading.
    const double frames = GetWorld().GetTime().time - lastFrameTime;
    if (frames <= 1e-9) return stepMotion;
    return (Measured() - lastPosition) * static_cast<float>(kReferenceFrameSeconds / frames);
}

engine::Vector3 PunchArm::Velocity() const {
    // The fist's body moves in physics steps, and the character carrying it moves in frames, in
    // between. Inside a step (its contacts come after the bodies have moved), the motion so far
    // in this step is the blow; anywhere else, the last finished step's. A frame's run of the
    // character never counts: both ends of a step's measurement see the carrier at one place.
    if (steppingFrom >= 0 && steppingFrom == GetWorld().GetTime().frameCount) return SinceLastStep();
    return stepMotion;
}

void PunchArm::FixedUpdate() { steppingFrom = GetWorld().GetTime().frameCount; }

void PunchArm::OnPhysicsStepEnd() {
    steppingFrom = -1;
    if (GetWorld().GetTime().time - lastFrameTime <= 1e-9) return;
    const engine::Vector3 v = SinceLastStep();
    // Dir follows the travel once the fist moves faster than the reference travel per frame.
    const float m = engine::Magnitude(v);
    Dir = m > kDirectionTravel ? v / m : GetTransform().Forward();
    stepMotion = v;
    lastPosition = Measured();
    lastFrameTime = GetWorld().GetTime().time;
}
