// Transform hierarchy maths: local and world poses, re-parenting, point conversions, lookups.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "test_world.h"

using namespace engine;

namespace {

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    // The tolerance is an absolute distance. A NaN coordinate makes the comparison false and so
    // counts as a failure.
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negation describe the same rotation, hence the absolute value. For unit
    // quaternions the dot product is the cosine of half the angle between them, so 1e-5 allows
    // about half a degree.
    if (1.0f - std::abs(glm::dot(a, b)) <= 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ";
}

// A parent at (10, 0, 0), turned 90 degrees to the right, scaled 2: its local +X points to world
// -Z and every local unit is two world units.
struct Rig {
    TestWorld tw;
    // Members are initialised in declaration order: the world must exist before the parent is
    // created in it, and the parent before its transform is taken.
    SceneObject& parent = tw.Create("Parent");
    Transform& p = parent.GetTransform();
    Rig() {
        p.SetLocalPosition({10, 0, 0});
        p.SetLocalRotation(Euler({0, 90, 0}));
        p.SetLocalScale({2, 2, 2});
    }
};

}  // namespace

TEST(Transform, ChildWorldPoseComesFromTheParentChain) {
    Rig r;
    Transform& c = r.tw.Create("Child", &r.p).GetTransform();
    c.SetLocalPosition({1, 0, 0});
    c.SetLocalRotation(Euler({0, 90, 0}));
    c.SetLocalScale({1, 0.5f, 3});

    // One local unit along +X is two world units along -Z, so (10, 0, 0) becomes (10, 0, -2).
    EXPECT_TRUE(Near(c.Position(), {10, 0, -2}));
    // Turns about the same axis add up: 90 from the parent and 90 of its own.
    EXPECT_TRUE(SameRotation(c.Rotation(), Euler({0, 180, 0})));
    // The values here are degrees, far larger than unit lengths, so the tolerance is wider.
    EXPECT_TRUE(Near(c.EulerAngles(), {0, 180, 0}, 1e-3f));
    EXPECT_TRUE(Near(c.LossyScale(), {2, 1, 6}));
    EXPECT_TRUE(Near(c.Forward(), Vec3::back));
    EXPECT_TRUE(Near(c.Right(), Vec3::left));
    EXPECT_TRUE(Near(c.Up(), Vec3::up));

    // Setting world values recomputes the local ones through the parent.
    c.SetPosition({10, 4, 0});
    // The offset from the parent is (0, 4, 0). The turn about Y leaves it alone, and dividing by
    // the scale of 2 gives (0, 2, 0).
    EXPECT_TRUE(Near(c.LocalPosition(), {0, 2, 0}));
    EXPECT_TRUE(Near(c.Position(), {10, 4, 0}));
    c.SetRotation(QuatIdentity());
    // The local rotation has to cancel the parent's 90 degrees for the world rotation to be
    // identity.
    EXPECT_TRUE(SameRotation(c.LocalRotation(), Euler({0, -90, 0})));
    c.SetEulerAngles({0, 45, 0});
    EXPECT_TRUE(SameRotation(c.Rotation(), Euler({0, 45, 0})));

    // Moving the parent moves the child and bumps its change count.
    const uint64_t before = c.ChangeCount();
    r.p.SetLocalPosition({0, 0, 0});
    EXPECT_GT(c.ChangeCount(), before);
    // The local position is still (0, 2, 0), so with the parent at the origin the scale of 2 puts
    // the child at height 4.
    EXPECT_TRUE(Near(c.Position(), {0, 4, 0}));
}

TEST(Transform, AxesFollowTheRotation) {
    TestWorld tw;
    Transform& t = tw.Create("T").GetTransform();
    // Each row turns about one axis only, which pins down the sign of each angle: +90 about Y
    // takes forward to right, -90 about X takes forward to up, and +90 about Z takes right to up.
    const struct {
        Vector3 euler, forward, up, right;
    } cases[] = {
        {{0, 0, 0}, Vec3::forward, Vec3::up, Vec3::right},
        {{0, 90, 0}, Vec3::right, Vec3::up, Vec3::back},
        {{-90, 0, 0}, Vec3::up, Vec3::back, Vec3::right},
        {{0, 0, 90}, Vec3::forward, Vec3::left, Vec3::up},
    };
    for (const auto& c : cases) {
        t.SetLocalEulerAngles(c.euler);
        EXPECT_TRUE(Near(t.Forward(), c.forward)) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
        EXPECT_TRUE(Near(t.Up(), c.up)) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
        EXPECT_TRUE(Near(t.Right(), c.right)) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
    }
    t.SetLocalPosition({0, 0, 0});
    // The target lies behind the origin, and the transform still holds the last row's roll, so
    // LookAt has to replace the old rotation.
    t.LookAt({0, 0, -5});
    EXPECT_TRUE(Near(t.Forward(), Vec3::back));
}

