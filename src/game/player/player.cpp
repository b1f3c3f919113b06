#include "game/player/player.h"

#include "engine/anim/animator.h"
#include "engine/scene/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/level.h"
#include "game/player/rag_doll_controller.h"
#include "services/i_game_factory.h"

namespace Game {

void Player::Describe(engine::TypeInfo<Player>& t) {
    t.RequiredField("ragDollController", &Player::ragDollController);
    t.Field("defaultSpeed", &Player::defaultSpeed);
    t.Field("animMultiplier", &Player::animMultiplier);
    t.RequiredField("animator", &Player::animator);
    t.Field("IsImmortal", &Player::IsImmortal);
}
ENGINE_REGISTER_COMPONENT(Player)

void Player::Awake() {
    // The character stands still until play starts.
    animator->SetEnabled(true);
    state = PlayerState::Animated;
    animator->SetEnabled(false);
}

void Player::Init(Infrastructure::IGameFactory* factory) {
    gameFactory = factory;
    speedMultiplier = 1;
}

void Player::StartGame() {
    isPlay = true;
    animator->SetEnabled(true);
    animator->SetBool("isStart", true);
}

void Player::StopGame() {
    isPlay = false;
    animator->SetBool("isStart", false);
}

void Player::Update() {
    if (!isPlay) return;
    // Playback follows the ground speed: the defaults give 0.2 × 5 = 1, and a speed multiplier of
    // 1.5 gives 7.5 units per second played at 1.5.
    animator->speed = animMultiplier * Velocity();
    engine::Transform& t = GetTransform();
    t.SetPosition(t.Position() + Direction() * Velocity() * GetWorld().GetTime().deltaTime);
}

void Player::OnTriggerEnter(engine::Collider& other) {
    // Immortality covers trigger contacts only; BulletHit reaches FailPlayer without this test.
    if (!isPlay || IsImmortal) return;
    if (other.CompareTag("Enemy")) FailPlayer();
    if (other.CompareTag("Bullet")) FailPlayer();
}

void Player::OnCollisionEnter(const engine::Collision& collision) {
    // The character moves a whole frame's distance at a time. After a long frame its solid body
    // may stand deep in an enemy at the first physics step that sees them meet, and the solver
    // throws the enemy clear in that same step, before the wider trigger around the body ever
    // overlaps it. That touch is still a touch: it fails the level the same as the trigger's, so
    // whether an enemy in the way fails the level never depends on the frame times.
    if (!isPlay || IsImmortal || !collision.collider) return;
    if (collision.collider->CompareTag("Enemy")) FailPlayer();
}

void Player::BulletHit() { FailPlayer(); }

void Player::PropHit(const engine::Vector3&, const engine::Vector3&) {}

void Player::FailPlayer() {
    // The animator goes off before the bones are freed, so that it does not pose a skeleton that
    // physics now moves.
    animator->SetEnabled(false);
    ragDollController->Enable();
    state = PlayerState::RagDoll;
    if (Level* level = gameFactory->Level()) level->Fail();
}

}  // namespace Game
