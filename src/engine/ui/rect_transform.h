#pragma once
// The layout box of a UI element: anchors in its parent's rectangle, a pivot, a position from
// the anchors and a size. Rotation and scale come from the object's Transform (local rotation
// and local scale, about the pivot), so the same tweens that turn and zoom 3D objects work here.
//
// UI space is in canvas units with +X right and +Y up.

#include <glm/mat3x3.hpp>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;
class Canvas;

struct UiRect {
    Vector2 min{0, 0}, max{0, 0};
    Vector2 Size() const { return max - min; }
    Vector2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// 2D affine maps as 3 × 3 matrices acting on (x, y, 1).
using Affine2 = glm::mat3;
Vector2 ApplyAffine(const Affine2& m, Vector2 p);

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};   // fractions of the parent's rectangle
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};       // fraction of this rectangle; rotation and scale centre
    Vector2 anchoredPosition{0, 0};  // pivot relative to the anchors' reference point, canvas units
    Vector2 sizeDelta{100, 100};     // size minus the anchors' span, canvas units

    static void Describe(TypeInfo<RectTransform>& t);

    /// The canvas this element is drawn on (the nearest one above it), or null.
    Canvas* GetCanvas() const;
    /// The element's rectangle in its own space (the pivot at the origin), canvas units.
    UiRect LocalRect() const;
    /// Size of the rectangle, canvas units.
    Vector2 Size() const { return LocalRect().Size(); }
    /// Own space to canvas space (canvas units, origin bottom-left).
    Affine2 LocalToCanvas() const;
    /// Own space to screen pixels (origin bottom-left).
    Affine2 LocalToScreen() const;
    /// Whether a screen point (pixels) falls inside the rectangle as drawn (rotation and scale
    /// included). False when the element is scaled to nothing.
    bool ContainsScreenPoint(Vector2 screen) const;

    void SetAnchoredPositionX(float x) { anchoredPosition.x = x; }
    void SetAnchoredPositionY(float y) { anchoredPosition.y = y; }

    /// Placement within a parent rectangle: the local rectangle and the map from own space to
    /// the parent's space. Used by the layout walk.
    void Layout(const UiRect& parentRect, UiRect& localRect, Affine2& toParent) const;

private:
    // Parent rectangle and parent-to-canvas map, found by walking up to the canvas.
    void ParentFrame(UiRect& rect, Affine2& toCanvas) const;
};

}  // namespace engine
