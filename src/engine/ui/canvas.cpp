/*
 * Derives a canvas scale from the screen size and a reference resolution, and keeps enabled
 * canvases in the UiSystem's list. The canvas size is the screen divided by that scale. A canvas
 * stores its own list index, which OnEnable and OnDisable keep in step.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/project_settings.h"
#include "engine/scene/type_registry.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

ENGINE_REGISTER_ENUM(CanvasScaleMode, {"Fit", int(CanvasScaleMode::Fit)},
                     {"MatchWidthOrHeight", int(CanvasScaleMode::MatchWidthOrHeight)})

void Canvas::Describe(TypeInfo<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("scaleMode", &Canvas::scaleMode);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("sortOrder", &Canvas::sortOrder);
}
ENGINE_REGISTER_COMPONENT(Canvas)

Vector2 Canvas::ReferenceResolution() const {
    // Counts only when both sides are positive; otherwise the project's resolution is tried, then
    // 720 by 1280.
    if (referenceResolution.x > 0 && referenceResolution.y > 0) return referenceResolution;
    const Vector2 r = GetWorld().Project().referenceResolution;
    return r.x > 0 && r.y > 0 ? r : Vector2(720, 1280);
}

float Canvas::ScaleFactorFor(Vector2 screen) const {
    const Vector2 ref = ReferenceResolution();
    const float sx = screen.x / ref.x, sy = screen.y / ref.y;
    if (scaleMode == CanvasScaleMode::Fit) return std::min(sx, sy);
    // Blending in log space keeps the scale symmetric: half way between ×2 and ×0.5 is ×1.
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a 720 by 1280 reference, a 1440 by 1280 screen gives ratios 2 and 1; a match of 0.5
    // yields about 1.41.
    return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
}

float Canvas::ScaleFactor() const { return ScaleFactorFor(GetWorld().Get<Input>().ScreenSize()); }

Vector2 Canvas::CanvasSize() const { return GetWorld().Get<Input>().ScreenSize() / ScaleFactor(); }

void Canvas::OnEnable() {
    auto& ui = GetWorld().Get<UiSystem>();
    auto& list = ui.CanvasList();
    if (registryIndex_ >= 0) return;
    registryIndex_ = int(list.size());
    list.push_back(this);
}

void Canvas::OnDisable() {
    auto* ui = GetWorld().Find<UiSystem>();
    if (!ui || registryIndex_ < 0) return;
    auto& list = ui->CanvasList();
    // The last canvas fills the gap, so list order is not kept. If this canvas is last, it
    // rewrites its own index, so the -1 must come afterwards.
    list[size_t(registryIndex_)] = list.back();
    list.back()->registryIndex_ = registryIndex_;
    list.pop_back();
    registryIndex_ = -1;
}

}  // namespace engine
