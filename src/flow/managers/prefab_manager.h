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
    /// The rules the game relies on, checked when the scene loads: at least one level in
    /// `Levels`, a `Demo` when `isDemo` is set, a Level component on the root of every level
    /// template and a Player component on the player's.
    static engine::FieldResult CheckTemplates(const PrefabManager& m);
};

}  // namespace Infrastructure::Managers
