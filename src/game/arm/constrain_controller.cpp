/*
 * Combines the clamp flags of the constraints on its own object into one flag on the drag
 * component, rewritten every frame.
 */
#include "game/arm/constrain_controller.h"

#include "engine/scene/type_registry.h"
#include "engine/input/axis_constraint.h"
#include "engine/input/local_position_constraint.h"
#include "engine/scene/scene_object.h"
#include "game/arm/pinch_circle_constraint.h"
#include "game/arm/pinch_drag_translate_rigidbody.h"

void ConstrainController::Describe(engine::TypeInfo<ConstrainController>&) {}
ENGINE_REGISTER_COMPONENT(ConstrainController)

void ConstrainController::Awake() {
    axisConstraint = GetComponent<engine::AxisConstraint>();
    localPositionConstraint = GetComponent<engine::LocalPositionConstraint>();
    circleConstraint = GetComponent<Pinch::PinchCircleConstraint>();
    drag = GetComponent<Pinch::PinchDragTranslateRigidbody>();
}

void ConstrainController::Update() {
    Pinch::PinchDragTranslateRigidbody* d = drag.Get();
    if (!d) return;
    // PinchCircleConstraint sets its flag in LateUpdate, after this runs, so its value here comes
    // from the previous frame's clamp. Assigning the whole OR also clears the flag once no
    // constraint reports a clamp.
    d->isConstrain = (axisConstraint && axisConstraint->isConstrain) ||
                     (circleConstraint && circleConstraint->isConstrain) ||
                     (localPositionConstraint && localPositionConstraint->isConstrain);
}
