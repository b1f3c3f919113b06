#pragma once
// Tweens of UI elements: a graphic's colour and a layout box's anchored position. Each binds the
// component it animates, so a destroyed element simply stops being animated.

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {

class Graphic;
class RectTransform;

/// The graphic's colour (all four channels) to `end`.
Tween TweenColor(Graphic& graphic, const Color& end, float duration);
/// The graphic's alpha to `endAlpha`; red, green and blue are left as they are.
Tween TweenFade(Graphic& graphic, float endAlpha, float duration);
/// The anchored position to `end` (canvas units). With `snapping` the values written are whole
/// units.
Tween TweenAnchorPos(RectTransform& rect, const Vector2& end, float duration, bool snapping = false);
/// One coordinate of the anchored position; the other is left as it is.
Tween TweenAnchorPosX(RectTransform& rect, float end, float duration, bool snapping = false);
Tween TweenAnchorPosY(RectTransform& rect, float end, float duration, bool snapping = false);

}  // namespace engine
