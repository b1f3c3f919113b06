#include "game/physics/height_controller.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/scene/transform.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "services/input/lite_input_rigidbody.h"

namespace Game {

void HeightController::Describe(engine::TypeInfo<HeightController>& t) {
    t.Field("inputRigidbody", &HeightController::inputRigidbody);
}
ENGINE_REGISTER_COMPONENT(HeightController)

void HeightController::Awake() {
    if (!inputRigidbody || !inputRigidbody->rb) {
        engine::Log::Error("{}: HeightController.inputRigidbody names no handler with a body; it does nothing",
                           engine::ObjectPath(Object()));
        return;
    }
    baseY = currentY = inputRigidbody->rb->Position().y;
}

void HeightController::OnTriggerEnter(engine::Collider& other) {
    if (!inputRigidbody || !other.CompareTag("Prop")) return;
    // Down to the lowest prop seen so far, never up.
    const float y = std::min(currentY, other.GetTransform().Position().y);
    inputRigidbody->MoveY(y - currentY);
    currentY = y;
}

void HeightController::OnTriggerExit(engine::Collider& other) {
    if (!inputRigidbody || !other.CompareTag("Prop")) return;
    // Any prop leaving lifts the body back to its base, even while another is still inside.
    inputRigidbody->MoveY(baseY - currentY);
    currentY = baseY;
}

}  // namespace Game
