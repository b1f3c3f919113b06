#pragma once
// Small shared tests used by components.

#include "engine/core/layer_mask.h"

class Utils {
public:
    /// True when `layer`'s bit (modulo 32) is set in `mask`; Libs::LayerUtils::Contains with the
    /// arguments the other way round.
    static bool MatchLayer(int layer, engine::LayerMask mask) { return (mask.value & (1u << (unsigned(layer) & 31u))) != 0; }
};
