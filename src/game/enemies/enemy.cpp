/*
 * Passes engine callbacks to the inherited checks: triggers carry the arm's punches, collisions
 * carry knocked-out bodies and bullets.
 */
#include "game/enemies/enemy.h"

namespace Game::Enemies {

void Enemy::Describe(engine::TypeInfo<Enemy>& t) { t.Base<EnemyBehaviour>(); }
ENGINE_REGISTER_COMPONENT(Enemy)

void Enemy::Update() { CheckY(); }

void Enemy::OnTriggerEnter(engine::Collider& other) { Hit(other); }

void Enemy::OnCollisionEnter(const engine::Collision& collision) { Hit(collision); }

}  // namespace Game::Enemies
