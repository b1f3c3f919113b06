// The math helpers against values worked out by hand, in the engine's conventions: +X right,
// +Y up, +Z forward, degrees, Euler angles applied about Z, then X, then Y.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/math.h"

using namespace engine;

namespace {

constexpr float kTol = 1e-4f;

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = kTol) {
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Two quaternions are the same rotation when they agree up to sign.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = kTol) {
    if (1.0f - std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ: (" << a.w << ", " << a.x << ", " << a.y << ", " << a.z
                                         << ") vs (" << b.w << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(Math, EulerTurnsAboutZThenXThenY) {
    const struct {
        Vector3 euler;
        Vector3 in, out;
    } cases[] = {
        // Single axes: yaw right turns forward to the right, pitch down turns it down, roll
        // turns right to up.
        {{0, 90, 0}, Vec3::forward, Vec3::right},
        {{90, 0, 0}, Vec3::forward, Vec3::down},
        {{0, 0, 90}, Vec3::right, Vec3::up},
        {{0, -90, 0}, Vec3::forward, Vec3::left},
        // Pairs whose result depends on the order. Z then Y: right -> up -> up
        // (Y then Z would give back).
        {{0, 90, 90}, Vec3::right, Vec3::up},
        // Z then X: right -> up -> forward (X then Z would give up).
        {{90, 0, 90}, Vec3::right, Vec3::forward},
        // X then Y: right -> right -> back (Y then X would give up).
        {{90, 90, 0}, Vec3::right, Vec3::back},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(Euler(c.euler) * c.in, c.out)) << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
    }
}

TEST(Math, EulerAnglesInvertsEulerInTheZeroTo360Range) {
    const struct {
        Vector3 in, out;
    } cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, 200, -10}, {330, 200, 350}},
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 370, 0}, {10, 10, 0}},
        // Straight up and straight down: only yaw minus roll is determined; it all goes to yaw.
        {{90, 30, 0}, {90, 30, 0}},
        {{-90, 30, 0}, {270, 30, 0}},
    };
    for (const auto& c : cases) {
        const Vector3 e = EulerAngles(Euler(c.in));
        EXPECT_TRUE(Near(e, c.out, 2e-2f)) << "from (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
    }
    // Pitch beyond 90 comes back as another triple of the same rotation.
    for (const Vector3 in : {Vector3(120, 10, 20), Vector3(200, -50, 300), Vector3(89.9f, 10, 20)}) {
        EXPECT_TRUE(SameRotation(Euler(EulerAngles(Euler(in))), Euler(in), 1e-5f)) << in.x << " " << in.y << " " << in.z;
    }
}

TEST(Math, LookRotationPointsForwardAlongTheDirectionWithUpKept) {
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::forward), QuatIdentity()));
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::right), Euler({0, 90, 0})));
    EXPECT_TRUE(SameRotation(LookRotation({1, 0, 1}), Euler({0, 45, 0})));
    // An up vector that is not perpendicular to forward is straightened.
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::forward, {0, 1, 1}), QuatIdentity()));
    // Rolled: up is +X, so the object is rolled -90 about Z.
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::forward, Vec3::right), Euler({0, 0, -90})));
    // Looking down at 45 degrees: pitch 45.
    const Quaternion down45 = LookRotation({0, -1, 1});
    EXPECT_TRUE(SameRotation(down45, Euler({45, 0, 0})));
    EXPECT_TRUE(Near(down45 * Vec3::up, glm::normalize(Vector3(0, 1, 1))));
    // Zero length: identity.
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::zero), QuatIdentity()));
}

TEST(Math, LookRotationAlongUpPitchesWithoutRoll) {
    // Straight down or up along the up vector: the result is the limit of looking nearly straight
    // down from behind (a top-down camera sees +Z at the top of the screen), not a rolled one.
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::down), Euler({90, 0, 0})));
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::up), Euler({-90, 0, 0})));
    EXPECT_TRUE(Near(LookRotation(Vec3::down) * Vec3::up, Vec3::forward));
    EXPECT_TRUE(Near(LookRotation(Vec3::down) * Vec3::right, Vec3::right));
}

TEST(Math, RotateTowardsStepsByAConstantAngleAndLandsExactly) {
    const Quaternion from = QuatIdentity();
    const Quaternion to = Euler({0, 90, 0});
    Quaternion q = from;
    for (int i = 1; i <= 3; ++i) {
        q = RotateTowards(q, to, 30.0f);
        EXPECT_TRUE(SameRotation(q, Euler({0, 30.0f * float(i), 0}), 1e-5f)) << "step " << i;
        EXPECT_NEAR(Angle(from, q), 30.0f * float(i), 0.05f);
    }
    // The last step lands on the target itself, not a near copy of it.
    q = RotateTowards(Euler({0, 80, 0}), to, 30.0f);
    EXPECT_EQ(q, to);
    EXPECT_EQ(RotateTowards(to, to, 5.0f), to);
    // A zero step stays put.
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 0.0f), from));
}

