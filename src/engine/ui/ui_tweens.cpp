/*
 * Builds tweens that animate a graphic's colour or a layout box's anchored position. Each function
 * gives the world's Tweens a getter, a setter, an end value and a duration, then binds the
 * component with SetTarget. The binding matters because the lambdas hold bare pointers to that
 * component.
 */
#include "engine/ui/ui_tweens.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
Tweens& TweensOf(Component& c) { return c.GetWorld().Get<Tweens>(); }
// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }
}  // namespace

Tween TweenColor(Graphic& graphic, const Color& end, float duration) {
    Graphic* g = &graphic;
    return TweensOf(graphic)
        .To<Color>([g] { return g->color; }, [g](Color c) { g->color = c; }, end, duration)
        .SetTarget(graphic);
}

Tween TweenFade(Graphic& graphic, float endAlpha, float duration) {
    Graphic* g = &graphic;
    return TweensOf(graphic)
        .To<float>([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, endAlpha, duration)
        .SetTarget(graphic);
}

// Rounding happens in the setter, so end may be fractional: a final value of 10.6 is written as
// 11.
Tween TweenAnchorPos(RectTransform& rect, const Vector2& end, float duration, bool snapping) {
    RectTransform* r = &rect;
    return TweensOf(rect)
        .To<Vector2>([r] { return r->anchoredPosition; },
                     [r, snapping](Vector2 p) { r->anchoredPosition = {Snap(p.x, snapping), Snap(p.y, snapping)}; },
                     end, duration)
        .SetTarget(rect);
}

// The setter touches x alone, so this tween can run beside TweenAnchorPosY on the same box.
Tween TweenAnchorPosX(RectTransform& rect, float end, float duration, bool snapping) {
    RectTransform* r = &rect;
    return TweensOf(rect)
        .To<float>([r] { return r->anchoredPosition.x; },
                   [r, snapping](float x) { r->anchoredPosition.x = Snap(x, snapping); }, end, duration)
        .SetTarget(rect);
}

Tween TweenAnchorPosY(RectTransform& rect, float end, float duration, bool snapping) {
    RectTransform* r = &rect;
    return TweensOf(rect)
        .To<float>([r] { return r->anchoredPosition.y; },
                   [r, snapping](float y) { r->anchoredPosition.y = Snap(y, snapping); }, end, duration)
        .SetTarget(rect);
}

}  // namespace engine
