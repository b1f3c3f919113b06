// Tolerance comparisons, layer-mask bits and the component setters.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/utils/comparsion.h"
#include "services/utils/layer_utils.h"
#include "services/utils/set_utils.h"
#include "services/utils/utils.h"

using engine::LayerMask;
using Libs::Comparsion;
using Libs::LayerUtils;

// Checks small helpers by comparing them with expected values from tables, from plain bit
// arithmetic or from whole vectors and colours. The tolerance comparisons are run on both sides of
// delta, on its edge and with NaN. The mask helpers are run over every layer of several masks and
// a little beyond both ends. The setters are checked on constant inputs, so each has to return a
// changed copy. The tests share no state and can run in any order.
TEST(Comparsion, ComparesOutsideOrWithinTheTolerance) {
    // Values exact in binary, so that the boundary cases sit exactly on delta.
    const struct {
        float a, b, delta;
        // Exactly one of the three holds in each row. The expected results of NotEqual,
        // GreaterOrEqual and LessOrEqual are derived from them in the loop.
        bool equal, greater, less;
    } cases[] = {
        {1.0f, 1.25f, 0.25f, true, false, false},   // a difference of exactly delta is equal
        {1.25f, 1.0f, 0.25f, true, false, false},
        {1.5f, 1.0f, 0.25f, false, true, false},
        {1.0f, 1.5f, 0.25f, false, false, true},
        {2.0f, 2.0f, 0.0f, true, false, false},
        {2.0f, 2.5f, 0.0f, false, false, true},
        // 1.05f lies a hair below 1.05, so its distance from 1 is within 0.05f.
        {1.0f, 1.05f, 0.05f, true, false, false},
        // 1.1f - 1.0f is a hair above 0.1f in float arithmetic: greater, not equal.
        {1.1f, 1.0f, 0.1f, false, true, false},
        // So is 1.0f - 0.95f against 0.05f: less, not equal.
        {0.95f, 1.0f, 0.05f, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " vs " << c.b << " within " << c.delta);
        EXPECT_EQ(Comparsion::Equal(c.a, c.b, c.delta), c.equal);
        EXPECT_EQ(Comparsion::NotEqual(c.a, c.b, c.delta), !c.equal);
        EXPECT_EQ(Comparsion::Greater(c.a, c.b, c.delta), c.greater);
        EXPECT_EQ(Comparsion::Less(c.a, c.b, c.delta), c.less);
        EXPECT_EQ(Comparsion::GreaterOrEqual(c.a, c.b, c.delta), c.greater || c.equal);
        EXPECT_EQ(Comparsion::LessOrEqual(c.a, c.b, c.delta), c.less || c.equal);
    }
}

// NaN in either value or in delta makes every comparison false. NotEqual is false too, so it
// cannot be written as the negation of Equal, although the two are opposites for ordinary numbers.
TEST(Comparsion, EveryComparisonIsFalseWithNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [a, b, d] : {std::tuple{nan, 1.0f, 0.1f}, std::tuple{1.0f, nan, 0.1f}, std::tuple{1.0f, 1.0f, nan}}) {
        EXPECT_FALSE(Comparsion::Equal(a, b, d));
        EXPECT_FALSE(Comparsion::NotEqual(a, b, d));
        EXPECT_FALSE(Comparsion::Greater(a, b, d));
        EXPECT_FALSE(Comparsion::Less(a, b, d));
        EXPECT_FALSE(Comparsion::GreaterOrEqual(a, b, d));
        EXPECT_FALSE(Comparsion::LessOrEqual(a, b, d));
    }
}

TEST(LayerUtils, AddRemoveAndContainsAgreeWithMatchLayer) {
    // The empty and the full mask, the lowest and the highest bit alone, and two mixed patterns,
    // so that adding and removing meet both present and absent layers.
    const uint32_t masks[] = {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x00000A08u, 0x5555AAAAu};
    for (uint32_t bits : masks) {
        const LayerMask mask(bits);
        for (int layer = -2; layer <= 33; ++layer) {
            SCOPED_TRACE(::testing::Message() << std::hex << bits << std::dec << " layer " << layer);
            // Worked out apart from the helpers. Shifting a 32-bit value by a negative count or by
            // 32 and more is undefined in C++, so the layer is first cut to its low five bits: -2
            // gives 30, and 33 gives 1.
            const uint32_t bit = 1u << (unsigned(layer) & 31u);
            EXPECT_EQ(LayerUtils::Contains(mask, layer), (bits & bit) != 0);
            // MatchLayer takes the layer first and Contains takes the mask first.
            EXPECT_EQ(Utils::MatchLayer(layer, mask), LayerUtils::Contains(mask, layer));
            const LayerMask added = LayerUtils::Add(mask, layer);
            const LayerMask removed = LayerUtils::Remove(mask, layer);
            EXPECT_TRUE(LayerUtils::Contains(added, layer));
            EXPECT_FALSE(LayerUtils::Contains(removed, layer));
            // The layer's own bit is taken out of both sides, so this compares the other 31.
            EXPECT_EQ(added.value & ~bit, bits & ~bit) << "other layers untouched";
            EXPECT_EQ(removed.value | bit, bits | bit) << "other layers untouched";
            // Adding a present layer or removing an absent one gives the same mask.
            if (LayerUtils::Contains(mask, layer)) {
                EXPECT_EQ(added, mask);
            } else {
                EXPECT_EQ(removed, mask);
            }
        }
    }
    // The shift is taken modulo 32: layer 32 is layer 0, layer -1 is layer 31.
    EXPECT_EQ(LayerUtils::Add(LayerMask(), 32), LayerMask(1u));
    EXPECT_EQ(LayerUtils::Add(LayerMask(), -1), LayerMask(0x80000000u));
    EXPECT_EQ(LayerUtils::Add(LayerMask(), 9).value, 1u << 9);
}

// Whole values are compared, so a setter that also touched another component would fail.
TEST(SetUtils, ReplacesOneComponentOfACopy) {
    const engine::Vector3 v(1, 2, 3);
    EXPECT_EQ(SetUtils::Vector3SetY(v, 9), engine::Vector3(1, 9, 3));
    EXPECT_EQ(v, engine::Vector3(1, 2, 3)) << "the argument is unchanged";
    EXPECT_EQ(SetUtils::Vector3SetX(v, 9), engine::Vector3(9, 2, 3));
    EXPECT_EQ(SetUtils::Vector3SetZ(v, 9), engine::Vector3(1, 2, 9));
    const engine::Vector2 w(1, 2);
    EXPECT_EQ(SetUtils::Vector2SetX(w, 5), engine::Vector2(5, 2));
    EXPECT_EQ(SetUtils::Vector2SetY(w, 5), engine::Vector2(1, 5));
    // Four different channel values, so that a write to the wrong channel shows.
    const engine::Color c(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(SetUtils::ColorSetR(c, 1), engine::Color(1, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(SetUtils::ColorSetG(c, 1), engine::Color(0.1f, 1, 0.3f, 0.4f));
    EXPECT_EQ(SetUtils::ColorSetB(c, 1), engine::Color(0.1f, 0.2f, 1, 0.4f));
    EXPECT_EQ(SetUtils::ColorSetA(c, 0), engine::Color(0.1f, 0.2f, 0.3f, 0));
}
