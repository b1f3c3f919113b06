#pragma once
// What an explosion can push: props, enemies, breakable walls and their pieces.

#include "engine/core/math.h"

namespace Game {

/// Something an explosion pushes. An explosion finds every component implementing this on the
/// objects of the colliders around it and calls `Explode` once per component.
class IExplosive {
public:
    virtual ~IExplosive() = default;
    /// `force`: the offset from the explosion's centre to the hit object, already scaled by the
    /// exploding prop's multiplier (world units); `epicenter`: the explosion's centre in world
    /// space; `radius`: its reach in world units.
    virtual void Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) = 0;
};

}  // namespace Game
