#pragma once

#include <vector>

#include "engine/scene/type_registry.h"
#include "engine/core/result.h"
#include "services/singleton_behaviour.h"

namespace Infrastructure::Managers {

/// The templates of the game: the levels in their order and the player character.
class PrefabManager : public SingletonBehaviour<PrefabManager> {
public:
    bool isDemo = false;                          // play the demo template for every level number
    // The level templates are named here and loaded by LoadLevelTemplate when first played: the
    // boot loads only the one it shows, not all of them.
    engine::LazyTemplateRef Demo;                     // the demo level
    std::vector<engine::LazyTemplateRef> StartLevels; // played first, in list order
    std::vector<engine::LazyTemplateRef> Levels;      // played after them, in shuffled periods
    engine::TemplateRef Player;                       // the player character

    static void Describe(engine::TypeInfo<PrefabManager>& t);
    /// The rules the game relies on, checked when the scene loads: at least one level in
    /// `Levels`, a `Demo` when `isDemo` is set, and a Player component on the root of the
    /// player's template. Each level template is checked when it is loaded.
    static engine::FieldResult CheckTemplates(const PrefabManager& m);
    /// Loads and checks the level template `ref` (once; it keeps it), which `field` names in
    /// messages ("Levels[3]"). Fails naming the file and path of the fault, or the field when its
    /// root has no Level component.
    engine::Result<void> LoadLevelTemplate(engine::LazyTemplateRef& ref, const std::string& field);
};

}  // namespace Infrastructure::Managers
