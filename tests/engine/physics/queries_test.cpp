// Ray casts, sphere overlaps and closest points.

#include <gtest/gtest.h>

#include <array>

#include "physics_test_util.h"

using namespace physics_test;

// Each row places its shape at the world origin, so the expected values are plain world points. A
// point outside is pulled to the surface, while a point inside comes back unchanged: the box
// returns (0.2, -0.3, 0.9) as given, not the nearest spot on a face.
TEST(PhysicsQueries, ClosestPointOnEachShape) {
    const Quaternion turned = Euler(Vector3(0, 45, 0));
    const struct {
        ColliderShape shape;
        Quaternion rotation;
        Vector3 point;
        Vector3 expected;
    } cases[] = {
        // Box 2×2×2 at the origin: a point beyond a face, an edge, and one inside.
        {{ColliderShape::Box, Vector3(1), 0, 0, 1}, QuatIdentity(), Vector3(5, 0.5f, 0), Vector3(1, 0.5f, 0)},
        {{ColliderShape::Box, Vector3(1), 0, 0, 1}, QuatIdentity(), Vector3(3, 3, 0), Vector3(1, 1, 0)},
        {{ColliderShape::Box, Vector3(1), 0, 0, 1}, QuatIdentity(), Vector3(0.2f, -0.3f, 0.9f), Vector3(0.2f, -0.3f, 0.9f)},
        // The same box turned 45 degrees: its corner points along +x.
        {{ColliderShape::Box, Vector3(1), 0, 0, 1}, turned, Vector3(5, 0, 0), Vector3(std::sqrt(2.0f), 0, 0)},
        {{ColliderShape::Sphere, Vector3(0), 2, 0, 1}, QuatIdentity(), Vector3(0, 6, 0), Vector3(0, 2, 0)},
        {{ColliderShape::Sphere, Vector3(0), 2, 0, 1}, QuatIdentity(), Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0.5f, 0)},
        // Capsule along x, radius 0.5, segment from -1 to 1.
        {{ColliderShape::Capsule, Vector3(0), 0.5f, 1, 0}, QuatIdentity(), Vector3(0.3f, 4, 0), Vector3(0.3f, 0.5f, 0)},
        {{ColliderShape::Capsule, Vector3(0), 0.5f, 1, 0}, QuatIdentity(), Vector3(5, 0, 0), Vector3(1.5f, 0, 0)},
        {{ColliderShape::Capsule, Vector3(0), 0.5f, 1, 0}, QuatIdentity(), Vector3(-1.2f, 0.1f, 0), Vector3(-1.2f, 0.1f, 0)},
    };
    for (const auto& c : cases) {
        const Vector3 got = ClosestPointOnShape(c.shape, Vector3(0), c.rotation, c.point);
        EXPECT_NEAR(glm::distance(got, c.expected), 0, 1e-5f)
            << "shape " << c.shape.kind << " point (" << c.point.x << ", " << c.point.y << ", " << c.point.z << ")";
    }
}

TEST(PhysicsQueries, ColliderClosestPointFollowsItsObjectsPoseAndScale) {
    TestWorld tw;
    SceneObject& o = tw.Create("Capsule");
    o.GetTransform().SetPosition(Vector3(10, 0, 0));
    o.GetTransform().SetLocalScale(Vector3(2));
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3);
    // Scale 2 applies to the centre, the radius and the height: 1 becomes 2 above the object, 0.5
    // becomes 1, and 3 becomes 6. Half of 6 less the radius 1 leaves the half segment 2.
    capsule.SetCenter(Vector3(0, 1, 0));
    // Radius 1 and half segment 2 after scaling, centred at (10, 2, 0).
    EXPECT_NEAR(glm::distance(capsule.ClosestPoint(Vector3(10, 20, 0)), Vector3(10, 5, 0)), 0, 1e-4f);
    // This point is level with the segment, so it is pulled straight in to the radius: 10 + 1 =
    // 11. The one above checks the cap: 2 + 2 + 1 = 5.
    EXPECT_NEAR(glm::distance(capsule.ClosestPoint(Vector3(15, 2, 0)), Vector3(11, 2, 0)), 0, 1e-4f);
}