TEST(Transform, PointsDirectionsAndVectorsConvertBothWays) {
    Rig r;
    const Transform& p = r.p;
    EXPECT_TRUE(Near(p.TransformPoint({1, 0, 0}), {10, 0, -2}));
    // Local +Z points to world +X in this rig, so (0, 1, 1) moves two units up and two along X
    // from (10, 0, 0).
    EXPECT_TRUE(Near(p.TransformPoint({0, 1, 1}), {12, 2, 0}));
    EXPECT_TRUE(Near(p.InverseTransformPoint({10, 0, -2}), {1, 0, 0}));
    // Uneven values, one of them negative, make the round trip catch an inverse that applies its
    // steps in the wrong order.
    EXPECT_TRUE(Near(p.InverseTransformPoint(p.TransformPoint({0.3f, -7, 2})), {0.3f, -7, 2}));
    // Directions ignore position and scale; vectors ignore position only.
    EXPECT_TRUE(Near(p.TransformDirection({1, 0, 0}), {0, 0, -1}));
    EXPECT_TRUE(Near(p.TransformVector({1, 0, 0}), {0, 0, -2}));
    EXPECT_TRUE(Near(p.InverseTransformDirection({0, 0, -1}), {1, 0, 0}));
    EXPECT_TRUE(Near(p.InverseTransformVector({0, 0, -2}), {1, 0, 0}));
}

TEST(Transform, SetParentKeepsTheWorldPoseOrTheLocalPose) {
    Rig r;
    Transform& kept = r.tw.Create("Kept").GetTransform();
    kept.SetLocalPosition({10, 0, -2});
    kept.SetLocalScale({1, 1, 1});
    // With true the world pose stays and the local one is worked out: position (1, 0, 0), a turn
    // of -90 to undo the parent's 90, and scale 1 / 2 = 0.5.
    kept.SetParent(&r.p, true);
    EXPECT_EQ(kept.Parent(), &r.p);
    EXPECT_TRUE(Near(kept.Position(), {10, 0, -2}));
    EXPECT_TRUE(SameRotation(kept.Rotation(), QuatIdentity()));
    EXPECT_TRUE(Near(kept.LossyScale(), {1, 1, 1}));
    EXPECT_TRUE(Near(kept.LocalPosition(), {1, 0, 0}));
    EXPECT_TRUE(SameRotation(kept.LocalRotation(), Euler({0, -90, 0})));
    EXPECT_TRUE(Near(kept.LocalScale(), {0.5f, 0.5f, 0.5f}));

    Transform& local = r.tw.Create("Local").GetTransform();
    local.SetLocalPosition({5, 0, 0});
    // With false the local values stay and the world pose changes: 5 local units become 10 along
    // -Z from (10, 0, 0).
    local.SetParent(&r.p, false);
    EXPECT_TRUE(Near(local.LocalPosition(), {5, 0, 0}));
    EXPECT_TRUE(Near(local.Position(), {10, 0, -10}));
    EXPECT_TRUE(Near(local.LossyScale(), {2, 2, 2}));

    // Back to the root, keeping the world pose: local becomes world.
    local.SetParent(nullptr, true);
    EXPECT_EQ(local.Parent(), nullptr);
    EXPECT_TRUE(Near(local.LocalPosition(), {10, 0, -10}));
    EXPECT_TRUE(SameRotation(local.LocalRotation(), Euler({0, 90, 0})));
    EXPECT_TRUE(Near(local.LocalScale(), {2, 2, 2}));
    // Only Kept remains under the parent now that Local has left.
    EXPECT_EQ(r.p.ChildCount(), 1);

    // The scene's root list follows, in creation order.
    const auto& roots = r.tw.Scene().Roots();
    // Kept is no longer a root, which leaves Parent and Local. The assertion guards the two index
    // reads below.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], &r.parent);
    EXPECT_EQ(roots[1], &local.Object());
}

TEST(Transform, LossyScaleMultipliesDownTheChain) {
    TestWorld tw;
    Transform& a = tw.Create("A").GetTransform();
    Transform& b = tw.Create("B", &a).GetTransform();
    Transform& c = tw.Create("C", &b).GetTransform();
    a.SetLocalScale({2, 3, 4});
    b.SetLocalScale({0.5f, 1, 2});
    c.SetLocalScale({1, 2, 0.25f});
    // Per axis: 2 * 0.5 * 1 = 1, 3 * 1 * 2 = 6 and 4 * 2 * 0.25 = 2. Nothing is rotated, so
    // transforming (1, 1, 1) gives the same numbers.
    EXPECT_TRUE(Near(c.LossyScale(), {1, 6, 2}));
    EXPECT_TRUE(Near(c.TransformVector({1, 1, 1}), {1, 6, 2}));
}

