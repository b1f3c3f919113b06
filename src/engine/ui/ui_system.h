#pragma once
// The UI facility of a world: lays out the canvases, hit-tests presses, runs buttons and sliders,
// and hands the laid-out elements to a painter once per frame. Headless there is no painter; the
// tree is still laid out and hit-tested.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class Graphic;
class UiSystem;

/// One drawable element as laid out this frame.
struct UiElement {
    SceneObject* object = nullptr;
    Graphic* graphic = nullptr;    // the Image or Text to draw
    UiRect rect;                   // in the element's own space, canvas units
    Affine2 toScreen{1.0f};        // own space to screen pixels (origin bottom-left)
    Color tint{1, 1, 1, 1};        // state colour of a button, multiplies the graphic's colour
    float canvasScale = 1;         // screen pixels per canvas unit
};

/// Draws the UI of a frame.
class UiPainter {
public:
    virtual ~UiPainter() = default;
    virtual void Paint(const std::vector<UiElement>& elements, Vector2 screenPixels) = 0;
};

class UiSystem : public System {
public:
    /// Connects itself to the world's input, so that presses over UI belong to the UI.
    explicit UiSystem(World& world);
    ~UiSystem() override;

    int Order() const override { return -900; }  // after input, before everything else
    void OnFrameBegin(float dt) override;
    void OnRender() override;

    void SetPainter(std::unique_ptr<UiPainter> painter) { painter_ = std::move(painter); }
    UiPainter* Painter() const { return painter_.get(); }

    /// Enabled canvases, bottom first (by sort order, then creation).
    std::vector<Canvas*> SortedCanvases() const;
    /// Every drawable element of every canvas, in drawing order (the first is at the back).
    std::vector<UiElement> LayOut() const;
    /// Same, into a caller's buffer (cleared first), so that a steady frame allocates nothing.
    void LayOut(std::vector<UiElement>& out) const;
    /// The topmost raycast target under a screen point (pixels), or null.
    Graphic* Raycast(Vector2 screen) const;

    std::vector<Canvas*>& CanvasList() { return canvases_; }

private:
    void LayOutTree(SceneObject& object, const UiRect& parentRect, const Affine2& parentToScreen, float scale,
                    std::vector<UiElement>& out) const;
    void PressAt(int finger, Vector2 screen);
    void DragTo(int finger, Vector2 screen);
    void ReleaseAt(int finger, Vector2 screen);

    std::unique_ptr<UiPainter> painter_;
    mutable std::vector<UiElement> scratch_;  // layout of the current frame
    mutable std::vector<Canvas*> sorted_;
    std::vector<Canvas*> canvases_;
    std::vector<std::pair<int, Ref<Component>>> pressed_;  // finger index, the button or slider it holds
};

/// Whether a point in an element's own space lies on its shape (circles are ellipses in their
/// rectangle; every other shape counts its whole rectangle).
bool UiHitShape(const Graphic& graphic, const UiRect& rect, Vector2 local);

}  // namespace engine
