#include "app/perception.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "flow/game_factory.h"
#include "game/arm/punch_arm.h"
#include "game/arm/punch_controller.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/enemies/enemy_run.h"
#include "game/level.h"
#include "game/player/player.h"
#include "game/props/bullet.h"
#include "game/props/default_prop.h"
#include "game/props/explosion_hit_prop.h"
#include "game/props/fracture_wall.h"

namespace app {

namespace {

float Flat(const engine::Vector3& a, const engine::Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Calls `f` on every component of type T on `object` and its active descendants.
template <class T, class F>
void ForEach(engine::SceneObject& object, F&& f) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components()) {
        if (c->IsDestroying()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) f(*t);
    }
    for (engine::Transform* child : object.GetTransform().Children()) ForEach<T>(child->Object(), f);
}

}  // namespace

bool Perception::Look(engine::World& world, Game::Level& level) {
    threats_.clear();
    livingEnemies_.clear();
    Game::Player* player = level.GameFactory() ? level.GameFactory()->Player() : nullptr;
    if (!player) return false;
    auto* controller = player->Object().GetComponentInChildren<Game::PunchController>();
    if (!controller) return false;
    player_ = player->GetTransform().Position();
    playerSpeed_ = player->Velocity();
    target_ = controller->GetTransform().Position();
    fist_ = controller->Arm ? controller->Arm->GetTransform().Position() : target_;
    SenseEnemies(level);
    SenseBullets(world);
    SenseProps(level);
    return true;
}

void Perception::SenseEnemies(Game::Level& level) {
    for (Game::Enemies::EnemyBehaviour* e : level.GetEnemies()) {
        if (!e->IsEnemyAlive()) continue;
        Threat t;
        t.kind = ThreatKind::Enemy;
        t.object = &e->Object();
        t.position = e->GetTransform().Position();
        if (auto* runner = dynamic_cast<Game::Enemies::EnemyRun*>(e); runner && runner->IsRun()) {
            t.velocity = runner->GetTransform().Forward() * runner->speed;
        }
        t.radius = 0.35f;
        threats_.push_back(t);
        livingEnemies_.push_back(t.position);
    }
}

void Perception::SenseBullets(engine::World& world) {
    // Bullets belong to the run-time registry, not to the level.
    world.GetScene().ForEachObjectOfType<Game::Props::Bullet>([&](Game::Props::Bullet& b) {
        if (b.IsPunched() || b.IsReflect()) return;
        Threat t;
        t.kind = ThreatKind::Bullet;
        t.object = &b.Object();
        t.position = b.GetTransform().Position();
        t.velocity = b.VelocityDirection() * b.CurrentVelocity();
        t.radius = 0.2f;
        // Only those coming at the character.
        const engine::Vector3 toPlayer = player_ - t.position;
        if (t.velocity.x * toPlayer.x + t.velocity.z * toPlayer.z <= 0) return;
        threats_.push_back(t);
    });
}

void Perception::SenseProps(Game::Level& level) {
    ForEach<Game::Props::ExplosionHitProp>(level.Object(), [&](Game::Props::ExplosionHitProp& barrel) {
        if (barrel.CurrentState() != Game::Props::ExplosionHitProp::State::None) return;
        const engine::Vector3 p = barrel.GetTransform().Position();
        const engine::Vector3* nearest = nullptr;
        for (const engine::Vector3& e : livingEnemies_) {
            if (Flat(p, e) < barrel.explosionRadius * 0.85f && (!nearest || Flat(p, e) < Flat(p, *nearest))) nearest = &e;
        }
        if (!nearest) return;
        threats_.push_back({ThreatKind::Barrel, &barrel.Object(), p, {0, 0, 0}, 0.45f, *nearest});
    });
    ForEach<FractureWall>(level.Object(), [&](FractureWall& wall) {
        if (wall.firstPunch) return;
        threats_.push_back({ThreatKind::Wall, &wall.Object(), wall.GetTransform().Position(), {0, 0, 0}, 0.4f});
    });
    ForEach<Game::Props::DefaultProp>(level.Object(), [&](Game::Props::DefaultProp& crate) {
        threats_.push_back({ThreatKind::Crate, &crate.Object(), crate.GetTransform().Position(), {0, 0, 0}, 0.5f});
    });
}

int UnexplodedBarrels(Game::Level& level) {
    int n = 0;
    ForEach<Game::Props::ExplosionHitProp>(level.Object(), [&](Game::Props::ExplosionHitProp& barrel) {
        n += barrel.CurrentState() == Game::Props::ExplosionHitProp::State::Explode ? 0 : 1;
    });
    return n;
}

int KnockedOutEnemies(Game::Level& level) {
    int n = 0;
    for (const Game::Enemies::EnemyBehaviour* e : level.GetEnemies()) n += e->IsEnemyAlive() ? 0 : 1;
    return n;
}

}  // namespace app