TEST(Transform, FindWalksASlashSeparatedPathOfNames) {
    TestWorld tw;
    Transform& root = tw.Create("Root").GetTransform();
    Transform& arm = tw.Create("Arm", &root).GetTransform();
    Transform& fist = tw.Create("Fist", &arm).GetTransform();
    tw.Create("Fist", &root);  // same name at another depth
    EXPECT_EQ(root.Find("Arm"), &arm);
    EXPECT_EQ(root.Find("Arm/Fist"), &fist);
    // Each name in a path matches direct children only, so this finds Root's own second child and
    // not the Fist under Arm, although that one was created first.
    EXPECT_EQ(root.Find("Fist"), root.GetChild(1));
    EXPECT_EQ(root.Find("Fist/Arm"), nullptr);
    EXPECT_EQ(root.Find("Arm/Nothing"), nullptr);
    EXPECT_EQ(root.Find("Nothing"), nullptr);
    EXPECT_EQ(arm.Find("Arm"), nullptr) << "paths start below the transform";
    EXPECT_EQ(&fist.Root(), &root);
    EXPECT_TRUE(fist.IsChildOf(root));
    EXPECT_FALSE(root.IsChildOf(fist));
    EXPECT_EQ(root.GetChild(1)->GetSiblingIndex(), 1);
    // A path given to the scene starts with the root's own name, unlike one given to a transform.
    EXPECT_EQ(tw.Scene().Find("Root/Arm/Fist"), &fist.Object());
}

TEST(Transform, SetParentRefusesCycles) {
    TestWorld tw;
    Transform& a = tw.Create("A").GetTransform();
    Transform& b = tw.Create("B", &a).GetTransform();
    Transform& c = tw.Create("C", &b).GetTransform();
    // The capture collects the errors this test provokes on purpose, while stderr is muted so they
    // do not clutter the output.
    LogCapture log;
    Log::SetStderr(false);
    // A would hang under its own grandchild, then under itself. Each attempt logs one error and
    // leaves the hierarchy as it was.
    a.SetParent(&c);
    a.SetParent(&a);
    Log::SetStderr(true, LogType::Warning);
    EXPECT_EQ(log.Count(LogType::Error), 2);
    EXPECT_TRUE(log.Contains("'A'"));
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(a.ChildCount(), 1);
    EXPECT_EQ(c.ChildCount(), 0);
    ASSERT_EQ(tw.Scene().Roots().size(), 1u);
    // A legal move still works after the refusals.
    c.SetParent(&a);
    // C moves from B to A, which then holds both B and C.
    EXPECT_EQ(a.ChildCount(), 2);
    EXPECT_EQ(b.ChildCount(), 0);
}

namespace {

// A chain A > B > C with a leaf D under C and a sibling E under A, posed and scaled unevenly.
struct Chain {
    // Declaration order matters: the world comes first, and each parent is created before the
    // children that take its address.
    TestWorld tw;
    Transform& a = tw.Create("A").GetTransform();
    Transform& b = tw.Create("B", &a).GetTransform();
    Transform& c = tw.Create("C", &b).GetTransform();
    Transform& d = tw.Create("D", &c).GetTransform();
    Transform& e = tw.Create("E", &a).GetTransform();
    Chain() {
        a.SetLocalPosition({1, 2, 3});
        a.SetLocalRotation(Euler({10, 20, 30}));
        // Uneven scale above C's 45-degree turn skews the matrices below, so they are no longer a
        // plain rotation and scale. Comparing whole matrices then covers more than comparing poses
        // would.
        a.SetLocalScale({1, 2, 0.5f});
        b.SetLocalPosition({0, 1, 0});
        c.SetLocalPosition({0.5f, 0, 1});
        c.SetLocalRotation(Euler({0, 45, 0}));
        d.SetLocalPosition({0, 0, 2});
        e.SetLocalPosition({-1, 0, 0});
    }
    // Indices 0 to 4 stand for A to E. The array access is unchecked, so callers must stop at the
    // -1 that ends an order.
    Transform* All(int i) { return std::array<Transform*, 5>{&a, &b, &c, &d, &e}[size_t(i)]; }
};

struct Counter : TransformListener {
    int told = 0;
    void OnTransformChanged(Transform&) override { ++told; }
};

}  // namespace

