#include <benchmark/benchmark.h>

#include "engine/scene/world.h"

// Cost of one empty frame of a world; the physics scenarios join this file's neighbours.
static void BM_EmptyFrame(benchmark::State& state) {
    engine::World world;
    for (auto _ : state) world.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);


