/*
 * Carries a wall piece from its first impact to its removal, and lets an explosion that reaches
 * the piece break the wall. A collision sets a one-way flag and starts two timers, the alpha fade
 * and the delayed destruction, both stopped in OnDestroy. Explode starts neither timer: the fade
 * waits for a collision.
 */
#include "game/props/fracture.h"

#include <glm/geometric.hpp>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"
#include "game/props/fracture_wall.h"

void Fracture::Describe(engine::TypeInfo<Fracture>& t) {
    t.Field("_fadeToDelay", &Fracture::_fadeToDelay);
    t.Field("explosionForce", &Fracture::explosionForce);
}
ENGINE_REGISTER_COMPONENT(Fracture)

void Fracture::Awake() {
    rb = GetComponent<engine::RigidBody>();
    collider = GetComponent<engine::Collider>();
    meshRenderer = GetComponent<engine::MeshRenderer>();
    wall = GetComponentInParent<FractureWall>(true);
    if (!rb || !collider || !meshRenderer) {
        engine::Log::Error("{}: Fracture needs a RigidBody, a collider and a MeshRenderer on its object "
                           "(body {}, collider {}, renderer {})",
                           engine::ObjectPath(Object()), rb ? "ok" : "missing", collider ? "ok" : "missing",
                           meshRenderer ? "ok" : "missing");
    }
}

void Fracture::Init(FractureWall* owner) { wall = owner; }

void Fracture::Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) {
    // The wall must break first: DestroyWall clears the kinematic flag on its pieces' bodies, and
    // a kinematic body does not respond to forces. When FractureWall::Explode is the caller, the
    // wall is already marked broken, so this call returns at once.
    if (wall) wall->DestroyWall();
    if (rb) rb->AddExplosionForce(glm::length(force) * explosionForce, epicenter, radius, 0, engine::ForceMode::Force);
}

void Fracture::OnCollisionEnter(const engine::Collision&) {
    // Only the first impact counts: a piece hit again while it fades keeps its fade.
    if (_isDestroying) return;
    _isDestroying = true;
    StartFade();
}

void Fracture::StartFade() {
    tween.Kill();
    auto& tweens = GetWorld().Get<engine::Tweens>();
    // The setters capture this reference, not the component, and test it on each use in case the
    // renderer has gone.
    engine::Ref<engine::MeshRenderer> target = meshRenderer;
    tween = tweens
                .To<float>([target] { return target ? target->GetColor().a : 0.0f; },
                           [target](float a) {
                               if (!target) return;
                               engine::Color c = target->GetColor();
                               c.a = a;
                               target->SetColor(c);
                           },
                           0.0f, kFadeSeconds)
                .SetDelay(_fadeToDelay)
                .SetEase(engine::Ease::OutSine)
                .SetTarget(*this);
    engine::SceneObject* self = &Object();
    // Counted from the impact, not from the fade's end: with the default delay, 3 + 2.5 + 0.1 =
    // 5.6 seconds.
    destroyCall = tweens.DelayedCall(_fadeToDelay + kFadeSeconds + kDestroyAfterFadeSeconds,
                                     [self] { engine::Destroy(self); });
    destroyCall.SetTarget(*this);
}

void Fracture::OnDestroy() {
    tween.Kill();
    // The delayed call holds a plain pointer to the object, so it must not outlive it.
    destroyCall.Kill();
}
