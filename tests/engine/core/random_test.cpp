// The seedable generator: the same sequence for a seed everywhere, and its ranges.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "engine/core/random.h"

using engine::Random;

// The golden values were computed once by a separate re-implementation of SplitMix32 seeding and
// xoshiro128** (written from the algorithms' definitions, not from this code). If this test
// fails, saved replays and level orders built on the generator change with it.
TEST(Random, FixedSeedGivesTheGoldenSequence) {
    Random r(42);
    const std::array<uint32_t, 8> golden = {0xa91e1cac, 0x207b36e9, 0x1c987ffa, 0xd09fde9e,
                                            0x14404494, 0x06bee32a, 0x03e4c0b2, 0x424bc820};
    for (uint32_t g : golden) EXPECT_EQ(r.NextU32(), g);

    // Negative seeds are their two's complement bit pattern.
    Random n(-7);
    for (uint32_t g : {0xf4b79f86u, 0x5c54427du, 0x57323a9du, 0x5911887du}) EXPECT_EQ(n.NextU32(), g);

    // Range draws by multiply-shift with rejection; these come from the same re-implementation.
    Random range(2024);
    for (int g : {1, 2, -1, 1, 1, 2, -3, 1, -3, 2, 2, 1}) EXPECT_EQ(range.Range(-3, 5), g);

    // Value keeps the top 24 bits: exact multiples of 2^-24.
    Random value(2024);
    for (uint32_t bits : {9452800u, 11704046u, 4880032u, 9229413u}) EXPECT_EQ(value.Value(), float(bits) / 16777216.0f);
}

TEST(Random, InitStateRestartsTheSequence) {
    Random r(5);
    const uint32_t first = r.NextU32(), second = r.NextU32();
    r.InitState(5);
    EXPECT_EQ(r.NextU32(), first);
    EXPECT_EQ(r.NextU32(), second);
    r.InitState(6);
    EXPECT_NE(r.NextU32(), first);
}

TEST(Random, RangeStaysInsideItsBoundsAndReachesBoth) {
    Random r(1);
    const struct {
        int lo, hi;
    } ranges[] = {{0, 2}, {-3, 5}, {10, 11}, {0, 5}, {-2147483647 - 1, 2147483647}};
    for (const auto& c : ranges) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen.insert(v);
        }
        if (int64_t(c.hi) - c.lo <= 8) {
            EXPECT_EQ(seen.size(), size_t(c.hi - c.lo)) << "every value of [" << c.lo << ", " << c.hi << ") appears";
        }
    }
    // An empty or reversed range gives its minimum.
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(4, 1), 4);
}

TEST(Random, ValueIsInHalfOpenUnitRangeAndCircleIsInsideTheDisc) {
    Random r(3);
    double sum = 0;
    float lo = 1, hi = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);

    int quadrants[4] = {};
    for (int i = 0; i < 4000; ++i) {
        const engine::Vector2 p = r.InsideUnitCircle();
        ASSERT_LT(glm::dot(p, p), 1.0f);
        ++quadrants[(p.x >= 0 ? 1 : 0) + (p.y >= 0 ? 2 : 0)];
    }
    for (int q : quadrants) EXPECT_GT(q, 800) << "points spread over the whole disc";
    for (int i = 0; i < 1000; ++i) {
        const float f = r.Range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
    }
}