TEST(Transform, BatchedPoseWritesGiveTheValuesOfWritesOneByOne) {
    // The transform is left null here because each pose is paired with a different transform in
    // each order; the loop fills it in.
    const WorldPose poses[] = {
        {nullptr, {4, 0, -1}, Euler({0, 90, 0})},
        {nullptr, {4, 1, -1}, Euler({5, 80, 0})},
        {nullptr, {3, 2, 0}, Euler({0, 0, 30})},
    };
    // Parents first, children first (the parent moves the written child off its pose again), and
    // a transform written twice.
    const int orders[][4] = {{0, 1, 2, -1}, {2, 1, 0, -1}, {1, 0, 1, 2}, {2, 3, 1, -1}};
    // A fresh pair of identical chains is used for each order, so no state carries over from one
    // to the next.
    for (const auto& order : orders) {
        Chain one, batch;
        std::vector<WorldPose> writes;
        for (int k = 0; k < 4 && order[k] >= 0; ++k) {
            // A fourth write wraps round to pose 0. In the order {1, 0, 1, 2}, B gets poses 0 and
            // 2, A gets pose 1, and C gets pose 0 again.
            WorldPose p = poses[size_t(k % 3)];
            one.All(order[k])->SetPositionAndRotation(p.position, p.rotation);
            p.transform = batch.All(order[k]);
            writes.push_back(p);
        }
        Transform::SetPositionsAndRotations(writes);
        for (int i = 0; i < 5; ++i) {
            // Exact equality, not Near: the batch must go through the same arithmetic as the
            // single writes, without even a rounding difference.
            EXPECT_EQ(one.All(i)->LocalPosition(), batch.All(i)->LocalPosition()) << i;
            EXPECT_EQ(one.All(i)->LocalRotation(), batch.All(i)->LocalRotation()) << i;
            EXPECT_EQ(one.All(i)->LocalToWorldMatrix(), batch.All(i)->LocalToWorldMatrix()) << i;
            EXPECT_EQ(one.All(i)->Rotation(), batch.All(i)->Rotation()) << i;
        }
    }
}

