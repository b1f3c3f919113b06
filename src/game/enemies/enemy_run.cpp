/*
 * Charges the player by setting the root body's velocity in physics steps, while the fall check
 * runs in the frame update. Each step first decides by distance whether to run, then turns, then
 * moves, and all of it depends on isPlay, which a knock-out clears through StopGame. Init must
 * come first, as it supplies target.
 */
#include "game/enemies/enemy_run.h"

#include "engine/anim/animator.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/level.h"
#include "game/player/player.h"
#include "services/i_game_factory.h"
#include "services/utils/set_utils.h"

namespace Game::Enemies {

void EnemyRun::Describe(engine::TypeInfo<EnemyRun>& t) {
    t.Base<EnemyBehaviour>();
    t.Field("speed", &EnemyRun::speed);
    t.Field("rotateLerp", &EnemyRun::rotateLerp);
    t.Field("distanceToPlayer", &EnemyRun::distanceToPlayer);
    t.Field("target", &EnemyRun::target);
}
ENGINE_REGISTER_COMPONENT(EnemyRun)

void EnemyRun::Awake() {
    EnemyBehaviour::Awake();
    isPlay = false;
}

void EnemyRun::Init(Level* owner) {
    EnemyBehaviour::Init(owner);
    target = &owner->GameFactory()->Player()->GetTransform();
}

void EnemyRun::StopGame() {
    // The base version is not called, so its isPlay reset is repeated here.
    isPlay = false;
    StopRun();
}

void EnemyRun::StartRun() {
    isRun = true;
    animator->SetBool("isRun", true);
}

void EnemyRun::StopRun() {
    isRun = false;
    animator->SetBool("isRun", false);
}

void EnemyRun::Update() { CheckY(); }

void EnemyRun::FixedUpdate() {
    if (!isPlay) return;
    CalculateDistance();
    if (isRun) {
        // Turning comes first so that the velocity set next follows this step's facing.
        RotateToTarget();
        MoveToTarget();
    }
}

void EnemyRun::CalculateDistance() {
    if (currentState == EnemyState::RagDoll) return;
    if (glm::distance(GetTransform().Position(), target->Position()) <= distanceToPlayer) {
        StartRun();
    } else {
        StopRun();
    }
}

void EnemyRun::RotateToTarget() {
    engine::Transform& t = GetTransform();
    const engine::Vector3 look = engine::Normalized(SetUtils::Vector3SetY(target->Position() - t.Position(), 0));
    const engine::Quaternion wanted = engine::LookRotation(look, engine::Vec3::up);
    // At rotateLerp 180 and a step of 0.02 s the turn is at most 3.6 degrees.
    t.SetRotation(engine::RotateTowards(t.Rotation(), wanted, rotateLerp * GetWorld().GetTime().fixedDeltaTime));
}

void EnemyRun::MoveToTarget() { rigidbody->SetVelocity(GetTransform().Forward() * speed); }

void EnemyRun::OnTriggerEnter(engine::Collider& other) { Hit(other); }

void EnemyRun::OnCollisionEnter(const engine::Collision& collision) { Hit(collision); }

}  // namespace Game::Enemies
