#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Camera;
}  // namespace engine

/// Keeps the designed width (or height) of the view visible on every screen shape.
class CameraConstantWidth : public engine::Behaviour {
public:
    engine::Vector2 DefaultResolution{720, 1280};
    float WidthOrHeight = 0;  // 0 keeps the width, 1 the height
    /// On screens wider than the designed shape, keep the designed height instead, so that the view
    /// ahead stays whole and only the sides widen (a landscape desktop window).
    bool KeepHeightWhenWider = false;

    void SetOrthographicSize(float size) { initialSize = size; }
    void Start() override;
    void Update() override;

    static void Describe(engine::TypeInfo<CameraConstantWidth>& t);

private:
    engine::Ref<engine::Camera> componentCamera;
    float initialSize = 5;
    float targetAspect = 720.0f / 1280.0f;
    float initialFov = 60;
    float horizontalFov = 120;
};

/// Makes its camera render a depth texture.
class FixMobileDepth : public engine::Behaviour {
public:
    void Awake() override;
    static void Describe(engine::TypeInfo<FixMobileDepth>& t);
};
