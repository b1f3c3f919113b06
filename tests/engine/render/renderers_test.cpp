// Built-in meshes, materials, skins and particle effects, all headless.

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "test_world.h"

using namespace engine;

// Checks mesh geometry and levels of detail, the sharing of materials, the life of particles, and
// what a draw list holds and in which order. Objects are built in a TestWorld, by component or
// from a JSON template, simulated time is advanced by stepping it, and results are read from the
// components, the RenderSystem or a DrawList. A ParticleEffect added in code starts playing at
// once, so tests that need a known start call Clear before they emit. The draw list tests share
// DrawListScene, whose camera fixes the view they reason about.
TEST(BuiltInMesh, EveryTriangleFacesOutwardsAndTheSizesAreTheUsualOnes) {
    const struct {
        BuiltInMesh mesh;
        Vector3 size;
    } cases[] = {{BuiltInMesh::Cube, {1, 1, 1}},     {BuiltInMesh::Sphere, {1, 1, 1}}, {BuiltInMesh::Capsule, {1, 2, 1}},
                 {BuiltInMesh::Cylinder, {1, 2, 1}}, {BuiltInMesh::Plane, {10, 0, 10}}, {BuiltInMesh::Quad, {1, 1, 0}}};
    for (const auto& c : cases) {
        const MeshData& m = GetBuiltInMesh(c.mesh);
        const char* name = BuiltInMeshName(c.mesh);
        ASSERT_FALSE(m.indices.empty()) << name;
        const Vector3 size = m.boundsMax - m.boundsMin;
        EXPECT_NEAR(size.x, c.size.x, 1e-3f) << name;
        EXPECT_NEAR(size.y, c.size.y, 1e-3f) << name;
        EXPECT_NEAR(size.z, c.size.z, 1e-3f) << name;
        int inward = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& d = m.vertices[m.indices[i + 2]];
            // The cross product gives the side the winding faces, and the sum of the corner
            // normals gives the side the mesh claims. They must agree, or culling would hide the
            // triangle while its lighting looked right.
            const Vector3 n = glm::cross(b.position - a.position, d.position - a.position);
            // Without this skip a zero-length product would give a dot product of 0 and count as
            // inward.
            if (glm::length(n) < 1e-9f) continue;  // the poles' degenerate slivers
            if (glm::dot(n, a.normal + b.normal + d.normal) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << name;
    }
}

TEST(BuiltInMesh, EachLevelOfDetailKeepsTheOutlineWithinHalfAPixel) {
    // The outline of a round mesh is its widest ring; halfway between two of its corners it
    // falls short of the true circle by the most.
    auto outlineError = [](const MeshData& m) {
        // Distances are measured from the vertical axis, since the tested meshes are round about
        // Y.
        float widest = 0;
        for (const MeshVertex& v : m.vertices) widest = std::max(widest, glm::length(Vector2(v.position.x, v.position.z)));
        float shortfall = 0;
        for (size_t i = 0; i < m.indices.size(); ++i) {
            // Pairs each corner with the next one of its own triangle, wrapping at the third:
            // index 2 pairs with 0, and 5 with 3.
            const Vector3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i % 3 == 2 ? i - 2 : i + 1]].position;
            if (std::abs(a.y - b.y) > 1e-5f) continue;
            // Only edges with both ends on the widest ring are part of the outline; level edges on
            // smaller rings would report a far larger shortfall.
            if (std::abs(glm::length(Vector2(a.x, a.z)) - widest) > 1e-5f || std::abs(glm::length(Vector2(b.x, b.z)) - widest) > 1e-5f) continue;
            const Vector3 mid = (a + b) * 0.5f;
            // For a ring of 24 corners this gives 1 - cos 7.5°, about 0.0086 of the radius, or 0.6
            // pixels at a radius of 70.
            shortfall = std::max(shortfall, widest - glm::length(Vector2(mid.x, mid.z)));
        }
        return shortfall / widest;  // as a share of the radius
    };
    for (BuiltInMesh mesh : {BuiltInMesh::Sphere, BuiltInMesh::Capsule, BuiltInMesh::Cylinder}) {
        const char* name = BuiltInMeshName(mesh);
        // The largest value lets level 0 pass; from then on each level must have strictly fewer
        // triangles than the one before.
        size_t previous = SIZE_MAX;
        for (int l = 0; l < kMeshLodCount; ++l) {
            const size_t triangles = GetBuiltInMesh(mesh, l).indices.size() / 3;
            EXPECT_LT(triangles, previous) << name << " level " << l;
            previous = triangles;
        }
        int lastLod = 0;
        // The radius shrinks by 3 % a step, so each switch of level is sampled close to where it
        // happens. That is the worst case, as a level's error in pixels is greatest at the largest
        // radius that uses it.
        for (float radius = 400; radius >= 0.5f; radius *= 0.97f) {
            const int lod = MeshLodForRadius(radius);
            EXPECT_GE(lod, lastLod) << "a smaller outline never takes a finer mesh";
            lastLod = lod;
            // The finest level is as fine as the meshes ever were; every coarser one must hold.
            if (lod > 0) { EXPECT_LE(outlineError(GetBuiltInMesh(mesh, lod)) * radius, 0.6f) << name << " at " << radius << " px"; }
        }
        // Shows that the sweep went down to the coarsest level, so none of the tested sizes
        // stopped short of it.
        EXPECT_EQ(lastLod, kMeshLodCount - 1);
    }
    // Up close the finest level is what the meshes always were.
    EXPECT_EQ(MeshLodForRadius(200), 0);
    EXPECT_EQ(GetBuiltInMesh(BuiltInMesh::Sphere, 0).indices.size() / 3, 24u * 16 * 2);
}