TEST(Transform, BatchedPoseWritesMarkEachTransformBelowOnce) {
    Chain r;
    Counter heard[5];
    uint64_t before[5];
    for (int i = 0; i < 5; ++i) {
        r.All(i)->SetListener(&heard[i]);
        before[i] = r.All(i)->ChangeCount();
    }
    const WorldPose writes[] = {{&r.a, {0, 0, 0}, QuatIdentity()},
                                {&r.b, {0, 3, 0}, Euler({0, 30, 0})},
                                {&r.c, {1, 3, 0}, QuatIdentity()}};
    Transform::SetPositionsAndRotations(writes);
    for (int i = 0; i < 5; ++i) {
        // D lies below all three written transforms and E only below A, yet each is told once for
        // the whole batch.
        EXPECT_EQ(heard[i].told, 1) << i;
        EXPECT_GT(r.All(i)->ChangeCount(), before[i]) << i;
    }
    EXPECT_TRUE(Near(r.c.Position(), {1, 3, 0}));
    EXPECT_TRUE(Near(r.d.Position(), r.c.TransformPoint({0, 0, 2})));
    // A now sits at the origin without rotation and keeps its X scale of 1, so E's world position
    // equals its local (-1, 0, 0).
    EXPECT_TRUE(Near(r.e.Position(), {-1, 0, 0}));

    // Each batch counts on its own. C is recomputed within this one (D's write reads it) and then
    // moved again by B's write: it is marked again; D, never recomputed, is not.
    const WorldPose out[] = {{&r.c, {2, 0, 0}, QuatIdentity()},
                             {&r.d, {2, 0, 5}, QuatIdentity()},
                             {&r.b, {0, 1, 1}, QuatIdentity()}};
    Transform::SetPositionsAndRotations(out);
    // Totals include the one call from the first batch. The second adds none for A and E, one for
    // B and D, and two for C.
    const int told[] = {1, 2, 3, 2, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(heard[i].told, told[i]) << i;
    EXPECT_FALSE(Near(r.d.Position(), {2, 0, 5}));  // carried off by B's move
    EXPECT_TRUE(Near(r.d.Position(), r.c.TransformPoint(r.d.LocalPosition())));
    // The counters are declared after the chain and so die before it. Detaching them keeps the
    // transforms from holding pointers to dead listeners.
    for (int i = 0; i < 5; ++i) r.All(i)->SetListener(nullptr);
}

// Tells which transform changed, in order, into a list shared by several listeners.
struct OrderRecorder : TransformListener {
    std::vector<int>* order = nullptr;
    int index = 0;
    void OnTransformChanged(Transform&) override { order->push_back(index); }
};

TEST(Transform, BatchedLocalWritesMarkOnceInTheOrderOfWritesOneByOne) {
    // Children before parents, a parent between its children, and a transform written twice.
    const int orders[][4] = {{3, 1, 0, -1}, {2, 0, 4, 3}, {1, 1, -1, -1}};
    for (const auto& order : orders) {
        Chain one, batch;
        std::vector<int> toldOne, toldBatch;
        OrderRecorder hearOne[5], hearBatch[5];
        for (int i = 0; i < 5; ++i) {
            hearOne[i] = {};
            hearOne[i].order = &toldOne;
            hearOne[i].index = i;
            // The copy keeps the same index and only its list is changed, so the two logs can be
            // compared entry by entry.
            hearBatch[i] = hearOne[i];
            hearBatch[i].order = &toldBatch;
            one.All(i)->SetListener(&hearOne[i]);
            batch.All(i)->SetListener(&hearBatch[i]);
        }
        // All writes below share this id, which is how separate calls are recognised as one batch.
        const uint64_t id = Transform::NewBatch();
        for (int k = 0; k < 4 && order[k] >= 0; ++k) {
            const Vector3 p{float(k), 1.5f, -2.0f * float(order[k])};
            // The factor of 1.25 checks that both paths treat a quaternion that is not of unit
            // length in the same way.
            const Quaternion q = Euler({10.0f * float(k), 33, 7.0f * float(order[k])}) * 1.25f;  // not unit
            one.All(order[k])->SetLocalRotation(q);
            one.All(order[k])->SetLocalPosition(p);
            batch.All(order[k])->SetLocalPositionAndRotation(p, q, id);
            if (k == 1) {
                // Reading D brings it and the transforms above it up to date in mid-batch, so
                // later writes must mark them again or the final values would be stale.
                EXPECT_EQ(one.d.Position(), batch.d.Position());  // a read within the batch
            }
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(one.All(i)->LocalPosition(), batch.All(i)->LocalPosition()) << i;
            EXPECT_EQ(one.All(i)->LocalRotation(), batch.All(i)->LocalRotation()) << i;
            EXPECT_EQ(one.All(i)->LocalToWorldMatrix(), batch.All(i)->LocalToWorldMatrix()) << i;
        }
        // Each transform is told at least once, the first times in the same order; told again
        // only where a read in between had brought it up to date.
        auto firsts = [](const std::vector<int>& told) {
            std::vector<int> first;
            for (int i : told) {
                // Keeps the first appearance of each index: 3, 1, 3, 0 becomes 3, 1, 0.
                if (std::find(first.begin(), first.end(), i) == first.end()) first.push_back(i);
            }
            return first;
        };
        EXPECT_EQ(firsts(toldOne), firsts(toldBatch));
        // The single path makes two setter calls for each write, rotation and then position, so it
        // must notify more often than the batch.
        EXPECT_LT(toldBatch.size(), toldOne.size());
        for (int i = 0; i < 5; ++i) {
            // The listeners and their lists go out of scope before the two chains, so they are
            // detached first.
            one.All(i)->SetListener(nullptr);
            batch.All(i)->SetListener(nullptr);
        }
    }
}

TEST(Transform, WorldToLocalFollowsEveryChangeAbove) {
    Chain r;
    const Vector3 point{0.25f, -3, 7};
    for (int round = 0; round < 3; ++round) {
        // Going out and back through D uses its inverse matrix, which must be recomputed after a
        // change to an ancestor even though D itself was not written.
        EXPECT_TRUE(Near(r.d.InverseTransformPoint(r.d.TransformPoint(point)), point)) << round;
        EXPECT_TRUE(Near(Vector3(r.d.WorldToLocalMatrix() * r.d.LocalToWorldMatrix() * Vector4(point, 1)), point));
        // Read (and kept), then the chain above moves in a different way each round.
        if (round == 0) r.a.SetLocalScale({3, 1, 1});
        // The change made in one round is checked at the top of the next, so the third round
        // changes nothing and only tests this move.
        if (round == 1) r.b.SetPositionAndRotation({5, 5, 5}, Euler({0, 0, 90}));
    }
    // A transform's own world position is the origin of its local space.
    EXPECT_TRUE(Near(Vector3(r.d.WorldToLocalMatrix() * Vector4(r.d.Position(), 1)), {0, 0, 0}));
}