TEST(Math, MoveTowardsStepsByADistanceAndLandsExactly) {
    EXPECT_TRUE(Near(MoveTowards(Vec3::zero, {3, 4, 0}, 2.0f), {1.2f, 1.6f, 0}));
    EXPECT_EQ(MoveTowards(Vec3::zero, {3, 4, 0}, 5.0f), Vector3(3, 4, 0));
    EXPECT_EQ(MoveTowards(Vec3::zero, {3, 4, 0}, 50.0f), Vector3(3, 4, 0));
    EXPECT_EQ(MoveTowards(Vector3(1, 1, 1), Vector3(1, 1, 1), 0.0f), Vector3(1, 1, 1));

    const struct {
        float current, target, delta, out;
    } scalar[] = {{0, 10, 3, 3}, {10, 0, 3, 7}, {1, 1.5f, 3, 1.5f}, {-2, -4, 0.5f, -2.5f}};
    for (const auto& c : scalar) EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.delta), c.out) << c.current;
}

TEST(Math, SmoothDampIsCriticallyDampedWithTheCallersVelocity) {
    // One 0.1 s step from 0 towards 10 with smooth time 1: omega = 2, x = 0.2,
    // e = 1 / (1 + x + 0.48 x^2 + 0.235 x^3) = 0.818947; temp = -2;
    // velocity = 4 e = 3.27579; position = 10 - 12 e = 0.172634.
    float velocity = 0;
    float x = SmoothDamp(0.0f, 10.0f, velocity, 1.0f, 0.1f);
    EXPECT_NEAR(x, 0.172634f, 1e-5f);
    EXPECT_NEAR(velocity, 3.275789f, 1e-5f);
    // The velocity state carries into the next step.
    x = SmoothDamp(x, 10.0f, velocity, 1.0f, 0.1f);
    EXPECT_NEAR(x, 0.610558f, 1e-5f);
    EXPECT_NEAR(velocity, 5.365396f, 1e-5f);
    // Close to the exact critically damped curve 10 - 10 (1 + 2t) e^(-2t) = 0.175231 at 0.1 s.
    float v0 = 0;
    EXPECT_NEAR(SmoothDamp(0.0f, 10.0f, v0, 1.0f, 0.1f), 0.175231f, 0.005f);

    // The speed limit caps the distance considered: maxSpeed 1 with smooth time 1.
    float limited = 0;
    EXPECT_NEAR(SmoothDamp(0.0f, 10.0f, limited, 1.0f, 0.1f, 1.0f), 0.0172634f, 1e-6f);

    // The vector form matches the scalar one along an axis.
    Vector3 vv(0.0f);
    const Vector3 p = SmoothDamp(Vec3::zero, Vector3(0, 0, 10), vv, 1.0f, 0.1f);
    EXPECT_TRUE(Near(p, {0, 0, 0.172634f}, 1e-5f));
    EXPECT_TRUE(Near(vv, {0, 0, 3.275789f}, 1e-5f));
}

