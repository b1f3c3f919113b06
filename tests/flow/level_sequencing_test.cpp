// Which level template each level number plays: the factory's own choice over distinct
// templates through several periods and their seams, on the real generator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "flow/game_factory.h"
#include "flow/managers/prefab_manager.h"
#include "services/project_manager.h"
#include "game/level_fixture.h"

using Infrastructure::GameFactory;
using Infrastructure::Managers::PrefabManager;
using Infrastructure::Managers::ProjectManager;

namespace {

// A small level template named `name`.
engine::TemplateRef NamedLevel(FlowFixture& f, const std::string& name) {
    std::string json = TestLevel(30);
    json.replace(json.find("\"TestLevel\""), 11, "\"" + name + "\"");
    engine::TemplateRef ref;
    ref.tmpl = f.World().Parse(json, name + ".json");
    ref.name = name;
    return ref;
}

// Gives the factory `S` start levels named S0, S1... and `n` levels named L0, L1...
void UseDistinctTemplates(FlowFixture& f, int S, int n) {
    PrefabManager* prefabs = PrefabManager::instance(f.World().World());
    prefabs->StartLevels.clear();
    prefabs->Levels.clear();
    for (int i = 0; i < S; ++i) prefabs->StartLevels.push_back(NamedLevel(f, "S" + std::to_string(i)));
    for (int i = 0; i < n; ++i) prefabs->Levels.push_back(NamedLevel(f, "L" + std::to_string(i)));
}

// The template the factory copies for `level`, by name; the copy goes at the end of the frame.
std::string Played(FlowFixture& f, int level) {
    engine::SceneObject* copy = f.Factory().LoadLevel(level);
    if (!copy) return "<none>";
    f.World().World().Destroy(copy);
    return copy->Name();
}

}  // namespace

TEST(LevelSequencing, PeriodsOfTheSeededGeneratorForFiveLevels) {
    engine::Random r;
    // What our generator draws: these pin the level order of every player's game.
    EXPECT_EQ(GameFactory::LinerRandPeriod(r, 0, 5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(GameFactory::LinerRandPeriod(r, 1, 5), (std::vector<int>{2, 3, 4, 1, 0}));
    EXPECT_EQ(GameFactory::LinerRandPeriod(r, 2, 5), (std::vector<int>{2, 4, 3, 1, 0}));
    EXPECT_EQ(GameFactory::LinerRandPeriod(r, 3, 5), (std::vector<int>{3, 1, 4, 2, 0}));
    EXPECT_EQ(GameFactory::LinerRandPeriod(r, 4, 5), (std::vector<int>{0, 4, 3, 1, 2}));
}

TEST(LevelSequencing, StartLevelsThenShuffledPeriodsRotatedAtASeamThatWouldRepeatATemplate) {
    FlowFixture f;
    UseDistinctTemplates(f, 3, 5);
    // With the periods above: period 1 starts with 2 and period 0 ends with 4, so it plays as
    // drawn; period 2 starts with 2 and period 1 as drawn ends with 0: as drawn; period 4 starts
    // with 0, the last of period 3 as drawn, so it is rotated right once to [2, 0, 4, 3, 1].
    const struct { int level; const char* tmpl; int count; } cases[] = {
        {1, "S0", -1}, {2, "S1", 0}, {3, "S2", 1},
        {4, "L0", 0}, {5, "L1", 1}, {6, "L2", 2}, {7, "L3", 3}, {8, "L4", 4},          // period 0: list order
        {9, "L2", 5}, {10, "L3", 6}, {11, "L4", 7}, {12, "L1", 8}, {13, "L0", 9},      // period 1
        {14, "L2", 10}, {15, "L4", 11}, {16, "L3", 12}, {17, "L1", 13}, {18, "L0", 14}, // period 2
        {19, "L3", 15}, {20, "L1", 16}, {21, "L4", 17}, {22, "L2", 18}, {23, "L0", 19}, // period 3
        {24, "L2", 20}, {25, "L0", 21}, {26, "L4", 22}, {27, "L3", 23}, {28, "L1", 24}, // period 4, rotated
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Played(f, c.level), c.tmpl) << "level " << c.level;
        EXPECT_EQ(ProjectManager::GetLevelCount(f.World().World()), c.count) << "level " << c.level;
        EXPECT_EQ(f.Level()->Number(), c.count) << "level " << c.level;
    }
    // The same level number always gives the same template, in any order of loads.
    EXPECT_EQ(Played(f, 26), "L4");
    EXPECT_EQ(Played(f, 9), "L2");
    EXPECT_EQ(Played(f, 0), "<none>");
}

TEST(LevelSequencing, TwoLevelPeriodsAreNeverRotatedAndNoStartLevelsBeginWithPeriodZero) {
    FlowFixture f;
    UseDistinctTemplates(f, 0, 2);
    // Seed 1 draws [1, 0] for two levels: it starts with period 0's last entry, yet stays.
    engine::Random r;
    ASSERT_EQ(GameFactory::LinerRandPeriod(r, 1, 2), (std::vector<int>{1, 0}));
    const char* expected[] = {"L0", "L1", "L1", "L0"};
    for (int level = 1; level <= 4; ++level) EXPECT_EQ(Played(f, level), expected[level - 1]) << "level " << level;
}

TEST(LevelSequencing, ShiftAndCrossCheck) {
    EXPECT_EQ(GameFactory::PeriodShift({4, 0, 3, 1, 2}), (std::vector<int>{2, 4, 0, 3, 1}));
    EXPECT_TRUE(GameFactory::CrossCheck({4, 0, 3}, {0, 1, 4}, 1));
    EXPECT_FALSE(GameFactory::CrossCheck({3, 0, 4}, {0, 1, 4}, 1));
    EXPECT_TRUE(GameFactory::CrossCheck({1, 0, 4}, {0, 1, 4}, 2)) << "first two against last two";
}
