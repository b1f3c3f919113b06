/*
 * Builds a frame's list of things the fist should deal with from the live level. Look is the
 * entry: Track lists the level's props when the level changes, then the character and its fist are
 * found, and the Sense methods append to threats_. Their order matters, because bullets are judged
 * against player_ and barrels against livingEnemies_, which SenseEnemies fills. Listed props are
 * held as Refs and tested again at each look. The two functions at the end count barrels and
 * enemies straight from the level, without a Perception.
 */
#include "app/perception.h"

#include <algorithm>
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
#include "services/dynamic_objects/dynamic_objects.h"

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

// Collects a Ref to every component of type T on `object` and all its descendants, active or
// not, in tree order.
template <class T>
void ListAll(engine::SceneObject& object, std::vector<engine::Ref<T>>& out) {
    // Inactive objects are listed too, because they may be switched on later and the list is made
    // once per level; ForEachListed does the active test at each use.
    for (const auto& c : object.Components()) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
    }
    for (engine::Transform* child : object.GetTransform().Children()) ListAll<T>(child->Object(), out);
}

// Calls `f` on each listed component that a walk of the active tree would meet now: still there,
// not being destroyed, on an active object.
template <class T, class F>
void ForEachListed(const std::vector<engine::Ref<T>>& list, F&& f) {
    for (const auto& ref : list) {
        T* t = ref.Get();
        if (t && !t->IsDestroying() && t->Object().ActiveInHierarchy()) f(*t);
    }
}

}  // namespace

void Perception::Track(Game::Level& level) {
    // The rest runs only when the level differs from the last one. runners_ and dynamicObjects_
    // hold raw pointers that came with the old level, so they have to be dropped or replaced here.
    // Props added to the tree later are not listed until another level comes.
    if (level_.Get() == &level) return;
    level_ = &level;
    barrels_.clear();
    walls_.clear();
    crates_.clear();
    runners_.clear();
    bullets_.clear();
    ListAll(level.Object(), barrels_);
    ListAll(level.Object(), walls_);
    ListAll(level.Object(), crates_);
    dynamicObjects_ = dynamic_cast<Services::DynamicObjects::DynamicObjects*>(level.DynamicObjects());
    playerRef_.Reset();
    controller_.Reset();
}

bool Perception::Look(engine::World& world, Game::Level& level) {
    // Cleared before the first return, so a false result goes with an empty threat list; the
    // positions keep their values from the last good look.
    threats_.clear();
    livingEnemies_.clear();
    Track(level);
    Game::Player* player = level.GameFactory() ? level.GameFactory()->Player() : nullptr;
    if (!player) return false;
    if (playerRef_.Get() != player || !controller_) {
        playerRef_ = player;
        controller_ = player->Object().GetComponentInChildren<Game::PunchController>();
    }
    Game::PunchController* controller = controller_.Get();
    if (!controller || !controller->Object().ActiveInHierarchy() || controller->IsDestroying()) {
        // As a search of the character's active objects would find it: not at all, or another one.
        controller = player->Object().GetComponentInChildren<Game::PunchController>();
        controller_ = controller;
        if (!controller) return false;
    }
    player_ = player->GetTransform().Position();
    playerSpeed_ = player->Velocity();
    target_ = controller->GetTransform().Position();
    fist_ = controller->Arm ? controller->Arm->GetTransform().Position() : target_;
    SenseEnemies(level);
    SenseBullets(world);
    SenseProps();
    return true;
}

void Perception::SenseEnemies(Game::Level& level) {
    for (Game::Enemies::EnemyBehaviour* e : level.GetEnemies()) {
        if (!e->IsEnemyAlive()) continue;
        Threat t;
        t.kind = ThreatKind::Enemy;
        t.object = &e->Object();
        t.position = e->GetTransform().Position();
        // The dynamic_cast is done once per enemy and its result kept, null included, so an enemy
        // that is no runner is not cast again each frame.
        auto known = std::find_if(runners_.begin(), runners_.end(), [e](const auto& r) { return r.first == e; });
        if (known == runners_.end()) {
            runners_.emplace_back(e, dynamic_cast<const Game::Enemies::EnemyRun*>(e));
            known = runners_.end() - 1;
        }
        if (const Game::Enemies::EnemyRun* runner = known->second; runner && runner->IsRun()) {
            t.velocity = runner->GetTransform().Forward() * runner->speed;
        }
        t.radius = 0.35f;
        threats_.push_back(t);
        livingEnemies_.push_back(t.position);
    }
}

