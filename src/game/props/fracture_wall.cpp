#include "game/props/fracture_wall.h"

#include <glm/geometric.hpp>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/player/player.h"
#include "game/props/fracture.h"

void FractureWall::Describe(engine::TypeInfo<FractureWall>& t) {
    t.Field("visualWall", &FractureWall::visualWall);
    t.Field("fractures", &FractureWall::fractures);
    t.Field("punchImpulse", &FractureWall::punchImpulse);
    t.Field("propImpulse", &FractureWall::propImpulse);
    t.Field("enemyImpulse", &FractureWall::enemyImpulse);
}
ENGINE_REGISTER_COMPONENT(FractureWall)

namespace {

// A prop hitting the player neither pushes nor fails it; the wall tells it all the same.
void TellPlayer(engine::SceneObject& other) {
    if (Game::Player* player = other.GetComponentInParent<Game::Player>()) {
        player->PropHit(engine::Vector3(0.0f), other.GetTransform().Position());
    }
}

}  // namespace

void FractureWall::Awake() {
    collider = GetComponent<engine::Collider>();
    rb = GetComponent<engine::RigidBody>();
    // A wall put together wrongly still breaks as far as it can; say once what it lacks.
    int missingPieces = 0;
    for (const auto& piece : fractures) missingPieces += !piece;
    if (!collider || !rb || !visualWall || fractures.empty() || missingPieces > 0) {
        engine::Log::Error("{}: FractureWall needs a collider, a RigidBody, visualWall and its pieces "
                           "(collider {}, body {}, visual {}, pieces {}, {} of them empty)",
                           engine::ObjectPath(Object()), collider ? "ok" : "missing", rb ? "ok" : "missing",
                           visualWall ? "ok" : "missing", fractures.size(), missingPieces);
    }
}

void FractureWall::DestroyWall() {
    if (firstPunch) return;
    firstPunch = true;
    if (visualWall) visualWall->SetActive(false);
    for (const auto& piece : fractures) {
        // A piece that has already gone (destroyed with its object) simply counts as absent.
        if (!piece) continue;
        if (engine::RigidBody* body = piece->Rb()) body->SetKinematic(false);
        if (engine::Collider* c = piece->GetCollider()) {
            c->SetEnabled(true);
            c->SetTrigger(false);
        }
    }
    if (collider) collider->SetEnabled(false);
    if (rb) rb->SetKinematic(true);
}

void FractureWall::Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) {
    DestroyWall();
    for (const auto& piece : fractures) {
        if (piece) piece->Explode(force, epicenter, radius);
    }
}

void FractureWall::OnTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.Object().Tag();
    // Whatever of these kinds reaches into the wall breaks it, however slowly.
    if ((tag == "Punch" || tag == "Prop" || tag == "Enemy" || tag == "EnemyInactive") && !firstPunch) DestroyWall();
    if (tag == "Player") TellPlayer(other.Object());
}

void FractureWall::OnCollisionEnter(const engine::Collision& collision) {
    // The tag is the one on the collider that struck: the arm's solid "Punch" sphere sits on a
    // child of the fist's body, and the wall must feel that sphere.
    engine::SceneObject& other = *collision.object;
    const std::string& tag = other.Tag();
    const float impulse = glm::length(collision.impulse);
    engine::Log::Info("tag = {}, impulse = {}", tag, impulse);
    // No sign test on the thresholds: a negative one lets any impulse through.
    const bool breaks = (tag == "Punch" && impulse >= punchImpulse) || (tag == "Prop" && impulse >= propImpulse) ||
                        (tag == "EnemyInactive" && impulse >= enemyImpulse) || tag == "Enemy";
    if (breaks) DestroyWall();
    if (tag == "Player") TellPlayer(other);
}
