// Which level template each level number plays, on the real generator.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "flow/game_factory.h"

using Infrastructure::GameFactory;

namespace {
// The template index LoadLevel picks for a period level (index > 0), as it computes it.
int PeriodTemplate(engine::Random& r, int S, int n, int level) {
    const int index = level - S;
    const int offset = (index - 1) / n;
    std::vector<int> period = GameFactory::LinerRandPeriod(r, offset, n);
    if (offset != 0) {
        const auto previous = GameFactory::LinerRandPeriod(r, offset - 1, n);
        while (period.size() > 2 && GameFactory::CrossCheck(period, previous, 1)) period = GameFactory::PeriodShift(period);
    }
    return period[size_t(index - offset * n - 1)];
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

TEST(LevelSequencing, SeamRotatesOnlyWhenTheNewPeriodStartsWithTheOldOnesLastAsDrawn) {
    engine::Random r;
    const int S = 3, n = 5;
    // Period 1 starts with 2, period 0 ends with 4: played as drawn. Period 2 starts with 2 and
    // period 1 as drawn ends with 0: as drawn. Period 4 starts with 0, the last of period 3 as
    // drawn: rotated right once to [2, 0, 4, 3, 1].
    const struct { int level; int tmpl; } cases[] = {
        {4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4},       // period 0: list order
        {9, 2}, {10, 3}, {11, 4}, {12, 1}, {13, 0},   // period 1
        {14, 2}, {15, 4}, {16, 3}, {17, 1}, {18, 0},  // period 2
        {24, 2}, {25, 0}, {26, 4}, {27, 3}, {28, 1},  // period 4, rotated
    };
    for (const auto& c : cases) EXPECT_EQ(PeriodTemplate(r, S, n, c.level), c.tmpl) << "level " << c.level;
    // The same level number always gives the same template.
    EXPECT_EQ(PeriodTemplate(r, S, n, 26), PeriodTemplate(r, S, n, 26));
}

TEST(LevelSequencing, TwoLevelPeriodsAreNeverRotated) {
    engine::Random r;
    // Seed 1 draws [1, 0] for two levels: it starts with period 0's last entry, yet stays.
    EXPECT_EQ(GameFactory::LinerRandPeriod(r, 1, 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(PeriodTemplate(r, 0, 2, 3), 1);
    EXPECT_EQ(PeriodTemplate(r, 0, 2, 4), 0);
}

TEST(LevelSequencing, ShiftAndCrossCheck) {
    EXPECT_EQ(GameFactory::PeriodShift({4, 0, 3, 1, 2}), (std::vector<int>{2, 4, 0, 3, 1}));
    EXPECT_TRUE(GameFactory::CrossCheck({4, 0, 3}, {0, 1, 4}, 1));
    EXPECT_FALSE(GameFactory::CrossCheck({3, 0, 4}, {0, 1, 4}, 1));
    EXPECT_TRUE(GameFactory::CrossCheck({1, 0, 4}, {0, 1, 4}, 2)) << "first two against last two";
}
