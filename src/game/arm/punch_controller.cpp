/*
 * Finger events and the two click hooks lead into the same pair of steps. TryStartDrag stores the
 * target's screen depth and its offset from the pointer; Drag adds that offset to the pointer's
 * current world point and moves the target there at a limited speed. A start must come before the
 * drag steps, since they reuse its depth and offset. FixedUpdate works apart from this and only
 * resets the arm's rotation.
 */
#include "game/arm/punch_controller.h"

#include "engine/assets/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/arm/punch_arm.h"

namespace Game {

void PunchController::Describe(engine::TypeInfo<PunchController>& t) {
    t.Field("Center", &PunchController::Center);
    t.Field("Arm", &PunchController::Arm);
    t.Field("DragSpeed", &PunchController::DragSpeed);
    t.Field("DistanceLimit", &PunchController::DistanceLimit);
    t.Method("OnClickDown", &PunchController::OnClickDown);
    t.Method("OnClick", &PunchController::OnClick);
}
ENGINE_REGISTER_COMPONENT(PunchController)

void PunchController::OnEnable() {
    // Listens while enabled. The finger record is not used: positions come from the primary
    // pointer.
    engine::Input& input = GetWorld().Get<engine::Input>();
    Listen(input.onFingerDown, [this](const engine::Finger&) { TryStartDrag(); });
    Listen(input.onFingerUpdate, [this](const engine::Finger&) { Drag(); });
}

void PunchController::OnClickDown(bool a) {
    if (a) TryStartDrag();
}

void PunchController::OnClick(bool) { Drag(); }

engine::Vector3 PunchController::GetMouseWorldPosition() const {
    const engine::Camera* camera = engine::Camera::Main(GetWorld());
    // TryStartDrag and Drag test for the camera themselves, so this fallback serves direct
    // callers.
    if (!camera) return GetTransform().Position();
    const engine::Vector2 pointer = GetWorld().Get<engine::Input>().PointerPosition();
    return camera->ScreenToWorldPoint({pointer.x, pointer.y, mouseZCoord});
}

void PunchController::TryStartDrag() {
    // Grab the target where it stands: the pointer's point plus the offset is the target.
    const engine::Camera* camera = engine::Camera::Main(GetWorld());
    if (!camera) return;
    const engine::Vector3 p = GetTransform().Position();
    // The depth has to be stored before the next line, because GetMouseWorldPosition reads
    // mouseZCoord.
    mouseZCoord = camera->WorldToScreenPoint(p).z;
    mouseOffset = p - GetMouseWorldPosition();
}

void PunchController::Drag() {
    if (!engine::Camera::Main(GetWorld())) return;
    engine::Transform& t = GetTransform();
    const engine::Vector3 w = GetMouseWorldPosition() + mouseOffset;
    // Without a Center the limit is measured from the target's present position, so it restricts
    // how far ahead the goal lies, not the overall reach.
    const engine::Vector3 c = Center ? Center->Position() : t.Position();
    const engine::Vector3 goal = c + engine::ClampMagnitude(w - c, DistanceLimit);
    // At speed 15 and a frame of 1/60 s the target moves at most 0.25 units, and it stops at the
    // goal.
    engine::Vector3 p = engine::MoveTowards(t.Position(), goal, DragSpeed * GetWorld().GetTime().deltaTime);
    // Height is overwritten after the move, so any vertical part of the step uses up speed without
    // showing.
    p.y = kDragHeight;
    t.SetPosition(p);
}

void PunchController::FixedUpdate() {
    if (PunchArm* arm = Arm.Get()) arm->GetTransform().SetRotation(engine::QuatIdentity());
}

}  // namespace Game
