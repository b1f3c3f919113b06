/*
 * Flattens the canvases' object trees into a list of elements, back to front, and uses that list
 * both for painting and for finding what lies under a point. Fingers that started over the UI
 * drive the controls: a press records its handler in pressed_, a drag moves a recorded slider, and
 * a release clicks a recorded button if it is still under the finger. Raycast is also handed to
 * the input as its GUI hit test. Raycast and OnRender share scratch_, so each rebuilds it before
 * reading it.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

namespace engine {

namespace {

Affine2 Scale2(float sx, float sy) {
    Affine2 m(1.0f);
    m[0][0] = sx;
    m[1][1] = sy;
    return m;
}

// The component that takes a press on `object`: the nearest button or slider at or above it.
Component* PressHandler(SceneObject& object) {
    // Walking up lets a press on a label inside a button reach the button. On one object a button
    // wins over a slider, and a disabled one is passed over for the next above. The canvas object
    // itself is still checked before the walk stops there.
    for (Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        SceneObject& o = t->Object();
        if (auto* b = o.GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
        if (auto* s = o.GetComponent<Slider>(); s && s->IsActiveAndEnabled()) return s;
        if (o.GetComponent<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace

bool UiHitShape(const Graphic& graphic, const UiRect& rect, Vector2 local) {
    if (!rect.Contains(local)) return false;
    const auto* image = dynamic_cast<const Image*>(&graphic);
    if (image && image->shape == ImageShape::Circle) {
        const Vector2 half = rect.Size() * 0.5f;
        // An empty rectangle would divide by zero below.
        if (half.x <= 0 || half.y <= 0) return false;
        // Dividing by the half size turns the ellipse into a unit circle. In a 200 by 100
        // rectangle, a point 50 right and 25 up from the centre gives (0.5, 0.5), squared length
        // 0.5, a hit; a corner gives (1, 1), squared length 2, a miss.
        const Vector2 d = (local - rect.Center()) / half;
        return glm::dot(d, d) <= 1.0f;
    }
    return true;
}

UiSystem::UiSystem(World& world) : System(world) {
    world.Get<Input>().SetGuiHitTest([this](Vector2 p) { return Raycast(p) != nullptr; });
}

UiSystem::~UiSystem() {
    // The hit test captured this, so it must not stay in the input after the system is gone.
    if (auto* input = GetWorld().Find<Input>()) input->SetGuiHitTest(nullptr);
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
    std::vector<Canvas*> list = canvases_;
    std::sort(list.begin(), list.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        // std::sort does not keep the order of equal elements, so canvases with the same sortOrder
        // need this second key to keep a steady order.
        return a->Object().CreationOrder() < b->Object().CreationOrder();
    });
    return list;
}

void UiSystem::LayOutTree(SceneObject& object, const UiRect& parentRect, const Affine2& parentToScreen, float scale,
                          std::vector<UiElement>& out) const {
    // An inactive object drops its whole subtree from the layout.
    if (!object.ActiveInHierarchy()) return;
    UiRect rect = parentRect;
    Affine2 toScreen = parentToScreen;
    // A canvas object keeps the rectangle passed in, which LayOut has already set to the canvas
    // size. An object without a RectTransform hands its parent's rectangle and transform on
    // unchanged.
    if (auto* rt = object.GetComponent<RectTransform>(); rt && !object.GetComponent<Canvas>()) {
        Affine2 toParent;
        rt->Layout(parentRect, rect, toParent);
        toScreen = parentToScreen * toParent;
    }
    const Button* button = object.GetComponent<Button>();
    const Graphic* buttonTarget = nullptr;
    Color buttonTint{1, 1, 1, 1};
    if (button && button->IsActiveAndEnabled()) {
        // The tint goes to the target graphic alone, while the scale goes into toScreen and so
        // also reaches the button's children.
        buttonTarget = button->TargetGraphic();
        buttonTint = button->CurrentTint();
        const float s = button->CurrentScale();
        // The press squeeze is only drawn: the layout and the transform stay as they are.
        if (s != 1.0f) toScreen = toScreen * Scale2(s, s);
    }
    // An object's own graphics are added before its children, so children are drawn over their
    // parent.
    for (const auto& c : object.Components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->IsActiveAndEnabled()) continue;
        UiElement e;
        e.object = &object;
        e.graphic = g;
        e.rect = rect;
        e.toScreen = toScreen;
        e.tint = g == buttonTarget ? buttonTint : Color(1, 1, 1, 1);
        e.canvasScale = scale;
        out.push_back(e);
    }
    for (Transform* child : object.GetTransform().Children()) {
        SceneObject& co = child->Object();
        if (co.GetComponent<Canvas>()) continue;  // a nested canvas draws itself
        LayOutTree(co, rect, toScreen, scale, out);
    }
}

void UiSystem::LayOut(std::vector<UiElement>& out) const {
    out.clear();
    // Copying into a member reuses its storage from earlier frames and leaves the order of
    // canvases_ alone.
    sorted_ = canvases_;
    std::sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->Object().CreationOrder() < b->Object().CreationOrder();
    });
    for (Canvas* canvas : sorted_) {
        if (!canvas->IsActiveAndEnabled()) continue;
        const float s = canvas->ScaleFactor();
        const UiRect rect{{0, 0}, canvas->CanvasSize()};
        // The root transform turns canvas units into pixels: with a scale of 2, the point (100,
        // 50) lands on pixel (200, 100).
        LayOutTree(canvas->Object(), rect, Scale2(s, s), s, out);
    }
}

std::vector<UiElement> UiSystem::LayOut() const {
    std::vector<UiElement> out;
    LayOut(out);
    return out;
}

Graphic* UiSystem::Raycast(Vector2 screen) const {
    LayOut(scratch_);
    // The last element is drawn on top, so going backwards makes the first hit the topmost one.
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        if (!it->graphic->raycastTarget) continue;
        if (std::abs(glm::determinant(it->toScreen)) < 1e-9f) continue;  // scaled to nothing
        const Vector2 local = ApplyAffine(glm::inverse(it->toScreen), screen);
        if (UiHitShape(*it->graphic, it->rect, local)) return it->graphic;
    }
    return nullptr;
}

void UiSystem::OnFrameBegin(float) {
    const Input& input = GetWorld().Get<Input>();
    for (const Finger& f : input.AllFingers()) {
        if (!f.startedOverGui) continue;
        // If down and up arrive in the same frame, both PressAt and ReleaseAt run, so a quick tap
        // still clicks. A release without a press in that frame skips DragTo, so a slider keeps
        // its last dragged value.
        if (f.down) {
            PressAt(f.index, f.screenPosition);
        } else if (!f.up) {
            DragTo(f.index, f.screenPosition);
        }
        if (f.up) ReleaseAt(f.index, f.screenPosition);
    }
}

void UiSystem::PressAt(int finger, Vector2 screen) {
    Graphic* hit = Raycast(screen);
    if (!hit) return;
    Component* handler = PressHandler(hit->Object());
    if (auto* b = dynamic_cast<Button*>(handler)) {
        // A button that is not interactable ends the press here; no handler further up is tried.
        if (!b->interactable) return;
        b->pressedBy_ = finger;
    } else if (auto* s = dynamic_cast<Slider*>(handler)) {
        if (!s->interactable) return;
    } else {
        return;
    }
    // Keeps at most one entry per finger, which ReleaseAt relies on because it removes only the
    // first match.
    std::erase_if(pressed_, [finger](const auto& p) { return p.first == finger; });
    pressed_.emplace_back(finger, Ref<Component>(handler));
    // Applies the press at once, so a slider jumps to the finger before it moves. For a button
    // this does nothing.
    DragTo(finger, screen);
}

void UiSystem::DragTo(int finger, Vector2 screen) {
    for (auto& [f, ref] : pressed_) {
        if (f != finger) continue;
        auto* s = dynamic_cast<Slider*>(ref.Get());
        if (!s || !s->interactable) continue;
        const auto* rt = s->GetComponent<RectTransform>();
        if (!rt) continue;
        const Affine2 m = rt->LocalToScreen();
        if (std::abs(glm::determinant(m)) < 1e-9f) continue;
        const UiRect r = rt->LocalRect();
        const Vector2 local = ApplyAffine(glm::inverse(m), screen);
        const float width = r.Size().x;
        // The position is measured from the left edge: with a rectangle from x = -100 to 100, a
        // local x of 50 gives 150 / 200 = 0.75. SetNormalizedValue clamps positions beyond either
        // end.
        if (width > 0) s->SetNormalizedValue((local.x - r.min.x) / width);
    }
}

void UiSystem::ReleaseAt(int finger, Vector2 screen) {
    for (auto it = pressed_.begin(); it != pressed_.end(); ++it) {
        if (it->first != finger) continue;
        // Read before the erase, which invalidates the iterator; after it, the function returns
        // without continuing the loop.
        Component* held = it->second.Get();
        pressed_.erase(it);
        auto* b = dynamic_cast<Button*>(held);
        // If finger 1 presses a button that finger 0 already holds, pressedBy_ becomes 1, and
        // finger 0's release then does not click.
        if (!b || b->pressedBy_ != finger) return;
        b->pressedBy_ = -1;
        // A click needs the release over the same button it started on.
        Graphic* hit = Raycast(screen);
        if (hit && PressHandler(hit->Object()) == b) b->Click();
        return;
    }
}

void UiSystem::OnRender() {
    if (!painter_) return;
    // Laid out again because scratch_ may still hold the layout of an earlier Raycast.
    LayOut(scratch_);
    painter_->Paint(scratch_, GetWorld().Get<Input>().ScreenSize());
}

}  // namespace engine
