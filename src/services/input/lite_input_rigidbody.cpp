#include "services/input/lite_input_rigidbody.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "services/input/lite_constraint_behaviour.h"
#include "services/input/lite_input.h"

namespace Services::Input {

void LiteInputRigidbody::Describe(engine::TypeInfo<LiteInputRigidbody>& t) {
    t.Base<LiteHandlerBehaviour>();
    t.Field("allTimeWork", &LiteInputRigidbody::allTimeWork);
    t.Field("multiplier", &LiteInputRigidbody::multiplier);
    t.Field("isClampVelocity", &LiteInputRigidbody::isClampVelocity);
    t.Field("maxVelocity", &LiteInputRigidbody::maxVelocity);
    t.Field("smooth", &LiteInputRigidbody::smooth);
    t.Field("rb", &LiteInputRigidbody::rb);
    t.Method("On", &LiteInputRigidbody::On);
    t.Method("Off", &LiteInputRigidbody::Off);
    t.Method("MoveX", &LiteInputRigidbody::MoveX);
    t.Method("MoveY", &LiteInputRigidbody::MoveY);
    t.Method("MoveZ", &LiteInputRigidbody::MoveZ);
}
ENGINE_REGISTER_COMPONENT(LiteInputRigidbody)

void LiteInputRigidbody::Awake() {
    if (rb) {
        newPosition = rb->Position();
    } else {
        engine::Log::Error("{}: LiteInputRigidbody.rb names no body; the handler moves nothing",
                           engine::ObjectPath(Object()));
    }
}

void LiteInputRigidbody::Init(std::shared_ptr<LiteInput> reader) { input = std::move(reader); }

void LiteInputRigidbody::On() {
    if (rb) newPosition = rb->Position();
    isPlay = true;
}

void LiteInputRigidbody::Off() { isPlay = false; }

engine::Vector3 LiteInputRigidbody::Constraints(engine::Vector3 position) {
    // Walks the object's own list, so that a constraint added or removed at run time counts at
    // once and no list is built per step.
    for (const auto& c : Object().Components()) {
        if (c->IsDestroying()) continue;
        if (auto* constraint = dynamic_cast<LiteConstraintBehaviour*>(c.get())) constraint->Constraint(position);
    }
    return position;
}

void LiteInputRigidbody::FixedUpdate() {
    engine::RigidBody* body = rb.Get();
    // The body moves only by position changes: whatever pushed it must not carry it on.
    if (body) body->SetVelocity(engine::Vector3(0.0f));
    if (!input || !body || !(allTimeWork || isPlay)) return;

    const engine::Vector2 d = input->Check();
    newPosition += engine::Vector3(d.x * multiplier + offset.x, offset.y, d.y * multiplier + offset.z);
    offset = engine::Vector3(0.0f);
    newPosition = Constraints(newPosition);

    const engine::Vector3 position = body->Position();
    const engine::Vector3 toTarget = newPosition - position;
    float k = smooth;
    if (isClampVelocity) {
        const float step = GetWorld().GetTime().fixedDeltaTime;
        const float s = engine::Magnitude(toTarget) / step * smooth;  // speed this step would take
        // Shrinks the share so that the step covers exactly maxVelocity × step length when the
        // eased speed is above the cap. A cap of zero or below stops the body.
        if (s != 0.0f) k = smooth / (s / std::min(std::max(s, 0.0f), maxVelocity));
    }
    body->MovePosition(position + std::clamp(k, 0.0f, 1.0f) * toTarget);
}

}  // namespace Services::Input
