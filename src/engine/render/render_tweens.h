#pragma once
// Tweens of material colours. Each binds the renderer it animates.

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {

class MeshRenderer;
class SkinnedMeshRenderer;

/// The renderer's material colour to `end` (shared parts of a skin change with it).
Tween TweenColor(MeshRenderer& renderer, const Color& end, float duration);
/// The skin's shared material colour to `end`: every part of the figure at once.
Tween TweenColor(SkinnedMeshRenderer& skin, const Color& end, float duration);

}  // namespace engine
