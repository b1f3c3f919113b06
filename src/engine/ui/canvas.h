#pragma once
// The root of a UI tree. Lays its elements out in canvas units of a reference resolution and
// scales them onto the screen.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

/// Fit: the whole reference rectangle stays visible (scale = the smaller of width and height
/// ratios); the canvas grows along the other axis. MatchWidthOrHeight: a blend, in log space,
/// between matching the width (0) and the height (1).
enum class CanvasScaleMode : uint8_t { Fit, MatchWidthOrHeight };

class Canvas : public Behaviour {
public:
    Vector2 referenceResolution{0, 0};  // canvas units; zero: the project's (720 × 1280)
    CanvasScaleMode scaleMode = CanvasScaleMode::Fit;
    float matchWidthOrHeight = 0;       // MatchWidthOrHeight only: 0 width, 1 height
    int sortOrder = 0;                  // higher canvases draw on top and are hit first

    static void Describe(TypeInfo<Canvas>& t);

    /// Screen pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    /// Scale factor for a given screen size (pixels).
    float ScaleFactorFor(Vector2 screenPixels) const;
    /// The canvas's own rectangle, canvas units: the screen divided by the scale factor.
    Vector2 CanvasSize() const;
    Vector2 ReferenceResolution() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    int registryIndex_ = -1;
};

}  // namespace engine
