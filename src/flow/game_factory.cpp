/*
 * Turns a level number into a template, instantiates it, and does the same for the player, keeping
 * references to the newest copies for the getters. Start levels come first, then shuffled periods
 * of the main list. Each period is seeded by its own index, so a level number leads to the same
 * template every time while the lists stay the same.
 */
#include "flow/game_factory.h"

#include <algorithm>

#include "engine/scene/template.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "flow/managers/prefab_manager.h"
#include "game/camera/camera_follow.h"
#include "game/level.h"
#include "game/player/player.h"
#include "services/project_manager.h"

namespace Infrastructure {

GameFactory::GameFactory(Managers::PrefabManager* prefabManager) : prefabManager(prefabManager) {}

::Game::Level* GameFactory::Level() { return currentLevel.Get(); }
::Game::Player* GameFactory::Player() { return currentPlayer.Get(); }

::Game::CameraFollow* GameFactory::CameraFollow() {
    // The flag is set before the search, so a scene without a tagged camera is searched once and
    // gives null from then on.
    if (!cameraLookedUp) {
        cameraLookedUp = true;
        engine::World& world = prefabManager->GetWorld();
        if (engine::SceneObject* cam = world.GetScene().FindWithTag("MainCamera")) {
            cameraFollow = cam->GetComponentInParent<::Game::CameraFollow>();
        }
    }
    return cameraFollow.Get();
}

engine::SceneObject* GameFactory::LoadPlayer() {
    engine::SceneObject& copy = prefabManager->GetWorld().Instantiate(*prefabManager->Player);
    // A second call points this at the new copy; the earlier one is not destroyed here.
    currentPlayer = copy.GetComponent<::Game::Player>();
    return &copy;
}

engine::SceneObject* GameFactory::LoadLevel(int level) {
    if (level < 1) return nullptr;
    const int S = int(prefabManager->StartLevels.size());
    const int n = int(prefabManager->Levels.size());
    // Position after the start levels, counted from 1: with 3 start levels, level 4 gives 1.
    int index = level - S;
    engine::LazyTemplateRef* chosen = nullptr;
    std::string field;  // names the chosen entry in messages
    engine::Random& random = prefabManager->GetWorld().GetRandom();
    if (prefabManager->isDemo) {
        chosen = &prefabManager->Demo;
        field = "Demo";
    } else if (index <= 0) {
        index = level - 1;
        chosen = &prefabManager->StartLevels.at(size_t(index));
        field = "StartLevels[" + std::to_string(index) + "]";
    } else {
        // With 5 templates, indices 1 to 5 fall in period 0 and 6 to 10 in period 1; index 7 takes
        // slot 7 - 5 - 1 = 1. The template check at scene load keeps n above zero.
        const int offset = (index - 1) / n;
        std::vector<int> period = LinerRandPeriod(random, offset, n);
        // Avoids the same level twice in a row across the seam: if the previous draw ends in 2,
        // {2,0,1} becomes {1,2,0}. The size test also keeps a single-entry period from rotating
        // forever.
        if (offset != 0) {
            const std::vector<int> previous = LinerRandPeriod(random, offset - 1, n);
            while (period.size() > 2 && CrossCheck(period, previous, 1)) period = PeriodShift(period);
        }
        const int entry = period.at(size_t(index - offset * n - 1));
        chosen = &prefabManager->Levels.at(size_t(entry));
        field = "Levels[" + std::to_string(entry) + "]";
    }
    // Level templates load here, the first time each is played (the scene only names them). A
    // broken one is broken content the game cannot go on without: one error naming the file and
    // path, and the game quits with exit code 1.
    if (auto loaded = prefabManager->LoadLevelTemplate(*chosen, field); !loaded) {
        engine::Log::Error("{}", loaded.Error());
        prefabManager->GetWorld().RequestQuit(1);
        return nullptr;
    }
    engine::SceneObject& copy = prefabManager->GetWorld().Instantiate(**chosen);
    currentLevel = copy.GetComponent<::Game::Level>();
    // The load above fails unless the root has a Level component, so the pointer is set here.
    currentLevel->SetNumber(index - 1);
    Managers::ProjectManager::SetLevelCount(prefabManager->GetWorld(), index - 1);
    const int m = n + 1;
    if (m % 17 == 0) Managers::ProjectManager::SetLoop(prefabManager->GetWorld(), m / 17);
    return &copy;
}

std::vector<int> GameFactory::LinerRandPeriod(engine::Random& random, int offset, int periodLength) {
    // This reseeds the world's shared generator, so later draws from it continue from this seed.
    random.InitState(offset);
    std::vector<int> result(size_t(std::max(periodLength, 0)));
    std::vector<int> drawn;
    for (int i = 0; i < periodLength; ++i) {
        int a = random.Range(0, periodLength);
        // Redraws until the entry is new. Fewer than periodLength values are taken at this point,
        // so a free one remains.
        if (offset != 0) {
            while (std::find(drawn.begin(), drawn.end(), a) != drawn.end()) a = random.Range(0, periodLength);
        }
        drawn.push_back(a);
        result[size_t(i)] = offset == 0 ? i : a;
    }
    return result;
}

std::vector<int> GameFactory::PeriodShift(const std::vector<int>& period) {
    std::vector<int> shifted(period.size());
    if (period.empty()) return shifted;
    for (size_t i = 0; i + 1 < period.size(); ++i) shifted[i + 1] = period[i];
    shifted[0] = period.back();
    return shifted;
}

bool GameFactory::CrossCheck(const std::vector<int>& periodA, const std::vector<int>& periodB, int cross) {
    const size_t c = size_t(std::max(cross, 0));
    // The size bounds keep the index from the end of periodB from wrapping below zero. With cross
    // 2, {3,0,1} against {1,2,3} compares 3 and 0 with 3 and 2, and matches.
    for (size_t i = 0; i < c && i < periodA.size(); ++i) {
        for (size_t j = 0; j < c && j < periodB.size(); ++j) {
            if (periodA[i] == periodB[periodB.size() - 1 - j]) return true;
        }
    }
    return false;
}

}  // namespace Infrastructure