namespace {

// Three boxes along +x at x = 2, 4, 6 on layers Default, Prop and a trigger on Default.
struct Row {
    // Has to stay the first member: members are initialised in declaration order, and the two
    // below read from this world.
    TestWorld tw;
    PhysicsWorld& physics = tw.World().Get<PhysicsWorld>();
    int prop = tw.World().Project().NameToLayer("Prop");
    // Sizes are full widths, so along x the boxes cover -0.25 to 0.25 (Around), 0.75 to 1.25
    // (Trigger), 1.5 to 2.5 (Near) and 3.5 to 4.5 (Middle). The distances in the ray tests follow
    // from these.
    Row() {
        Box(tw, "Near", Vector3(2, 0, 0), Vector3(1), Motion::Static);
        Box(tw, "Middle", Vector3(4, 0, 0), Vector3(1), Motion::Dynamic).SetLayer(prop);
        Box(tw, "Trigger", Vector3(1, 0, 0), Vector3(0.5f), Motion::Static, true);
        Box(tw, "Around", Vector3(0, 0, 0), Vector3(0.5f), Motion::Static);  // holds the ray's origin
    }
};

}  // namespace

TEST(PhysicsQueries, RaycastReportsTheNearestColliderOnTheMask) {
    Row r;
    RaycastHit hit;
    // The direction has length 3, yet the distance expected is 1.5 in world units, the near face
    // of the box at x = 2. A ray that did not normalise its direction would report 0.5.
    ASSERT_TRUE(r.physics.Raycast(Vector3(0), Vector3(3, 0, 0), hit, 100, LayerMask::All(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->Name(), "Near") << "the collider around the origin and the trigger do not count";
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    EXPECT_NEAR(glm::distance(hit.point, Vector3(1.5f, 0, 0)), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(hit.normal, Vector3(-1, 0, 0)), 0, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);

    ASSERT_TRUE(r.physics.Raycast(Vector3(0), Vector3(1, 0, 0), hit, 100, LayerMask::Of(r.prop)));
    EXPECT_EQ(hit.collider->Name(), "Middle");
    EXPECT_NE(hit.rigidbody, nullptr);

    ASSERT_TRUE(r.physics.Raycast(Vector3(0), Vector3(1, 0, 0), hit, 100, LayerMask::All(), QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->Name(), "Trigger");

    // The project's default (queries hit triggers) and a switched global setting.
    ASSERT_TRUE(r.physics.Raycast(Vector3(0), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider->Name(), r.physics.QueriesHitTriggers() ? "Trigger" : "Near");
    r.physics.SetQueriesHitTriggers(false);
    ASSERT_TRUE(r.physics.Raycast(Vector3(0), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider->Name(), "Near");

    RaycastHit untouched;
    // A value no hit could produce, so the check at the end shows that none of the three misses
    // wrote to the result.
    untouched.distance = -7;
    // The three misses: 1.2 ends short of the face at 1.5, the backward ray meets just the box
    // holding its origin, and a zero direction points nowhere.
    EXPECT_FALSE(r.physics.Raycast(Vector3(0), Vector3(1, 0, 0), untouched, 1.2f, LayerMask::All(),
                                   QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(r.physics.Raycast(Vector3(0), Vector3(-1, 0, 0), untouched, 100, LayerMask::All(),
                                   QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(r.physics.Raycast(Vector3(0), Vector3(0), untouched, 100, LayerMask::All()));
    EXPECT_EQ(untouched.distance, -7);
}

TEST(PhysicsQueries, OverlapSphereNeverWritesPastItsBufferAndListsNearestFirst) {
    TestWorld tw;
    auto& physics = tw.World().Get<PhysicsWorld>();
    for (int i = 0; i < 8; ++i) Sphere(tw, "S" + std::to_string(i), Vector3(float(i), 0, 0), 0.25f, Motion::Static);
    // One body with two colliders: each is listed once.
    SceneObject& pair = tw.Create("Pair");
    pair.GetTransform().SetPosition(Vector3(0, 6, 0));
    pair.AddComponent<RigidBody>().SetUseGravity(false);
    pair.AddComponent<SphereCollider>().SetRadius(0.2f);
    SceneObject& second = tw.Create("PairChild", &pair.GetTransform());
    second.GetTransform().SetLocalPosition(Vector3(0, 0.5f, 0));
    second.AddComponent<BoxCollider>().SetSize(Vector3(0.3f));

    // A marker address that is compared and not dereferenced; a slot still holding it was not
    // written.
    Collider* sentinel = reinterpret_cast<Collider*>(uintptr_t(0x1));
    std::array<Collider*, 6> storage;
    storage.fill(sentinel);
    // The span covers four of the six slots, so the last two lie behind its end and would show an
    // overrun. From x = -1 the centres of S0 to S3 are 1 to 4 away, and they must win over the
    // farther colliders that do not fit.
    const int n = physics.OverlapSphereNonAlloc(Vector3(-1, 0, 0), 20, std::span<Collider*>(storage.data(), 4));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(storage[4], sentinel);
    EXPECT_EQ(storage[5], sentinel);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(storage[size_t(i)]->Name(), "S" + std::to_string(i));

    std::array<Collider*, 32> big{};
    const int all = physics.OverlapSphereNonAlloc(Vector3(0, 0, 0), 20, big);
    EXPECT_EQ(all, 10);
    int pairs = 0;
    for (int i = 0; i < all; ++i) pairs += big[size_t(i)]->Object().Name().starts_with("Pair");
    EXPECT_EQ(pairs, 2);

    // Only what really overlaps the sphere, not just its bounds: the diagonal neighbour at
    // distance 1.41 (surface 1.16) is out of a radius 1.1 sphere.
    Sphere(tw, "Diagonal", Vector3(1, 1, 0) + Vector3(10, 0, 0), 0.25f, Motion::Static);
    // 1.1 falls short of the surface at 1.16 and 1.2 passes it. The centre (11, 1, 0) is within
    // the sphere's bounding cube both times, so a test on bounds alone would give 1 for each.
    EXPECT_EQ(physics.OverlapSphereNonAlloc(Vector3(10, 0, 0), 1.1f, big), 0);
    EXPECT_EQ(physics.OverlapSphereNonAlloc(Vector3(10, 0, 0), 1.2f, big), 1);
    // An empty span has no slot to fill, so the result is 0 although many colliders are in reach:
    // the return value counts what was written.
    EXPECT_EQ(physics.OverlapSphereNonAlloc(Vector3(0, 0, 0), 20, std::span<Collider*>()), 0);
}

TEST(PhysicsQueries, OverlapSphereFiltersLayersAndTriggers) {
    Row r;
    std::array<Collider*, 8> out{};
    const int prop = r.prop;
    EXPECT_EQ(r.physics.OverlapSphereNonAlloc(Vector3(0), 10, out, LayerMask::Of(prop)), 1);
    EXPECT_EQ(out[0]->Name(), "Middle");
    // Near, Middle and Around are solid; the trigger makes the fourth in the next call. The buffer
    // has eight slots, so neither count is cut short.
    EXPECT_EQ(r.physics.OverlapSphereNonAlloc(Vector3(0), 10, out, LayerMask::All(), QueryTriggerInteraction::Ignore), 3);
    EXPECT_EQ(r.physics.OverlapSphereNonAlloc(Vector3(0), 10, out, LayerMask::All(), QueryTriggerInteraction::Collide), 4);
}
