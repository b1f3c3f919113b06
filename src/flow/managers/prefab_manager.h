#pragma once

#include <vector>

#include "engine/assets/type_registry.h"
#include "services/singleton_behaviour.h"

namespace Infrastructure::Managers {

/// The templates of the game: the levels in their order and the player character.
class PrefabManager : public SingletonBehaviour<PrefabManager> {
public:
    bool isDemo = false;                          // play the demo template for every level number
    engine::TemplateRef Demo;                     // the demo level
    std::vector<engine::TemplateRef> StartLevels; // played first, in list order
    std::vector<engine::TemplateRef> Levels;      // played after them, in shuffled periods
    engine::TemplateRef Player;                   // the player character

    static void Describe(engine::TypeInfo<PrefabManager>& t);
};

}  // namespace Infrastructure::Managers