void Perception::SenseBullet(const Game::Props::Bullet& b) {
    if (b.IsPunched() || b.IsReflect()) return;
    Threat t;
    t.kind = ThreatKind::Bullet;
    t.object = &b.Object();
    t.position = b.GetTransform().Position();
    t.velocity = b.VelocityDirection() * b.CurrentVelocity();
    t.radius = 0.2f;
    // Only those coming at the character.
    const engine::Vector3 toPlayer = player_ - t.position;
    // The dot product on the ground plane is positive when the bullet closes in: at x = 0 with
    // velocity 10 and the character at x = 5 it is 50; flying away it is -50 and the bullet is
    // dropped. It tells direction only, so a bullet that will pass by counts too.
    if (t.velocity.x * toPlayer.x + t.velocity.z * toPlayer.z <= 0) return;
    threats_.push_back(t);
}

void Perception::SenseBullets(engine::World& world) {
    if (!dynamicObjects_) {
        world.GetScene().ForEachObjectOfType<Game::Props::Bullet>([&](Game::Props::Bullet& b) { SenseBullet(b); });
        return;
    }
    const Services::DynamicObjects::DynamicRecord* group = dynamicObjects_->Group(Game::Props::Bullet::kGroup);
    if (!group) return;  // made with the first shot
    // The gunners' bullets are kept in their group in the order they were fired, which is the
    // order they were made in.
    for (const engine::Ref<engine::SceneObject>& ref : group->Objects()) {
        const engine::SceneObject* o = ref.Get();
        if (!o || o->IsDestroying() || !o->ActiveInHierarchy()) continue;
        const uint64_t id = o->InstanceId();
        // bullets_ stays sorted by object id, because a new entry goes in exactly where
        // lower_bound points; the binary search depends on that. The component is looked up only
        // for an id that is not in the list.
        auto known = std::lower_bound(bullets_.begin(), bullets_.end(), id, [](const auto& b, uint64_t v) { return b.first < v; });
        if (known == bullets_.end() || known->first != id) {
            known = bullets_.emplace(known, id, engine::Ref<Game::Props::Bullet>(o->GetComponent<Game::Props::Bullet>()));
        }
        const Game::Props::Bullet* b = known->second.Get();
        if (b && !b->IsDestroying()) SenseBullet(*b);
    }
    // Forget bullets gone, now and then.
    if (bullets_.size() > 2 * group->Objects().size() + 16) {
        // With 4 objects in the group the sweep starts at 25 entries, so its cost is not paid at
        // each look while few are stale. erase_if keeps the order of what remains, as the search
        // above needs.
        std::erase_if(bullets_, [](const auto& b) { return !b.second; });
    }
}

void Perception::SenseProps() {
    ForEachListed(barrels_, [&](Game::Props::ExplosionHitProp& barrel) {
        if (barrel.CurrentState() != Game::Props::ExplosionHitProp::State::None) return;
        const engine::Vector3 p = barrel.GetTransform().Position();
        const engine::Vector3* nearest = nullptr;
        for (const engine::Vector3& e : livingEnemies_) {
            // Takes the closest living enemy within 85% of the blast radius, measured on the
            // ground plane: a radius of 4 reaches 3.4. A barrel with nobody in reach is no threat.
            // `nearest` points into livingEnemies_, which must not change during this walk.
            if (Flat(p, e) < barrel.explosionRadius * 0.85f && (!nearest || Flat(p, e) < Flat(p, *nearest))) nearest = &e;
        }
        if (!nearest) return;
        threats_.push_back({ThreatKind::Barrel, &barrel.Object(), p, {0, 0, 0}, 0.45f, *nearest});
    });
    ForEachListed(walls_, [&](FractureWall& wall) {
        if (wall.firstPunch) return;
        threats_.push_back({ThreatKind::Wall, &wall.Object(), wall.GetTransform().Position(), {0, 0, 0}, 0.4f});
    });
    ForEachListed(crates_, [&](Game::Props::DefaultProp& crate) {
        threats_.push_back({ThreatKind::Crate, &crate.Object(), crate.GetTransform().Position(), {0, 0, 0}, 0.5f});
    });
}

int UnexplodedBarrels(Game::Level& level) {
    int n = 0;
    ForEach<Game::Props::ExplosionHitProp>(level.Object(), [&](Game::Props::ExplosionHitProp& barrel) {
        // Anything but Explode counts, while SenseProps wants None; a barrel in some other state
        // is counted here but is no threat there.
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
