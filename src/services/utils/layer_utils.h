#pragma once
// Layer-mask bit operations. Layer L is bit (1 << L); the shift count is taken modulo 32, so
// layer 32 acts as layer 0 and layer -1 as layer 31.

#include <cstdint>

#include "engine/core/layer_mask.h"

namespace Libs {

class LayerUtils {
public:
    /// True when `layer`'s bit is set in `mask`.
    static bool Contains(engine::LayerMask mask, int layer) { return (mask.value | Bit(layer)) == mask.value; }
    /// `mask` with `layer`'s bit set.
    static engine::LayerMask Add(engine::LayerMask mask, int layer) { return engine::LayerMask(mask.value | Bit(layer)); }
    /// `mask` with `layer`'s bit cleared.
    static engine::LayerMask Remove(engine::LayerMask mask, int layer) {
        return engine::LayerMask(mask.value & ~Bit(layer));
    }

private:
    static uint32_t Bit(int layer) { return 1u << (unsigned(layer) & 31u); }
};

}  // namespace Libs
