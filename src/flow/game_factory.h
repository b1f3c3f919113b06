#pragma once
// The factory of the game flow: creates the level and player copies from the prefab manager's
// templates and picks the level template for a level number.

#include <vector>

#include "engine/scene/ref.h"
#include "flow/service_types.h"
#include "services/i_game_factory.h"

namespace engine {
class SceneObject;
class Random;
}
namespace Infrastructure {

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
