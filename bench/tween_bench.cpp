#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"

// Cost of advancing N long-running transform tweens (a screen full of UI animation is a few
// dozen) and of one sequence holding N tweens, per frame.
static void BM_TweenUpdate(benchmark::State& state) {
    engine::World world;
    auto& tweens = world.Get<engine::Tweens>();
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        engine::Transform& t = world.CreateObject("O").GetTransform();
        engine::TweenLocalMove(t, {1, 2, 3}, 1e6f).SetEase(engine::Ease::OutBack);
    }
    for (auto _ : state) tweens.OnAfterUpdate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenUpdate)->Arg(100)->Arg(1000);

static void BM_SequenceUpdate(benchmark::State& state) {
    engine::World world;
    auto& tweens = world.Get<engine::Tweens>();
    const int n = int(state.range(0));
    std::vector<float> values(size_t(n), 0.0f);
    engine::Sequence seq = tweens.CreateSequence();
    for (int i = 0; i < n; ++i) {
        float* v = &values[size_t(i)];
        seq.Insert(0, tweens.To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1, 1e6f));
    }
    for (auto _ : state) tweens.OnAfterUpdate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequenceUpdate)->Arg(100);
