#pragma once
// What the automatic player and the level reports read of the world, kept in one place: each
// kind of thing in a level that the fist should deal with is sensed by one function here, which
// turns it into a `Threat`. Teaching the player a new kind means adding a sensing function and a
// `ThreatKind`.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/ref.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine
namespace Game {
class Level;
class Player;
class PunchController;
}  // namespace Game
namespace Game::Enemies {
class EnemyBehaviour;
class EnemyRun;
}  // namespace Game::Enemies
namespace Game::Props {
class Bullet;
class DefaultProp;
class ExplosionHitProp;
}  // namespace Game::Props
namespace Services::DynamicObjects {
class DynamicObjects;
}
class FractureWall;
class PunchArm;

namespace app {

enum class ThreatKind {
    Bullet,   // a gunner's bullet flying at the character: block it with the fist to send it back
    Barrel,   // an explosive prop with a living enemy near it: its blast knocks the enemy out
    Enemy,    // a living enemy ahead (standing, gunner or runner)
    Wall,     // a breakable wall in the character's way
    Crate,    // a plain prop in the character's way
};

struct Threat {
    ThreatKind kind = ThreatKind::Enemy;
    const engine::SceneObject* object = nullptr;  // for this frame only: tells threats apart
    engine::Vector3 position{0, 0, 0};            // world units
    engine::Vector3 velocity{0, 0, 0};            // world units per second
    float radius = 0.5f;                          // how far from `position` the fist touches it
    engine::Vector3 sendTo{0, 0, 0};              // barrels: the enemy to knock them into
};

/// One look at the world, refreshed every frame by `Look`. What a level copy holds from its start
/// (its props, the character's fist) is listed once per copy; the look itself walks no tree.
class Perception {
public:
    /// Reads the level in play. False when there is nothing to play (no level, character or fist).
    bool Look(engine::World& world, Game::Level& level);

    engine::Vector3 PlayerPosition() const { return player_; }
    float PlayerSpeed() const { return playerSpeed_; }
    /// The world point the fist's drag target is at, and the fist's body.
    engine::Vector3 TargetPosition() const { return target_; }
    engine::Vector3 FistPosition() const { return fist_; }
    const std::vector<Threat>& Threats() const { return threats_; }

private:
    // Lists what the copy `level` holds when it is not the copy listed last.
    void Track(Game::Level& level);
    void SenseEnemies(Game::Level& level);
    void SenseBullets(engine::World& world);
    void SenseBullet(const Game::Props::Bullet& bullet);
    void SenseProps();

    engine::Vector3 player_{0, 0, 0}, target_{0, 0, 0}, fist_{0, 0, 0};
    float playerSpeed_ = 0;
    std::vector<Threat> threats_;
    std::vector<engine::Vector3> livingEnemies_;

    // The copy listed, and what it holds, in the order of its tree.
    engine::Ref<Game::Level> level_;
    engine::Ref<Game::Player> playerRef_;
    engine::Ref<Game::PunchController> controller_;
    std::vector<engine::Ref<Game::Props::ExplosionHitProp>> barrels_;
    std::vector<engine::Ref<FractureWall>> walls_;
    std::vector<engine::Ref<Game::Props::DefaultProp>> crates_;
    // Each enemy seen with what it is as a runner (null: not one), found once.
    std::vector<std::pair<const Game::Enemies::EnemyBehaviour*, const Game::Enemies::EnemyRun*>> runners_;
    // The registry the gunners' bullets are kept in (null: look through the scene), and the
    // bullet of each object seen there, by the object's id.
    Services::DynamicObjects::DynamicObjects* dynamicObjects_ = nullptr;
    std::vector<std::pair<uint64_t, engine::Ref<Game::Props::Bullet>>> bullets_;
};

/// Enemies of `level` knocked out so far.
int KnockedOutEnemies(Game::Level& level);
/// Explosive props of `level` that have not exploded (yet).
int UnexplodedBarrels(Game::Level& level);

}  // namespace app
