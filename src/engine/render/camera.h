#pragma once
// The camera: how the 3D world maps onto the screen.
//
// Screen points are in pixels with the origin at the bottom-left corner; their z is the depth
// along the camera's forward axis, in world units. Viewport points are the same with x and y
// in [0, 1]. The camera looks along its object's +Z with +Y up; its object's scale is ignored.

#include "engine/core/math.h"
#include "engine/core/ray.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

/// Flags of `Camera::depthTextureMode`.
enum DepthTextureMode : int { kDepthTextureNone = 0, kDepthTextureDepth = 1, kDepthTextureDepthNormals = 2 };

class Camera : public Behaviour {
public:
    bool orthographic = false;
    float fieldOfView = 60;        // vertical, degrees (perspective)
    float orthographicSize = 5;    // half the visible height, world units (orthographic)
    float nearClipPlane = 0.3f;    // world units
    float farClipPlane = 1000;     // world units
    int depthTextureMode = kDepthTextureNone;  // DepthTextureMode flags
    // The gradient sky behind everything: zenith, horizon and below the horizon.
    Color skyTopColor{0.20f, 0.55f, 1.00f, 1};
    Color skyHorizonColor{0.72f, 0.88f, 1.00f, 1};
    Color skyBottomColor{0.55f, 0.70f, 0.85f, 1};

    static void Describe(TypeInfo<Camera>& t);

    /// The main camera of `world`: the first-created enabled camera on an active object tagged
    /// "MainCamera", or null.
    static Camera* Main(World& world);

    /// Screen size in pixels (the world's screen).
    Vector2 PixelSize() const;
    /// Width over height of the screen.
    float Aspect() const;

    /// World point to screen point (pixels, bottom-left; z = depth along the view).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// World point to viewport point (x, y in [0, 1] on screen; z = depth).
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    /// Screen point (pixels; z = depth along the view) to world point.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    /// Viewport point (x, y in [0, 1]; z = depth along the view) to world point.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    /// Ray from the near plane through a screen point (pixels; z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;

    /// World to camera space (x right, y up, z forward).
    Matrix4 ViewMatrix() const;
    /// Camera space to clip space for the current screen (GL depth range -1 to 1).
    Matrix4 ProjectionMatrix() const;
    /// Same, for a given aspect.
    Matrix4 ProjectionMatrix(float aspect) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 ViewportToCameraSpace(const Vector3& viewport) const;
    friend class RenderSystem;
    int registryIndex_ = -1;
};

}  // namespace engine
