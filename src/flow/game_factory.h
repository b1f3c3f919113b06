#pragma once
// Creates the level and player copies and picks the level template for a level number.

#include <vector>

#include "engine/scene/ref.h"
#include "services/i_service.h"
#include "flow/service_types.h"

namespace engine {
class SceneObject;
class Random;
}
namespace Game {
class Level;
class Player;
class CameraFollow;
}  // namespace Game

namespace Infrastructure {

class IGameFactory : public IService {
public:
    /// The level component of the last level copy (null before the first load or once destroyed).
    virtual ::Game::Level* Level() = 0;
    /// The player component of the last player copy.
    virtual ::Game::Player* Player() = 0;
    /// The camera follower on the main camera or its parents, looked up once and cached.
    virtual ::Game::CameraFollow* CameraFollow() = 0;
    /// Creates a player copy at the template's own pose.
    virtual engine::SceneObject* LoadPlayer() = 0;
    /// Creates the level copy for `level` (1 and up); null below 1.
    virtual engine::SceneObject* LoadLevel(int level) = 0;
};

class GameFactory : public IGameFactory {
public:
    explicit GameFactory(Managers::PrefabManager* prefabManager);

    ::Game::Level* Level() override;
    ::Game::Player* Player() override;
    ::Game::CameraFollow* CameraFollow() override;
    engine::SceneObject* LoadPlayer() override;
    engine::SceneObject* LoadLevel(int level) override;

    /// Period `offset` of `periodLength` entries: the identity for 0, else a permutation drawn
    /// from the world's generator reseeded with `offset`.
    static std::vector<int> LinerRandPeriod(engine::Random& random, int offset, int periodLength);
    /// The period rotated right by one.
    static std::vector<int> PeriodShift(const std::vector<int>& period);
    /// Whether one of the first `cross` entries of `periodA` equals one of the last `cross` of `periodB`.
    static bool CrossCheck(const std::vector<int>& periodA, const std::vector<int>& periodB, int cross);

private:
    Managers::PrefabManager* const prefabManager;
    engine::Ref<::Game::Level> currentLevel;
    engine::Ref<::Game::Player> currentPlayer;
    engine::Ref<::Game::CameraFollow> cameraFollow;
    bool cameraLookedUp = false;
};

}  // namespace Infrastructure