TEST(Math, SmoothDampNeverOvershootsAndSettles) {
    float x = 0, v = 0;
    float vx = 0;
    Vector3 p(0.0f), pv(0.0f);
    for (int i = 0; i < 300; ++i) {  // 5 s at 60 frames per second
        x = SmoothDamp(x, 1.0f, v, 0.3f, 1.0f / 60.0f);
        p = SmoothDamp(p, Vector3(1, 2, 0), pv, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(x, 1.0f);
        ASSERT_LE(glm::dot(p - Vector3(1, 2, 0), Vector3(1, 2, 0)), 1e-6f);
    }
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    EXPECT_TRUE(Near(p, {1, 2, 0}, 1e-4f));
    // A velocity that would carry past the target stops on it instead.
    vx = 100.0f;
    EXPECT_FLOAT_EQ(SmoothDamp(0.0f, 1.0f, vx, 1.0f, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(vx, 0.0f);
    Vector3 big(100, 0, 0);
    EXPECT_EQ(SmoothDamp(Vec3::zero, Vector3(1, 0, 0), big, 1.0f, 0.1f), Vector3(1, 0, 0));
    EXPECT_EQ(big, Vector3(0.0f));
}

TEST(Math, AngleBetweenVectorsIsUnsignedDegrees) {
    const struct {
        Vector3 a, b;
        float degrees;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{1, 0, 0}, {1, 1, 0}, 45},
        {{0, 1, 0}, {1, 0, 0}, 90},
        {{0, 0, 2}, {0, 0, 5}, 0},
        {{1, 0, 0}, {0, 0, 0}, 0},         // zero length
        {{0, 0, 0}, {0, 0, 0}, 0},
        {{1e-10f, 0, 0}, {0, 1e-10f, 0}, 0},  // near zero length
    };
    for (const auto& c : cases) EXPECT_NEAR(Angle(c.a, c.b), c.degrees, 1e-3f) << c.a.x << " " << c.b.y;
}

TEST(Math, ClampMagnitudeShortensOnlyLongVectors) {
    EXPECT_TRUE(Near(ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_EQ(ClampMagnitude({3, 4, 0}, 10.0f), Vector3(3, 4, 0));
    EXPECT_EQ(ClampMagnitude({3, 4, 0}, 5.0f), Vector3(3, 4, 0));
    EXPECT_EQ(ClampMagnitude({3, 4, 0}, 0.0f), Vector3(0.0f));
    EXPECT_EQ(ClampMagnitude(Vec3::zero, 1.0f), Vec3::zero);
}

TEST(Math, InverseLerpAndLerpClampToTheSegment) {
    const struct {
        float a, b, value, t;
    } inverse[] = {{10, 20, 15, 0.5f}, {20, 10, 15, 0.5f}, {10, 20, 5, 0}, {10, 20, 25, 1}, {10, 20, 12, 0.2f}, {3, 3, 7, 0}};
    for (const auto& c : inverse) EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.value), c.t) << c.a << " " << c.b << " " << c.value;

    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 2.0f), 4.0f);
    EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f);
    EXPECT_TRUE(Near(Lerp(Vector3(0, 0, 0), Vector3(2, 4, 8), 0.5f), {1, 2, 4}));
    EXPECT_TRUE(Near(Lerp(Vector3(0, 0, 0), Vector3(2, 4, 8), 3.0f), {2, 4, 8}));
    const Color mid = Lerp(Color(0, 0, 0, 1), Color(1, 0.5f, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.25f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
}

TEST(Math, FromToRotationIsTheShortestTurn) {
    const struct {
        Vector3 from, to;
        float degrees;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{2, 0, 0}, {0, 0, 5}, 90},    // lengths do not matter
        {{0, 0, 1}, {0, 1, 1}, 45},
        {{1, 0, 0}, {-1, 0, 0}, 180},  // opposite: any half turn
        {{0, 1, 0}, {0, -3, 0}, 180},
        {{0, 0, 1}, {0, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        const Quaternion q = FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * glm::normalize(c.from), glm::normalize(c.to))) << c.from.x << c.from.y << c.from.z;
        EXPECT_NEAR(Angle(QuatIdentity(), q), c.degrees, 0.05f);
    }
    // Right to up is a roll of 90 about Z and nothing else.
    EXPECT_TRUE(SameRotation(FromToRotation(Vec3::right, Vec3::up), Euler({0, 0, 90})));
    EXPECT_TRUE(SameRotation(FromToRotation(Vec3::zero, Vec3::up), QuatIdentity()));
}

TEST(Math, SlerpGivesTheLibrarysValuesBitForBitAtEveryWeight) {
    // Animation and saved replays rely on the exact numbers, also at the end of a blend (t = 1)
    // and beyond it, and on the shorter way round.
    const Quaternion from[] = {QuatIdentity(), Euler({10, 20, 30}), Euler({0, 179, 0}), Euler({-40, 5, 90})};
    const Quaternion to[] = {Euler({0, 35, 0}), Euler({80, -60, 10}), Euler({0, 181, 0}), -Euler({-40, 5.001f, 90}),
                             Euler({0, 0, 0.001f})};
    for (const Quaternion& a : from) {
        for (const Quaternion& b : to) {
            for (float t : {0.0f, 0.3f, 0.999f, 1.0f, 1.5f}) {
                const float clamped = std::min(1.0f, t);
                const Quaternion expected = glm::normalize(glm::slerp(a, glm::dot(a, b) < 0 ? -b : b, clamped));
                const Quaternion got = Slerp(a, b, t);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(std::bit_cast<uint32_t>(got[k]), std::bit_cast<uint32_t>(expected[k])) << t;
                }
            }
        }
    }
    EXPECT_TRUE(SameRotation(Slerp(QuatIdentity(), Euler({0, 90, 0}), 0.5f), Euler({0, 45, 0})));
}
