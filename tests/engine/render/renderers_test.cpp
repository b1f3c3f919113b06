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
            const Vector3 n = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(n) < 1e-9f) continue;  // the poles' degenerate slivers
            if (glm::dot(n, a.normal + b.normal + d.normal) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << name;
    }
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
    EXPECT_TRUE(a->GetMaterial().IsTransparent());
    EXPECT_EQ(b->GetColor(), Color(0, 0, 1, 1));
    a->SetColor({0, 1, 0, 1});
    EXPECT_EQ(b->GetColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(tw.World().Get<RenderSystem>().MeshRenderers().size(), 2u);
    root->SetActive(false);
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
    EXPECT_EQ(skin->PartCount(), 2);
    EXPECT_EQ(hips->GetColor(), Color(0.2f, 0.4f, 0.9f, 1));
    skin->SetColor({1, 1, 1, 1});
    EXPECT_EQ(hips->GetColor(), Color(1, 1, 1, 1));
    EXPECT_EQ(head->GetColor(), Color(1, 1, 1, 1));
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
    fx.Clear();
    fx.burstCount = 0;
    fx.emissionRate = 50;
    fx.looping = true;
    fx.lifetime = 10;
    fx.Play();
    tw.Step(30, 1.0f / 60);  // half a second
    EXPECT_NEAR(fx.ParticleCount(), 25, 1);
    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());
    tw.Step(30, 1.0f / 60);
    EXPECT_NEAR(fx.ParticleCount(), 25, 1);
    EXPECT_TRUE(fx.IsAlive());
}

TEST(ParticleEffect, GravityPullsDownAndLocalParticlesMoveWithTheObject) {
    TestWorld tw;
    SceneObject& o = tw.Create("Fx");
    auto& fx = o.AddComponent<ParticleEffect>();
    fx.Clear();
    fx.startSpeed = 0;
    fx.emitRadius = 0;
    fx.gravity = 1;
    fx.lifetime = 5;
    fx.lifetimeRandom = 0;
    fx.Emit(1);
    tw.StepSeconds(1);
    EXPECT_NEAR(fx.WorldPosition(fx.Particles()[0]).y, -0.5f * 9.81f, 0.15f);  // half g t squared

    fx.Clear();
    fx.gravity = 0;
    fx.simulationSpace = ParticleSpace::Local;
    fx.Emit(1);
    o.GetTransform().SetPosition({5, 0, 0});
    EXPECT_NEAR(fx.WorldPosition(fx.Particles()[0]).x, 5, 1e-4f);
    fx.simulationSpace = ParticleSpace::World;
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
    tw.StepSeconds(3);
    EXPECT_TRUE(f->IsPlaying());
    EXPECT_GT(f->ParticleCount(), 0);
    ParticleEffect reference;
    reference.ApplyPreset(ParticlePreset::Explosion);
    EXPECT_FLOAT_EQ(e->startSize, reference.startSize * 2);
    EXPECT_FALSE(e->IsAlive());
}

TEST(DrawList, TransparentDrawsComeAfterOpaqueOnesBackToFront) {
    TestWorld tw;
    SceneObject& camObj = tw.Create("Camera");
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<Camera>();
    auto add = [&](const char* name, float z, Color c, BuiltInMesh mesh) {
        SceneObject& o = tw.Create(name);
        o.GetTransform().SetPosition({0, 0, z});
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.SetColor(c);
        return &r;
    };
    add("Near", 3, {1, 0, 0, 0.5f}, BuiltInMesh::Sphere);
    add("Far", 9, {0, 1, 0, 0.5f}, BuiltInMesh::Cube);
    add("Middle", 6, {0, 0, 1, 0.5f}, BuiltInMesh::Sphere);
    add("Solid1", 5, {1, 1, 1, 1}, BuiltInMesh::Cube);
    add("Solid2", 7, {1, 1, 1, 1}, BuiltInMesh::Cube);
    add("Gone", 4, {1, 1, 1, 0}, BuiltInMesh::Cube);  // faded out completely

    DrawList list;
    BuildDrawList(tw.World().Get<RenderSystem>(), cam, list);
    ASSERT_EQ(list.transparent.size(), 3u);
    EXPECT_EQ(list.transparent[0].color, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(list.transparent[1].color, Color(0, 0, 1, 0.5f));
    EXPECT_EQ(list.transparent[2].color, Color(1, 0, 0, 0.5f));
    // Both solid cubes share one instanced draw; only solid things cast shadows.
    EXPECT_EQ(list.opaque[size_t(BuiltInMesh::Cube)].size(), 2u);
    EXPECT_EQ(list.OpaqueCount(), 2);
    EXPECT_EQ(list.casterCount, 2);
}

TEST(ParticleEffect, DestroysItsObjectOnlyOnceItHasPlayedOut) {
    TestWorld tw;
    SceneObject* fx = tw.Spawn(R"({"name": "Hit", "components": [{"type": "ParticleEffect", "preset": "hitSpark",
        "playOnAwake": false, "destroyWhenFinished": true}]})");
    ASSERT_NE(fx, nullptr);
    Ref<SceneObject> ref(fx);
    tw.StepSeconds(2);
    ASSERT_TRUE(ref);  // never played: waiting, not finished
    ref->GetComponent<ParticleEffect>()->Play();
    tw.StepSeconds(0.5);
    EXPECT_TRUE(ref);  // emitting for its one-second cycle
    tw.StepSeconds(1);
    EXPECT_FALSE(ref);
}