TEST(MeshRenderer, EachRendererHasItsOwnMaterialFromItsTemplateColour) {
    TestWorld tw;
    const char* json = R"({"name": "Pair", "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [1, 0, 0, 0.5]}],
        "children": [{"name": "B", "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [0, 0, 1]}]}]})";
    SceneObject* root = tw.Spawn(json);
    ASSERT_NE(root, nullptr);
    auto* a = root->GetComponent<MeshRenderer>();
    auto* b = root->GetTransform().Find("B")->Object().GetComponent<MeshRenderer>();
    EXPECT_EQ(a->mesh, BuiltInMesh::Cylinder);
    EXPECT_EQ(a->GetColor(), Color(1, 0, 0, 0.5f));
    // The alpha of 0.5 in the template is what makes the material transparent.
    EXPECT_TRUE(a->GetMaterial().IsTransparent());
    // A template colour of three numbers gets an alpha of 1.
    EXPECT_EQ(b->GetColor(), Color(0, 0, 1, 1));
    a->SetColor({0, 1, 0, 1});
    // Recolouring one renderer must not reach another; parts under a SkinnedMeshRenderer, tested
    // next, behave the opposite way.
    EXPECT_EQ(b->GetColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(tw.World().Get<RenderSystem>().MeshRenderers().size(), 2u);
    root->SetActive(false);
    // Deactivating the root also takes the child's renderer off the list, though the child itself
    // was not touched.
    EXPECT_TRUE(tw.World().Get<RenderSystem>().MeshRenderers().empty());
}

TEST(SkinnedMeshRenderer, OneColourChangeRecoloursEveryPartUnderTheRoot) {
    TestWorld tw;
    const char* json = R"({"name": "Mannequin", "components": [{"type": "SkinnedMeshRenderer", "color": [0.2, 0.4, 0.9, 1]}],
        "children": [{"name": "Hips", "components": [{"type": "MeshRenderer", "mesh": "capsule", "color": [1, 1, 1, 1]}],
            "children": [{"name": "Head", "active": false, "components": [{"type": "MeshRenderer", "mesh": "sphere"}]}]}]})";
    SceneObject* root = tw.Spawn(json);
    ASSERT_NE(root, nullptr);
    auto* skin = root->GetComponent<SkinnedMeshRenderer>();
    auto* hips = root->GetTransform().Find("Hips")->Object().GetComponent<MeshRenderer>();
    auto* head = root->GetTransform().Find("Hips/Head")->Object().GetComponent<MeshRenderer>();
    // Head is inactive in the template and still counts as a part, so it has the right colour
    // whenever it is switched on.
    EXPECT_EQ(skin->PartCount(), 2);
    // The skin's colour wins over the white that the part's own template entry asks for.
    EXPECT_EQ(hips->GetColor(), Color(0.2f, 0.4f, 0.9f, 1));
    skin->SetColor({1, 1, 1, 1});
    EXPECT_EQ(hips->GetColor(), Color(1, 1, 1, 1));
    EXPECT_EQ(head->GetColor(), Color(1, 1, 1, 1));
    // The parts hold the very same material object as the skin, which is why a single SetColor is
    // enough.
    EXPECT_EQ(hips->SharedMaterial(), skin->SharedMaterial());
}

