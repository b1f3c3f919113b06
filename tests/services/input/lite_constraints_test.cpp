// The handler's position constraints at and around their limits.

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "services/input/lite_axis_constraint.h"
#include "services/input/lite_circle_constraint.h"
#include "test_world.h"

using engine::Vector3;
using Services::Input::Axis;

// The limits are offsets from the centre, so for y they run from 2.25 - 1 = 1.25 to 2.25 + 2 =
// 4.25. An input of 9 becomes 4.25 and is reported as clamped, while 4.25 itself is left alone and
// not reported.
TEST(LiteAxisConstraint, ClampsOneCoordinateAndReportsOnlyOffsetsStrictlyOutsideTheLimits) {
    TestWorld w;
    engine::SceneObject& centre = w.Create("Centre");
    centre.GetTransform().SetPosition(Vector3(1.5f, 2.25f, 3.75f));
    auto* c = &w.Create("Constraint").AddComponent<Services::Input::LiteAxisConstraint>();
    c->center = &centre.GetTransform();
    c->minValue = -1.0f;
    c->maxValue = 2.0f;

    // Values exact in binary, so that "at the limit" is exactly at it.
    const struct {
        Axis axis;
        float in, out;
        bool clamped;
    } cases[] = {
        {Axis::Y, 2.25f + 2.0f, 2.25f + 2.0f, false},  // exactly at the upper limit
        {Axis::Y, 2.25f - 1.0f, 2.25f - 1.0f, false},  // exactly at the lower limit
        {Axis::Y, 3.0f, 3.0f, false},
        {Axis::Y, 9.0f, 2.25f + 2.0f, true},
        {Axis::Y, -5.0f, 2.25f - 1.0f, true},
        {Axis::X, 1.5f + 2.0f, 1.5f + 2.0f, false},
        {Axis::X, 1.5f + 2.5f, 1.5f + 2.0f, true},
        {Axis::Z, 3.75f - 1.0f, 3.75f - 1.0f, false},
        {Axis::Z, 3.75f - 1.5f, 3.75f - 1.0f, true},
        {Axis(7), 3.75f + 3.0f, 3.75f + 2.0f, true},  // a value no axis names works on z
    };
    for (const auto& k : cases) {
        c->axis = k.axis;
        // Follows the rule the last row checks: anything that is neither X nor Y is handled as z,
        // so Axis(7) reads index 2.
        const int i = k.axis == Axis::X ? 0 : k.axis == Axis::Y ? 1 : 2;
        // The other two coordinates lie far outside the limits, so a constraint that touched the
        // wrong axis would visibly move them.
        Vector3 p(-20, -30, -40);
        p[i] = k.in;
        Vector3 want = p;
        want[i] = k.out;
        const bool clamped = c->Constraint(p);
        EXPECT_EQ(clamped, k.clamped) << "axis " << i << " in " << k.in;
        // A clamped value is recomputed from the centre and may round, so it gets a tolerance; a
        // value within the limits must come back bit for bit.
        if (k.clamped) {
            EXPECT_NEAR(p[i], want[i], 1e-5f) << "axis " << i << " in " << k.in;
        } else {
            EXPECT_EQ(p[i], want[i]) << "left exactly as it was: axis " << i << " in " << k.in;
        }
        for (int j = 0; j < 3; ++j) {
            if (j != i) {
                EXPECT_EQ(p[j], want[j]) << "other coordinates untouched";
            }
        }
    }
}

// Distance is measured in x and z alone. From the centre (1, 1), the point (7, 9) has offset (6,
// 8) and length 10; with radius 5 the offset is halved to (3, 4), giving (4, 5).
TEST(LiteCircleConstraint, PullsPointsOutsideOntoTheCircleInTheGroundPlaneAndKeepsTheHeight) {
    TestWorld w;
    engine::SceneObject& centre = w.Create("Centre");
    centre.GetTransform().SetPosition(Vector3(1, 5, 1));
    auto* c = &w.Create("Constraint").AddComponent<Services::Input::LiteCircleConstraint>();
    c->center = &centre.GetTransform();
    // With radius 5 the offset (3, 4) has exactly the radius as its length, which tests the edge
    // of the circle without rounding.
    c->radius = 5;

    const struct {
        Vector3 in, out;
        bool clamped;
    } cases[] = {
        {{4, 9, 5}, {4, 9, 5}, false},      // exactly on the circle (offset 3, 4)
        {{1, -50, 1}, {1, -50, 1}, false},  // the centre, at any height
        {{2, 5, 2}, {2, 5, 2}, false},
        {{7, 9, 9}, {4, 9, 5}, true},       // offset 6, 8: halved
        {{1, 100, -19}, {1, 100, -4}, true},
    };
    for (const auto& k : cases) {
        Vector3 p = k.in;
        EXPECT_EQ(c->Constraint(p), k.clamped) << k.in.x << ", " << k.in.z;
        EXPECT_NEAR(glm::length(p - k.out), 0.0f, 1e-5f) << k.in.x << ", " << k.in.z;
        // Compared exactly, because the height must not take part in the calculation at all.
        EXPECT_EQ(p.y, k.in.y) << "the height stays";
    }
}

// With no centre set, both constraints report false and must not fall back to the world origin,
// which would pull this distant point in.
TEST(LiteConstraints, WithoutACentreLeaveThePositionAlone) {
    TestWorld w;
    auto* axis = &w.Create("A").AddComponent<Services::Input::LiteAxisConstraint>();
    auto* circle = &w.Create("C").AddComponent<Services::Input::LiteCircleConstraint>();
    Vector3 p(100, 100, 100);
    EXPECT_FALSE(axis->Constraint(p));
    EXPECT_FALSE(circle->Constraint(p));
    EXPECT_EQ(p, Vector3(100, 100, 100));
}
