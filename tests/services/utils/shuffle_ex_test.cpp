// The in-place shuffle: its draws, its result for given draws, and the shared generator.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "services/utils/shuffle_ex.h"

namespace {
// A generator that records the bounds it is asked for and answers from a script.
struct ScriptedDraws {
    std::vector<int> answers;
    std::vector<int> bounds;
    int operator()(int n) {
        bounds.push_back(n);
        return answers.at(bounds.size() - 1);
    }
};
}  // namespace

TEST(ShuffleEx, FiveItemsDrawFourNumbersWithShrinkingBounds) {
    const struct {
        std::vector<int> draws;
        std::string out;
    } cases[] = {
        {{4, 3, 2, 1}, "abcde"},  // every position swapped with itself
        {{0, 0, 0, 0}, "bcdea"},  // each last item swapped with the first
        {{2, 2, 2, 0}, "badec"},
    };
    for (const auto& c : cases) {
        std::string list = "abcde";
        ScriptedDraws draws{c.draws, {}};
        ShuffleEx::Shuffle(list, draws);
        EXPECT_EQ(draws.bounds, (std::vector<int>{5, 4, 3, 2}));
        EXPECT_EQ(list, c.out);
    }
}

TEST(ShuffleEx, EmptyAndSingleListsDrawNothing) {
    ScriptedDraws draws;
    std::vector<int> none;
    std::vector<int> one{7};
    ShuffleEx::Shuffle(none, draws);
    ShuffleEx::Shuffle(one, draws);
    EXPECT_TRUE(draws.bounds.empty());
    EXPECT_EQ(one, std::vector<int>{7});

    // With the shared generator too: after an empty and a single shuffle, a five-item shuffle
    // sees the generator exactly where a fresh one of the same seed starts.
    ShuffleEx::Reseed(11);
    ShuffleEx::Shuffle(none);
    ShuffleEx::Shuffle(one);
    std::vector<std::string> shared{"a", "b", "c", "d", "e"};
    ShuffleEx::Shuffle(shared);
    std::vector<std::string> expected = {"a", "b", "c", "d", "e"};
    engine::Random fresh(11);
    ShuffleEx::Shuffle(expected, [&](int n) { return fresh.Range(0, n); });
    EXPECT_EQ(shared, expected);
}

TEST(ShuffleEx, SharedGeneratorContinuesAcrossCallsAndEveryOrderIsEquallyLikely) {
    ShuffleEx::Reseed(5);
    std::vector<int> first{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> second = first;
    ShuffleEx::Shuffle(first);
    ShuffleEx::Shuffle(second);
    EXPECT_NE(first, second) << "the second call continues the sequence instead of restarting it";

    // Each of the 6 orders of 3 items comes up about 1/6 of the time. A shuffle that never
    // leaves an item in place, or favours one, fails this by far.
    std::map<std::vector<char>, int> counts;
    for (int i = 0; i < 6000; ++i) {
        std::vector<char> abc{'a', 'b', 'c'};
        ShuffleEx::Shuffle(abc);
        ++counts[abc];
    }
    EXPECT_EQ(counts.size(), 6u);
    for (const auto& [order, count] : counts) EXPECT_NEAR(count, 1000, 150) << std::string(order.begin(), order.end());
}