TEST(ParticleEffect, BurstLivesItsLifetimeAndStopsEmitting) {
    TestWorld tw;
    SceneObject& o = tw.Create("Fx");
    auto& fx = o.AddComponent<ParticleEffect>();  // plays on enable: a burst of 10
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_EQ(fx.ParticleCount(), 10);
    tw.StepSeconds(0.5);
    EXPECT_GT(fx.ParticleCount(), 0);
    tw.StepSeconds(0.6);  // past the longest lifetime and the one-second emission
    EXPECT_EQ(fx.ParticleCount(), 0);
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_FALSE(fx.IsAlive());
}

TEST(ParticleEffect, SteadyEmissionFollowsTheRateUntilStopped) {
    TestWorld tw;
    SceneObject& o = tw.Create("Fx");
    auto& fx = o.AddComponent<ParticleEffect>();
    // Removes the burst that adding the component has already fired, which would otherwise be
    // counted with the steady emission.
    fx.Clear();
    fx.burstCount = 0;
    fx.emissionRate = 50;
    fx.looping = true;
    // Longer than the whole test, so no particle dies and the count shows emission alone.
    fx.lifetime = 10;
    fx.Play();
    tw.Step(30, 1.0f / 60);  // half a second
    // 50 a second for half a second is 25; the margin of 1 covers a particle due right at the last
    // step.
    EXPECT_NEAR(fx.ParticleCount(), 25, 1);
    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());
    tw.Step(30, 1.0f / 60);
    // Stop ends emission but leaves living particles alone: the count holds, and the effect stays
    // alive without playing.
    EXPECT_NEAR(fx.ParticleCount(), 25, 1);
    EXPECT_TRUE(fx.IsAlive());
}

TEST(ParticleEffect, GravityPullsDownAndLocalParticlesMoveWithTheObject) {
    TestWorld tw;
    SceneObject& o = tw.Create("Fx");
    auto& fx = o.AddComponent<ParticleEffect>();
    fx.Clear();
    // With no speed, no spread and a fixed lifetime, the particle starts at rest at the object's
    // origin, and gravity alone decides where it ends up.
    fx.startSpeed = 0;
    fx.emitRadius = 0;
    fx.gravity = 1;
    fx.lifetime = 5;
    fx.lifetimeRandom = 0;
    fx.Emit(1);
    tw.StepSeconds(1);
    // The exact fall after one second is 4.905. Integrating in steps misses that slightly, by
    // about 0.08 at 60 steps a second, hence the wide tolerance.
    EXPECT_NEAR(fx.WorldPosition(fx.Particles()[0]).y, -0.5f * 9.81f, 0.15f);  // half g t squared

    fx.Clear();
    fx.gravity = 0;
    fx.simulationSpace = ParticleSpace::Local;
    fx.Emit(1);
    o.GetTransform().SetPosition({5, 0, 0});
    // No step runs after the move, so a local particle's world position must be worked out from
    // the object's transform at the time of asking.
    EXPECT_NEAR(fx.WorldPosition(fx.Particles()[0]).x, 5, 1e-4f);
    fx.simulationSpace = ParticleSpace::World;
    // Space is switched and the old particle dropped before emitting, so the new one is born in
    // world space at x = 5 and stays there when the object goes back to 0.
    fx.Clear();
    fx.Emit(1);
    o.GetTransform().SetPosition({0, 0, 0});
    EXPECT_NEAR(fx.WorldPosition(fx.Particles()[0]).x, 5, 1e-4f);
}

TEST(ParticleEffect, PresetsComeFromTemplatesAndScaleOnTop) {
    TestWorld tw;
    SceneObject* flame = tw.Spawn(R"({"name": "F", "components": [{"type": "ParticleEffect", "preset": "flame"}]})");
    SceneObject* boom = tw.Spawn(R"({"name": "E", "components": [{"type": "ParticleEffect", "preset": "explosion", "scale": 2}]})");
    ASSERT_TRUE(flame && boom);
    auto* f = flame->GetComponent<ParticleEffect>();
    auto* e = boom->GetComponent<ParticleEffect>();
    EXPECT_TRUE(f->looping);
    EXPECT_GT(f->emissionRate, 0);
    // Three seconds is long enough for the explosion to play out, while the looping flame must
    // still be emitting.
    tw.StepSeconds(3);
    EXPECT_TRUE(f->IsPlaying());
    EXPECT_GT(f->ParticleCount(), 0);
    // A bare component, attached to no object, supplies the preset's unscaled size, so the test
    // need not repeat the preset's numbers.
    ParticleEffect reference;
    reference.ApplyPreset(ParticlePreset::Explosion);
    EXPECT_FLOAT_EQ(e->startSize, reference.startSize * 2);
    EXPECT_FALSE(e->IsAlive());
}

