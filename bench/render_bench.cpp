/*
 * Times three per-frame jobs on worlds built in code: simulating particles, gathering draws and
 * laying out UI with a hit test. Each benchmark fills its own world before its timing loop, so
 * creating objects and warming up effects stay out of the measurement. The two particle scenarios
 * share one helper, which also advances the world it is given, so anything already in that world
 * lives through those frames too.
 */
#include <benchmark/benchmark.h>

#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace {

// `effects` looping flames holding about `perEffect` particles each once warmed up.
void AddParticles(engine::World& world, int effects, int perEffect) {
    for (int i = 0; i < effects; ++i) {
        engine::SceneObject& o = world.CreateObject("Fx");
        // Integer division starts a new row after ten effects: number 13 lands at x 3, z 1.
        o.GetTransform().SetPosition({float(i % 10), 0, float(i / 10)});
        auto& fx = o.AddComponent<engine::ParticleEffect>();
        fx.Clear();
        fx.looping = true;
        fx.burstCount = 0;
        fx.lifetime = 1;
        fx.lifetimeRandom = 0;
        fx.emissionRate = float(perEffect);
        // Emission rate times the one-second lifetime settles near perEffect, so the 8 spare slots
        // keep the cap from cutting it short.
        fx.maxParticles = perEffect + 8;
        fx.Play();
    }
    // 70 frames at 1/60 s are about 1.17 s, longer than the one-second lifetime, so the first
    // particles have expired and births balance deaths before timing starts.
    for (int f = 0; f < 70; ++f) world.Frame(1.0f / 60.0f);
}

}  // namespace

// A few thousand particles in all, simulated for one frame (20 effects × 250).
static void BM_ParticleFrame(benchmark::State& state) {
    engine::World world;
    AddParticles(world, 20, 250);
    int alive = 0;
    // Counted once, before timing; the items figure below relies on the population staying near
    // this steady level.
    for (auto* fx : world.Get<engine::RenderSystem>().ParticleEffects()) alive += fx->ParticleCount();
    for (auto _ : state) world.Frame(1.0f / 60.0f);
    state.counters["particles"] = alive;
    state.SetItemsProcessed(state.iterations() * alive);
}
BENCHMARK(BM_ParticleFrame);

// Gathering one frame's draws: 600 mesh parts (a level's props and mannequins) and 5000 particles.
static void BM_BuildDrawList(benchmark::State& state) {
    engine::World world;
    engine::SceneObject& cam = world.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPositionAndRotation({0, 9, -7}, engine::Euler({40, 0, 0}));
    auto& camera = cam.AddComponent<engine::Camera>();
    for (int i = 0; i < 600; ++i) {
        engine::SceneObject& o = world.CreateObject("Part");
        o.GetTransform().SetPosition({float(i % 12) - 6, 0.5f, float(i / 12)});
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.mesh = engine::BuiltInMesh(i % 4);
        // One part in ten is half transparent, 60 of the 600, so the gathering meets both opaque
        // and translucent meshes.
        r.SetColor({1, 1, 1, i % 10 == 0 ? 0.5f : 1.0f});
    }
    AddParticles(world, 20, 250);
    engine::DrawList list;
    // No frame is advanced here, so each iteration gathers the same scene.
    for (auto _ : state) {
        engine::BuildDrawList(world.Get<engine::RenderSystem>(), camera, list);
        benchmark::DoNotOptimize(list.transparent.data());
    }
}
BENCHMARK(BM_BuildDrawList);

// Laying out a busy screen (200 elements two levels deep) and hit-testing a press on it.
static void BM_UiLayoutAndRaycast(benchmark::State& state) {
    engine::World world;
    engine::SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    for (int i = 0; i < 20; ++i) {
        engine::SceneObject& panel = world.CreateObject("Panel", &canvas.GetTransform());
        panel.AddComponent<engine::RectTransform>().anchoredPosition = {float(i * 10 - 100), float(i * 20 - 200)};
        panel.AddComponent<engine::Image>();
        for (int j = 0; j < 9; ++j) {
            engine::SceneObject& item = world.CreateObject("Item", &panel.GetTransform());
            item.AddComponent<engine::RectTransform>().sizeDelta = {30, 30};
            item.AddComponent<engine::Image>().shape = engine::ImageShape::Circle;
        }
    }
    auto& ui = world.Get<engine::UiSystem>();
    std::vector<engine::UiElement> elements;
    for (auto _ : state) {
        ui.LayOut(elements);
        benchmark::DoNotOptimize(ui.Raycast({270, 480}));
    }
    // 20 panels with 9 items each make the 200 elements; the count is read from the last layout.
    state.counters["elements"] = double(elements.size());
}
BENCHMARK(BM_UiLayoutAndRaycast);
