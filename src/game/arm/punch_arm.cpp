#include "game/arm/punch_arm.h"

#include "engine/assets/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

void PunchArm::Describe(engine::TypeInfo<PunchArm>&) {}
ENGINE_REGISTER_COMPONENT(PunchArm)

void PunchArm::OnEnable() {
    const engine::Transform& t = GetTransform();
    lastPosition = lastPositionDir = t.Position();
    Dir = t.Forward();
    Velocity = engine::Vector3(0);
    elapsed = 0;
    lastFixedTime = GetWorld().GetTime().fixedTime;
}

void PunchArm::Update() {
    // The fist's body moves in physics steps, which do not line up with frames (a step every
    // 2.4 frames at 120 fps with 50 steps a second): measured frame by frame, most frames would
    // show a still fist and a few a jump. So the fist is measured on the frames that follow a
    // step, over the frames since the previous measurement, and the displacement is scaled to
    // one frame of the 120 fps target. Between measurements the last reading stands, so a
    // contact reads the same strength whichever frame it falls in, at any frame rate.
    const engine::Time& time = GetWorld().GetTime();
    elapsed += time.deltaTime;
    if (time.fixedTime == lastFixedTime || elapsed <= 0) return;
    lastFixedTime = time.fixedTime;

    const engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    // The travel that turns Dir from the forward axis to the direction of motion is per frame
    // of the 120 fps target too, so that the same drag gives the same push at any frame rate.
    if (engine::Magnitude(p - lastPositionDir) > kDirectionTravel * (elapsed / kReferenceFrameSeconds)) {
        const engine::Vector3 d = p - lastPosition;
        const float m = engine::Magnitude(d);
        Dir = m > 0.00001f ? d / m : engine::Vector3(0);
        lastPositionDir = lastPosition;
    } else {
        Dir = t.Forward();
    }
    Velocity = (p - lastPosition) * (kReferenceFrameSeconds / elapsed);
    lastPosition = p;
    elapsed = 0;
}
