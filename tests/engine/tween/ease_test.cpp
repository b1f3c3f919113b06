// Ease curves and their names.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/type_registry.h"
#include "engine/tween/ease.h"

using namespace engine;

// The loop walks the enum by its integer values, so it counts on Linear coming first, InOutBounce
// last and no gaps between. A curve added after InOutBounce would not be visited until the bound
// moves.
TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndRoundTripsItsName) {
    for (int i = int(Ease::Linear); i <= int(Ease::InOutBounce); ++i) {
        const Ease e = Ease(i);
        const std::string name = EaseName(e);
        // EaseFromName returns an optional, and an empty one never equals a value, so an unknown
        // name fails here too.
        EXPECT_EQ(EaseFromName(name), e) << name;
        EXPECT_FLOAT_EQ(Evaluate(e, 0), 0) << name;
        EXPECT_FLOAT_EQ(Evaluate(e, 1), 1) << name;
        // Out of range progress is clamped rather than extrapolated.
        EXPECT_FLOAT_EQ(Evaluate(e, -0.5f), 0) << name;
        EXPECT_FLOAT_EQ(Evaluate(e, 1.5f), 1) << name;
    }
    // "OutQuadratic" begins with the real name OutQuad, so a lookup that accepted a matching
    // prefix would be caught.
    EXPECT_FALSE(EaseFromName("OutQuadratic").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());
}

// The expected values come from the curve formulas: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and
// InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2.
TEST(Ease, MatchesTheStandardCurvesAtChosenPoints) {
    const struct {
        Ease ease;
        float t;
        float value;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1 - 0.70710678f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.75f, 0.984375f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutElastic, 0.1f, 1.25f},
        {Ease::InElastic, 0.9f, -0.25f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f},
        {Ease::OutBounce, 2 / 2.75f, 1.0f},
        {Ease::InBounce, 1 - 1 / 2.75f, 0.0f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-4f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, TemplatesNameEasesWithTheSameNames) {
    const auto* values = TypeRegistry::Instance().EnumValues(typeid(Ease));
    ASSERT_NE(values, nullptr);
    for (const auto& [name, value] : *values) EXPECT_EQ(EaseFromName(name), Ease(value)) << name;
    // The loop above checks only the names that are registered; the count catches an ease left out
    // of the registry.
    EXPECT_EQ(int(values->size()), int(Ease::InOutBounce) + 1);
}
