#include "game/arm/punch_controller.h"

#include "engine/scene/type_registry.h"
#include "engine/core/ray.h"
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

void PunchController::Awake() { restLocal = GetTransform().LocalPosition(); }

void PunchController::OnEnable() {
    // Listens while enabled. The finger record is not used: positions come from the primary
    // pointer.
    engine::Input& input = GetWorld().Get<engine::Input>();
    // The target itself moves once a frame, in Update, whether a finger drags it or it springs
    // back: the fist's probe measures its motion against the frame times it was made in.
    Listen(input.onFingerDown, [this](const engine::Finger&) { TryStartDrag(); });
    Listen(input.onFingerUp, [this](const engine::Finger&) { dragging = false; });
    dragging = false;
}

void PunchController::OnClickDown(bool a) {
    if (a) TryStartDrag();
}

void PunchController::OnClick(bool) { Drag(); }

engine::Vector3 PunchController::GetMouseWorldPosition() const {
    const engine::Camera* camera = engine::Camera::Main(GetWorld());
    const engine::Vector3 here = GetTransform().Position();
    if (!camera) return here;
    const engine::Vector2 pointer = GetWorld().Get<engine::Input>().PointerPosition();
    const engine::Ray ray = camera->ScreenPointToRay({pointer.x, pointer.y, 0});
    // The point of the horizontal plane through the target that the finger covers on screen: the
    // glove is drawn there, under the finger, wherever the finger goes. A ray that does not come
    // down to the plane (the finger above the horizon) points at the far end of the reach.
    const float h = here.y - ray.origin.y;
    if (ray.direction.y < -1e-4f && h < 0) return ray.origin + ray.direction * (h / ray.direction.y);
    engine::Vector3 flat{ray.direction.x, 0, ray.direction.z};
    flat = engine::Normalized(flat);
    const engine::Vector3 c = Center ? Center->Position() : here;
    return engine::Vector3(c.x, here.y, c.z) + flat * DistanceLimit;
}

void PunchController::TryStartDrag() {
    const engine::Camera* camera = engine::Camera::Main(GetWorld());
    if (!camera) return;
    mouseZCoord = camera->WorldToScreenPoint(GetTransform().Position()).z;
    mouseOffset = engine::Vector3(0);
    dragging = true;
}

void PunchController::MoveTowardsGoal(engine::Vector3 goal) {
    engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    const engine::Vector3 c = Center ? Center->Position() : p;
    // The reach is a ball around the shoulder, measured across the ground: the height is the
    // height controller's.
    engine::Vector3 across{goal.x - c.x, 0, goal.z - c.z};
    across = engine::ClampMagnitude(across, DistanceLimit);
    goal = {c.x + across.x, p.y, c.z + across.z};
    t.SetPosition(engine::MoveTowards(p, goal, DragSpeed * GetWorld().GetTime().deltaTime));
}

void PunchController::Drag() {
    if (!engine::Camera::Main(GetWorld())) return;
    MoveTowardsGoal(GetMouseWorldPosition() + mouseOffset);
}

void PunchController::Update() {
    // A held finger keeps pulling the target under it, moving or not, as the character runs on;
    // with no finger down the target springs back to its rest place beside the character.
    if (dragging) {
        Drag();
        return;
    }
    const engine::Transform* parent = GetTransform().Parent();
    MoveTowardsGoal(parent ? parent->TransformPoint(restLocal) : restLocal);
}

void PunchController::FixedUpdate() {
    if (PunchArm* arm = Arm.Get()) arm->GetTransform().SetRotation(engine::QuatIdentity());
}

}  // namespace Game
