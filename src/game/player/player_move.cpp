/*
 * Each Update moves the object along its forward axis by speed times deltaTime, then places the
 * object tagged MainCamera relative to the new position.
 */
#include "game/player/player_move.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

void PlayerMove::Describe(engine::TypeInfo<PlayerMove>& t) {
    t.Field("speed", &PlayerMove::speed);
    t.Field("camOffsetZ", &PlayerMove::camOffsetZ);
    t.Field("camOffsetY", &PlayerMove::camOffsetY);
}
ENGINE_REGISTER_COMPONENT(PlayerMove)

void PlayerMove::Update() {
    engine::Transform& t = GetTransform();
    const engine::Vector3 f = t.Forward();
    t.SetPosition(t.Position() + f * speed * GetWorld().GetTime().deltaTime);
    if (engine::SceneObject* cam = GetWorld().GetScene().FindWithTag("MainCamera")) {
        const engine::Vector3 p = t.Position();
        // With f = (0, 0, 1) and the default offsets, an object at (0, 0, 10) puts the camera at
        // (0, 9, 3).
        cam->GetTransform().SetPosition(engine::Vector3(p.x + f.x * camOffsetZ, p.y + camOffsetY, p.z + f.z * camOffsetZ));
    }
}
