/*
 * Trails the root with a point, tilts a part by the point's lag, then eases a velocity towards the
 * gap still left. That velocity moves the point in the next frame.
 */
#include "game/arm/stabilizer.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

void Stabilizer::Describe(engine::TypeInfo<Stabilizer>& t) {
    t.Field("mass", &Stabilizer::mass);
    t.Field("_movePart", &Stabilizer::_movePart);
}
ENGINE_REGISTER_COMPONENT(Stabilizer)

void Stabilizer::OnEnable() {
    _root = &GetTransform();
    stabPOS = GetTransform().Position();
}

void Stabilizer::Update() {
    const float dt = GetWorld().GetTime().deltaTime;
    const float m = mass;
    engine::Transform& self = GetTransform();
    const engine::Vector3 r = _root->Position();
    // The clamp stops the first term at the root on long frames; the velocity term is unclamped
    // and can carry the point past it.
    stabPOS = stabPOS + (r - stabPOS) * engine::Clamp01(dt * 3 * m) + stabVEL * 10.0f * m * dt;
    // The segment tilts about its X by the point's forward lag and about its Z by its sideways lag.
    const engine::Vector3 v = self.InverseTransformPoint(stabPOS);
    const engine::Vector3 l = _root->LocalPosition();
    if (engine::Transform* part = _movePart.Get()) {
        // With mass 1, a forward lag of 0.5 gives an X angle of 3.
        part->SetLocalEulerAngles({(v.z - l.z) * 6 * m, 0, (v.x - l.x) * -6 * m});
    }
    stabVEL = stabVEL + ((r - stabPOS) - stabVEL) * engine::Clamp01(dt * 5);
}
