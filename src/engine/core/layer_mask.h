#pragma once
// A set of layers: bit L is layer L (0 to 31).

#include <cstdint>

namespace engine {

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
    static constexpr LayerMask All() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Of(int layer) { return LayerMask(1u << (unsigned(layer) & 31u)); }
    constexpr bool Contains(int layer) const { return (value & (1u << (unsigned(layer) & 31u))) != 0; }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }
};

}  // namespace engine
