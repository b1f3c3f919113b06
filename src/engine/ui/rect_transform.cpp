/*
 * Resolves anchors, pivot and offsets into rectangles and 2D matrices. Layout places one element
 * in its parent's rectangle, and ParentFrame repeats that from the canvas downwards; the
 * rectangle, matrix and hit-test queries build on the two. Nothing is cached here, so each query
 * walks the ancestors again.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

void RectTransform::Describe(TypeInfo<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
}
ENGINE_REGISTER_COMPONENT(RectTransform)

Vector2 ApplyAffine(const Affine2& m, Vector2 p) {
    const Vector3 r = m * Vector3(p, 1.0f);
    return {r.x, r.y};
}

namespace {

Affine2 Translate2(Vector2 t) {
    Affine2 m(1.0f);
    m[2] = Vector3(t, 1.0f);
    return m;
}

// Rotation and scale of a transform seen on the screen plane: the x and y rows of its local
// rotation-and-scale, so a turn about Z spins the element and a turn about X or Y foreshortens it.
Affine2 RotateScale2(const Transform& t) {
    // A turn of 60 degrees about Y leaves the x axis with an x part of 0.5, so the element appears
    // half as wide.
    const glm::mat3 rs = glm::mat3_cast(t.LocalRotation()) * glm::mat3(glm::scale(Matrix4(1.0f), t.LocalScale()));
    Affine2 m(1.0f);
    m[0] = Vector3(rs[0].x, rs[0].y, 0);
    m[1] = Vector3(rs[1].x, rs[1].y, 0);
    return m;
}

}  // namespace

// The local rectangle has its origin at the pivot, so rotation and scale act around it. The
// transform's own position is not used. Example: a 200 × 100 parent at the origin, anchors (0,0)
// to (1,1), sizeDelta (-20,-20) and a centred pivot give a size of 180 × 80, a pivot at (100,50)
// and x from -90 to 90.
void RectTransform::Layout(const UiRect& parentRect, UiRect& localRect, Affine2& toParent) const {
    const Vector2 parentSize = parentRect.Size();
    const Vector2 aMin = parentRect.min + parentSize * anchorMin;
    const Vector2 aMax = parentRect.min + parentSize * anchorMax;
    const Vector2 size = (aMax - aMin) + sizeDelta;
    const Vector2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
    localRect.min = -size * pivot;
    localRect.max = size * (Vector2(1, 1) - pivot);
    toParent = Translate2(pivotPos) * RotateScale2(GetTransform());
}

// The nearest canvas among the ancestors wins; one on the object itself counts only when no
// ancestor has any. Null when there is none.
Canvas* RectTransform::GetCanvas() const {
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
        if (Canvas* c = t->Object().GetComponent<Canvas>()) return c;
    }
    return GetTransform().Object().GetComponent<Canvas>();
}

void RectTransform::ParentFrame(UiRect& rect, Affine2& toCanvas) const {
    // Collect the chain up to the canvas, then lay it out from the top down.
    std::vector<const Transform*> chain;
    const Canvas* canvas = nullptr;
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
        if (const Canvas* c = t->Object().GetComponent<Canvas>()) {
            canvas = c;
            break;
        }
        // Runs from the nearest parent upwards, hence the reverse walk below. The canvas object is
        // left out, as its rectangle comes from CanvasSize.
        chain.push_back(t);
    }
    // Without a canvas the root is an empty rectangle, so anchors add no size there.
    rect = UiRect{{0, 0}, canvas ? canvas->CanvasSize() : Vector2(0, 0)};
    toCanvas = Affine2(1.0f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Objects without a layout box pass their parent's frame through unchanged.
        if (const auto* rt = (*it)->Object().GetComponent<RectTransform>()) {
            UiRect local;
            Affine2 toParent;
            rt->Layout(rect, local, toParent);
            rect = local;
            // The new matrix goes on the right: a point passes through the innermost element
            // first.
            toCanvas = toCanvas * toParent;
        }
    }
}

UiRect RectTransform::LocalRect() const {
    UiRect parent, local;
    Affine2 toCanvas, toParent;
    ParentFrame(parent, toCanvas);
    Layout(parent, local, toParent);
    return local;
}

Affine2 RectTransform::LocalToCanvas() const {
    UiRect parent, local;
    Affine2 toCanvas, toParent;
    ParentFrame(parent, toCanvas);
    Layout(parent, local, toParent);
    return toCanvas * toParent;
}

Affine2 RectTransform::LocalToScreen() const {
    const Canvas* c = GetCanvas();
    const float s = c ? c->ScaleFactor() : 1.0f;
    Affine2 scale(1.0f);
    scale[0][0] = s;
    scale[1][1] = s;
    return scale * LocalToCanvas();
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    const Affine2 m = LocalToScreen();
    // Zero scale or an edge-on turn flattens the element, and its matrix has no inverse.
    if (std::abs(glm::determinant(m)) < 1e-9f) return false;
    // Testing in the element's own space keeps hits exact for rotated elements.
    return LocalRect().Contains(ApplyAffine(glm::inverse(m), screen));
}

}  // namespace engine
