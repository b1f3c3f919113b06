#pragma once
// The standing enemy: it only stands in the way and reacts.

#include "game/enemies/enemy_behaviour.h"

namespace Game::Enemies {

class Enemy : public EnemyBehaviour {
public:
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::TypeInfo<Enemy>& t);
};

}  // namespace Game::Enemies
