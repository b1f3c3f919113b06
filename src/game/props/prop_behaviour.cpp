/*
 * Sorts a prop's contacts into game events and gives the kinds of prop shared helpers for reacting
 * to them. Trigger contacts are graded by the arm's speed and collisions by the size of their
 * impulse; the two Hit overloads then call the virtual handlers. Enemies and the player are told
 * of a hit before the prop's own handler runs. Sound, haptics, camera shake and particles are
 * reached through the level, so until it is set the getters return null and no particle is
 * spawned.
 */
#include "game/props/prop_behaviour.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/arm/punch_arm.h"
#include "game/camera/camera_follow.h"
#include "game/camera/camera_shaker.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/level.h"
#include "game/player/player.h"
#include "services/dynamic_objects/i_dynamic_objects.h"
#include "services/i_game_factory.h"

namespace Game::Props {

PropBehaviour::PropBehaviour() : MinimumPush(200), MaximumPush(300), MultiplyPush(500) {}

void PropBehaviour::Describe(engine::TypeInfo<PropBehaviour>& t) {
    t.Field("MinimumPush", &PropBehaviour::MinimumPush);
    t.Field("MaximumPush", &PropBehaviour::MaximumPush);
    t.Field("MultiplyPush", &PropBehaviour::MultiplyPush);
    t.Field("impulseToPunch", &PropBehaviour::impulseToPunch);
    t.Field("impulseToHardPunch", &PropBehaviour::impulseToHardPunch);
    t.Field("impulseFromProp", &PropBehaviour::impulseFromProp);
    t.Field("explosionForce", &PropBehaviour::explosionForce);
}
ENGINE_REGISTER_COMPONENT(PropBehaviour)

const PunchArm* PropBehaviour::FindPunchArm(const engine::Collider& other) {
    // Looks on the collider's own object only, so a PunchArm on a parent does not count.
    return other.Object().GetComponent<PunchArm>();
}

engine::Vector3 PropBehaviour::ArmVelocity(const PunchArm& arm) { return arm.Velocity(); }
engine::Vector3 PropBehaviour::ArmDir(const PunchArm& arm) { return arm.Dir; }

engine::Vector3 PropBehaviour::FirstContactPoint(const engine::Collision& collision, const engine::Vector3& self) {
    if (collision.ContactCount() > 0) return collision.GetContact(0).point;
    return collision.collider ? collision.collider->ClosestPoint(self) : self;
}

void PropBehaviour::Hit(engine::Collider& other) {
    const PunchArm* arm = FindPunchArm(other);
    if (!arm) return;
    const float s = engine::Magnitude(ArmVelocity(*arm));
    // The hard threshold is tested first, so one contact raises one punch event at most. With
    // impulseToPunch 2 and impulseToHardPunch 5, speed 6 gives HardPunch and speed 3 gives Punch;
    // with impulseToHardPunch at -1, speed 6 gives Punch.
    if (Passes(s, impulseToHardPunch)) {
        HardPunch(other);
    } else if (Passes(s, impulseToPunch)) {
        Punch(other);
    }
}

void PropBehaviour::Hit(const engine::Collision& collision) {
    if (!collision.collider) return;
    const engine::SceneObject& otherObject = collision.collider->Object();
    const float m = engine::Magnitude(collision.impulse);
    if (otherObject.CompareTag("Punch")) {
        if (Passes(m, impulseToHardPunch)) {
            HardPunch(collision);
        } else if (Passes(m, impulseToPunch)) {
            Punch(collision);
        }
    }
    if (otherObject.CompareTag("Prop") && Passes(m, impulseFromProp)) PropPunch(collision);
    CheckEnemyHit(collision);
    if (otherObject.CompareTag("Player")) {
        engine::SceneObject* body = collision.BodyObject();
        if (Player* player = body ? body->GetComponentInParent<Player>() : nullptr) {
            // The sign is turned because the player is the other side of the contact;
            // CheckEnemyHit does the same for an enemy.
            player->PropHit(-collision.impulse, FirstContactPoint(collision, GetTransform().Position()));
        }
        // Follows from the tag alone, even when no Player component was found, whereas EnemyHit
        // needs the enemy component.
        PlayerHit(collision);
    }
}

void PropBehaviour::CheckEnemyHit(const engine::Collision& collision) {
    if (!collision.collider || !collision.collider->Object().CompareTag("Enemy")) return;
    engine::SceneObject* body = collision.BodyObject();
    // The tag is read from the collider that touched, but the component is looked up on the body's
    // object, since a limb's collider can sit on a child.
    auto* enemy = body ? body->GetComponent<Enemies::EnemyBehaviour>() : nullptr;
    if (!enemy) return;
    enemy->TriggerRagdollProp(-collision.impulse, FirstContactPoint(collision, GetTransform().Position()));
    EnemyHit(collision);
}

Services::Audio::AudioService* PropBehaviour::Audio() const { return level ? level->AudioService() : nullptr; }
Services::Haptic::HapticService* PropBehaviour::Haptic() const { return level ? level->HapticService() : nullptr; }
CameraShaker* PropBehaviour::Shaker() const {
    Infrastructure::IGameFactory* factory = level ? level->GameFactory() : nullptr;
    CameraFollow* camera = factory ? factory->CameraFollow() : nullptr;
    return camera ? camera->shaker.Get() : nullptr;
}

void PropBehaviour::SpawnParticle(const engine::TemplateRef& effect, const engine::Vector3& position) const {
    // The registry is checked before the copy is made, so that no effect is created without an
    // owner to clear it on a reset.
    if (!effect || !level || !level->DynamicObjects()) return;
    engine::SceneObject& copy = GetWorld().Instantiate(*effect, position, engine::QuatIdentity());
    // Effects play on creation (or are told to here) and remove themselves once played out; the
    // registry owns them until then, so a reset clears whatever is still burning.
    for (const auto& c : copy.Components()) {
        if (auto* fx = dynamic_cast<engine::ParticleEffect*>(c.get()); fx && !fx->IsPlaying()) fx->Play();
    }
    level->DynamicObjects()->AddObject("particle", &copy);
}

void PropBehaviour::PushByArm(const PunchArm& arm, engine::RigidBody& body, float massFactor) const {
    // The lower bound wins over the upper one when a template sets them the wrong way round.
    float a = MultiplyPush * engine::Magnitude(ArmVelocity(arm)) * massFactor;
    // With the default limits and massFactor 1, arm speed 0.3 gives 150, raised to 200; 0.5 gives
    // 250, kept; 1 gives 500, cut to 300. Even a very slow punch therefore pushes with
    // MinimumPush.
    a = std::max(std::min(a, MaximumPush), MinimumPush);
    body.AddForce(a * ArmDir(arm), engine::ForceMode::Impulse);
}

}  // namespace Game::Props
