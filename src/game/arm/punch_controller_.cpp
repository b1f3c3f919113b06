/*
 * Samples a position once per physics step and keeps the direction and length of the change since
 * the previous sample. Awake takes the first sample, so the first step measures from there.
 */
#include "game/arm/punch_controller_.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Game {

void PunchController_::Describe(engine::TypeInfo<PunchController_>& t) {
    t.Field("isClamp", &PunchController_::isClamp);
    t.Field("velocityClamp", &PunchController_::velocityClamp);
}
ENGINE_REGISTER_COMPONENT(PunchController_)

engine::Vector3 PunchController_::BodyPosition() const {
    const engine::RigidBody* body = rb.Get();
    return body ? body->Position() : GetTransform().Position();
}

void PunchController_::Awake() {
    rb = GetComponent<engine::RigidBody>();
    lastPosition = BodyPosition();
}

void PunchController_::FixedUpdate() {
    const engine::Vector3 p = BodyPosition();
    const engine::Vector3 d = p - lastPosition;
    const float m = engine::Magnitude(d);
    // The threshold avoids dividing by a length of zero.
    velocityDirection = m > 0.00001f ? d / m : engine::Vector3(0);
    velocity = m;
    lastPosition = p;
    // std::clamp needs ordered bounds, so swapped ones are sorted here: (1, 0) still limits 1.5 to
    // 1.
    if (isClamp) velocity = std::clamp(m, std::min(velocityClamp.x, velocityClamp.y), std::max(velocityClamp.x, velocityClamp.y));
}

}  // namespace Game
