/*
 * Turns a held pointer into a target position. A press latches mouseDown; until the release, each
 * frame casts a ray from the main camera through the pointer, puts the target above the hit and
 * passes that position to the spring.
 */
#include "game/arm/spring_controller.h"

#include "engine/anim/spring_to_target.h"
#include "engine/scene/type_registry.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Game {

void SpringController::Describe(engine::TypeInfo<SpringController>& t) {
    t.Field("target", &SpringController::target);
    t.Field("spring", &SpringController::spring);
}
ENGINE_REGISTER_COMPONENT(SpringController)

void SpringController::Update() {
    engine::World& world = GetWorld();
    const engine::Input& input = world.Get<engine::Input>();
    // A press that began on a button is the UI's: it never drags the arm.
    if (input.PointerPressed() && !input.PointerOverGui() && !mouseDown) mouseDown = true;
    // Tested after the press, so a press and release seen in one frame leave no drag behind.
    if (input.PointerReleased()) {
        mouseDown = false;
        return;
    }
    if (!mouseDown || !target) return;
    const engine::Camera* camera = engine::Camera::Main(world);
    if (!camera) return;
    const engine::Vector2 pointer = input.PointerPosition();
    const engine::Ray ray = camera->ScreenPointToRay({pointer.x, pointer.y, 0});
    engine::RaycastHit hit;
    if (!world.Get<engine::PhysicsWorld>().Raycast(ray.origin, ray.direction, hit)) return;
    // A hit at (2, 0.3, 5) puts the target at (2, 1.4, 5).
    target->SetPosition({hit.point.x, kTargetHeight, hit.point.z});
    if (engine::SpringToTarget3D* s = spring.Get()) s->SpringTo(target->Position());
}

}  // namespace Game
