#include "engine/core/random.h"

#include <cmath>

namespace engine {
namespace {
// SplitMix32 spreads one seed over the four words of state.
uint32_t SplitMix(uint32_t& x) {
    uint32_t z = (x += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}
}  // namespace

Random::Random() { InitState(0); }

void Random::InitState(int seed) {
    uint32_t x = uint32_t(seed);
    for (auto& s : s_) s = SplitMix(x);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
    // xoshiro128**: small, fast, and the same on every platform.
    const uint32_t result = ((s_[1] * 5u) << 7 | (s_[1] * 5u) >> 25) * 9u;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = (s_[3] << 11) | (s_[3] >> 21);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Lemire's multiply-shift with rejection: unbiased and without division in the common case.
    uint64_t m = uint64_t(NextU32()) * span;
    uint32_t low = uint32_t(m);
    if (low < span) {
        const uint32_t threshold = uint32_t((0x100000000ull - span) % span);
        while (low < threshold) {
            m = uint64_t(NextU32()) * span;
            low = uint32_t(m);
        }
    }
    return int(int64_t(minInclusive) + int64_t(m >> 32));
}

float Random::Value() {
    // 24 random bits: every value is exactly representable and below 1.
    return float(NextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * float(NextU32() >> 8) * (1.0f / 16777215.0f);
}

Vector2 Random::InsideUnitCircle() {
    // Rejection sampling keeps the distribution uniform over the disc.
    for (;;) {
        const Vector2 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
        if (glm::dot(p, p) < 1.0f) return p;
    }
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        const Vector3 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
        if (glm::dot(p, p) < 1.0f) return p;
    }
}

}  // namespace engine
