/*
 * Adds the camera to the render system's list while it is enabled, and converts points between
 * world, viewport and screen space. The world-to-screen path multiplies by the view and projection
 * matrices. The way back inverts no matrix: it rebuilds the camera-space point from the field of
 * view or orthographic size, then applies the object's position and rotation. Both paths clamp the
 * field of view to the same range, so they stay inverses of each other.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void Camera::Describe(TypeInfo<Camera>& t) {
    t.Field("orthographic", &Camera::orthographic);
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("depthTextureMode", &Camera::depthTextureMode);
    t.Field("skyTopColor", &Camera::skyTopColor);
    t.Field("skyHorizonColor", &Camera::skyHorizonColor);
    t.Field("skyBottomColor", &Camera::skyBottomColor);
}
ENGINE_REGISTER_COMPONENT(Camera)

Camera* Camera::Main(World& world) {
    auto* rs = world.Find<RenderSystem>();
    return rs ? rs->MainCamera() : nullptr;
}

void Camera::OnEnable() {
    auto& rs = GetWorld().Get<RenderSystem>();
    rs.Add(rs.CameraList(), this, registryIndex_);
}

void Camera::OnDisable() {
    auto* rs = GetWorld().Find<RenderSystem>();
    // Skipped when the world has no render system, so disabling does not depend on one existing.
    if (rs) rs->Remove(rs->CameraList(), this, registryIndex_);
}

Vector2 Camera::PixelSize() const { return GetWorld().Get<Input>().ScreenSize(); }

float Camera::Aspect() const {
    const Vector2 s = PixelSize();
    return s.x / s.y;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out of the pose, so view depth stays in world units: an unrotated camera at z
    // = -10 sees the world origin at depth 10.
    const Matrix4 pose = glm::translate(Matrix4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(pose);
}

Matrix4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    // Camera space looks along +z, which is the same handedness as GL's clip space: a
    // left-handed projection keeps x right and y up on screen.
    const float n = std::max(nearClipPlane, 1e-4f);
    // Far is kept above near because both projections divide by their difference: near 5 with far
    // 2 gives 5 and 5.001.
    const float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect, n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = ProjectionMatrix() * view;
    // A point exactly in the camera's plane has no perspective image; report the centre.
    const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    // z is the view depth, not the clip depth, so the result can go straight back into
    // ViewportToWorldPoint; it is negative behind the camera.
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Vector2 s = PixelSize();
    return {v.x * s.x, v.y * s.y, v.z};
}

Vector3 Camera::ViewportToCameraSpace(const Vector3& viewport) const {
    const float ndcX = viewport.x * 2.0f - 1.0f, ndcY = viewport.y * 2.0f - 1.0f;
    const float aspect = Aspect();
    if (orthographic) return {ndcX * orthographicSize * aspect, ndcY * orthographicSize, viewport.z};
    const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    // The visible half-height grows with depth: at 90 degrees, aspect 2 and depth 10, viewport (1,
    // 0.5) becomes (20, 0, 10).
    return {ndcX * tanHalf * aspect * viewport.z, ndcY * tanHalf * viewport.z, viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * ViewportToCameraSpace(viewport);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Vector2 s = PixelSize();
    return ViewportToWorldPoint({screen.x / s.x, screen.y / s.y, screen.z});
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Transform& t = GetTransform();
    const Vector2 s = PixelSize();
    // A depth of zero would put a perspective origin on the camera itself, leaving the subtraction
    // below without a direction.
    const Vector3 vp{screen.x / s.x, screen.y / s.y, std::max(nearClipPlane, 1e-4f)};
    const Vector3 origin = ViewportToWorldPoint(vp);
    if (orthographic) return Ray(origin, t.Forward());
    return Ray(origin, origin - t.Position());
}

}  // namespace engine