// A camera at the origin looking along +Z over a 540 × 960 screen, and meshes to place before it.
struct DrawListScene {
    TestWorld tw;
    Camera* cam = nullptr;
    DrawListScene() {
        tw.SetScreen(540, 960);
        SceneObject& camObj = tw.Create("Camera");
        camObj.SetTag("MainCamera");
        cam = &camObj.AddComponent<Camera>();
    }
    // Objects are never rotated, so in their model matrix column 3 is the position and the first
    // diagonal entry the scale. The tests below use both to recognise an instance.
    MeshRenderer* Add(const char* name, Vector3 at, Color c, BuiltInMesh mesh, float scale = 1) {
        SceneObject& o = tw.Create(name);
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(Vector3(scale));
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.SetColor(c);
        return &r;
    }
    // Shadows over the first 60 units of the view, of a light shining straight down by default.
    ShadowRegion Shadows(Vector3 lightDir = {0, -1, 0}) const {
        return ShadowRegion::Around(*cam, Normalized(lightDir), 60, 2048);
    }
};

TEST(DrawList, TransparentDrawsComeAfterOpaqueOnesBackToFront) {
    // The transparent objects are added out of depth order and use different meshes, so neither
    // insertion order nor grouping by mesh would give the expected 9, 6, 3.
    DrawListScene s;
    s.Add("Near", {0, 0, 3}, {1, 0, 0, 0.5f}, BuiltInMesh::Sphere);
    s.Add("Far", {0, 0, 9}, {0, 1, 0, 0.5f}, BuiltInMesh::Cube);
    s.Add("Middle", {0, 0, 6}, {0, 0, 1, 0.5f}, BuiltInMesh::Sphere);
    s.Add("Solid1", {0, 0, 5}, {1, 1, 1, 1}, BuiltInMesh::Cube);
    s.Add("Solid2", {0, 0, 7}, {1, 1, 1, 1}, BuiltInMesh::Cube);
    s.Add("Gone", {0, 0, 4}, {1, 1, 1, 0}, BuiltInMesh::Cube);  // faded out completely

    DrawList list;
    const ShadowRegion shadows = s.Shadows();
    BuildDrawList(s.tw.World().Get<RenderSystem>(), *s.cam, list, &shadows);
    ASSERT_EQ(list.transparent.size(), 3u);
    EXPECT_EQ(list.transparent[0].color, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(list.transparent[1].color, Color(0, 0, 1, 0.5f));
    EXPECT_EQ(list.transparent[2].color, Color(1, 0, 0, 0.5f));
    // Both solid cubes share one instanced draw; only solid things cast shadows.
    EXPECT_EQ(list.OpaqueCount(BuiltInMesh::Cube), 2);
    // The totals also show that the object with zero alpha is in neither list: three transparent
    // and two opaque draws from six objects.
    EXPECT_EQ(list.OpaqueCount(), 2);
    EXPECT_EQ(list.casterCount, 2);
    // Without shadows nothing is gathered to cast.
    BuildDrawList(s.tw.World().Get<RenderSystem>(), *s.cam, list);
    // The list is reused on purpose: building must empty it first, or the casters would remain and
    // the opaque count would be 4.
    EXPECT_EQ(list.casterCount, 0);
    EXPECT_EQ(list.OpaqueCount(), 2);
}

TEST(DrawList, KeepsWhatTheViewOrTheShadowedRegionCanShow) {
    DrawListScene s;
    const Color solid{1, 1, 1, 1};
    // With light falling at 45° down and forward, JustBehindHigh at (0, 3, -1) casts through (0,
    // 2, 0) and enters the view at about z = 1.3, so it must cast though it is not drawn.
    // JustBehindLow sinks faster than the view's lower edge and never enters it.
    const struct {
        const char* name;
        Vector3 at;
        bool drawn, casts;
    } cases[] = {
        {"Ahead", {0, 0, 10}, true, true},
        {"Behind", {0, 0, -80}, false, false},           // far behind the shadowed region too
        {"JustBehindHigh", {0, 3, -1}, false, true},     // its shadow falls before the camera
        {"JustBehindLow", {0, 0, -3}, false, false},     // its shadow stays behind
        {"HighAbove", {0, 30, 5}, false, true},          // out of the view, its shadow inside
        {"FarLeft", {-200, 0, 20}, false, false},        // beside everything
        {"Distant", {0, 0, 300}, true, false},           // seen, past the shadowed distance
        {"EdgeOfView", {3.6f, 0, 10}, true, true},       // its centre is outside, a part of it is not
        {"BeyondTheFarPlane", {0, 0, 1200}, false, false},
    };
    // Only EdgeOfView has x above 3. At depth 10 the view is about 3.25 wide to each side; the
    // cube of 1.5 centred at 3.6 reaches in to 2.85.
    for (const auto& c : cases) s.Add(c.name, c.at, solid, BuiltInMesh::Cube, c.at.x > 3 ? 1.5f : 1.0f);
    DrawList list;
    const ShadowRegion shadows = s.Shadows({0, -1, 1});  // down and forward, away from the camera
    BuildDrawList(s.tw.World().Get<RenderSystem>(), *s.cam, list, &shadows);
    auto has = [](const std::vector<DrawInstance>& v, Vector3 at) {
        for (const DrawInstance& d : v) {
            // Column 3 of a glm matrix is the translation, which differs for each case and so
            // identifies it.
            if (glm::length(Vector3(d.model[3]) - at) < 1e-3f) return true;
        }
        return false;
    };
    for (const auto& c : cases) {
        // Only level 0 is searched, so this also requires cubes to stay there at any distance,
        // even the one at 300.
        EXPECT_EQ(has(list.opaque[size_t(BuiltInMesh::Cube)][0], c.at), c.drawn) << c.name;
        EXPECT_EQ(has(list.casters[size_t(BuiltInMesh::Cube)][0], c.at), c.casts) << c.name;
    }
}

TEST(DrawList, RoundMeshesGetCoarserWithDistanceAndCastersFromTheMapsTexels) {
    DrawListScene s;
    // A ball of scale 0.3 has a radius of 0.15. In this view that is about 83 pixels at depth 1.5,
    // 31 at 4, 10 at 12 and 3 at 40.
    for (float z : {1.5f, 4.0f, 12.0f, 40.0f}) s.Add("Ball", {0, 0, z}, {1, 1, 1, 1}, BuiltInMesh::Sphere, 0.3f);
    s.Add("BigBall", {0, 0, 10}, {1, 1, 1, 1}, BuiltInMesh::Sphere, 8);
    DrawList list;
    const ShadowRegion shadows = s.Shadows();
    BuildDrawList(s.tw.World().Get<RenderSystem>(), *s.cam, list, &shadows);
    auto lodAt = [&](const DrawList::PerLod& lods, float z) {
        for (int l = 0; l < kMeshLodCount; ++l) {
            for (const DrawInstance& d : lods[l]) {
                // The scale test leaves out the big ball, so the answer is about the small ones;
                // -1 means none was found at that depth.
                if (std::abs(d.model[3].z - z) < 1e-3f && d.model[0].x < 1) return l;
            }
        }
        return -1;
    };
    const auto& balls = list.opaque[size_t(BuiltInMesh::Sphere)];
    EXPECT_EQ(lodAt(balls, 1.5f), 0);  // close to the camera: the finest outline
    EXPECT_GT(lodAt(balls, 12.0f), lodAt(balls, 4.0f));
    EXPECT_EQ(lodAt(balls, 40.0f), kMeshLodCount - 1);
    // A small ball's shadow is a few texels wide: the coarsest mesh serves; a big one is not.
    const auto& casters = list.casters[size_t(BuiltInMesh::Sphere)];
    // The same ball is drawn with the finest mesh and casts with the coarsest, so the two levels
    // are chosen separately.
    EXPECT_EQ(lodAt(casters, 1.5f), kMeshLodCount - 1);
    // The big ball has a scale of 8, so finding it among the coarsest casters would fail here.
    for (const DrawInstance& d : casters[kMeshLodCount - 1]) EXPECT_LT(d.model[0].x, 1);
}

TEST(ParticleEffect, DestroysItsObjectOnlyOnceItHasPlayedOut) {
    TestWorld tw;
    SceneObject* fx = tw.Spawn(R"({"name": "Hit", "components": [{"type": "ParticleEffect", "preset": "hitSpark",
        "playOnAwake": false, "destroyWhenFinished": true}]})");
    ASSERT_NE(fx, nullptr);
    // The Ref turns false once the object is destroyed, so the checks after stepping go through it
    // and not through the raw pointer.
    Ref<SceneObject> ref(fx);
    tw.StepSeconds(2);
    // This one is an ASSERT because the next line goes through the reference.
    ASSERT_TRUE(ref);  // never played: waiting, not finished
    ref->GetComponent<ParticleEffect>()->Play();
    tw.StepSeconds(0.5);
    EXPECT_TRUE(ref);  // emitting for its one-second cycle
    tw.StepSeconds(1);
    // By now 1.5 seconds have passed since Play, beyond the one-second cycle, so the effect has
    // finished and taken its object with it.
    EXPECT_FALSE(ref);
}
