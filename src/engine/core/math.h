#pragma once
// Math types and helpers in the engine's conventions: left-handed world (+X right, +Y up,
// +Z forward), angles in degrees at every interface, Euler angles applied Z, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Color = glm::vec4;  // r, g, b, a in [0, 1]
using Matrix4 = glm::mat4;

constexpr float kEpsilon = 1e-5f;
constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

namespace Vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
}  // namespace Vec3

/// Identity rotation.
inline Quaternion QuatIdentity() { return Quaternion(1, 0, 0, 0); }

/// Rotation from Euler angles in degrees: about Z, then X, then Y.
Quaternion Euler(const Vector3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of `Euler`.
Vector3 EulerAngles(const Quaternion& q);
/// Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
/// Identity when `forward` is near zero length.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
/// Rotation of `angleDegrees` about `axis` (normalised here).
Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
/// Shortest rotation taking direction `from` to direction `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
/// Rotates `from` towards `to` by at most `maxDegreesDelta`; lands exactly on `to`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
/// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
/// Spherical interpolation, t clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

/// Unsigned angle in degrees between two vectors; 0 when either is near zero length.
float Angle(const Vector3& a, const Vector3& b);
/// Moves `current` towards `target` by at most `maxDistanceDelta`; lands exactly on `target`.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
/// Scalar form of MoveTowards.
float MoveTowards(float current, float target, float maxDelta);
/// Critically damped smoothing towards `target`; `currentVelocity` is the caller's state.
/// `smoothTime` in seconds (clamped to at least 0.0001), `deltaTime` in seconds.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                   float smoothTime, float deltaTime, float maxSpeed = 1e30f);
/// Scalar form of SmoothDamp.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime, float maxSpeed = 1e30f);
/// `v` shortened to at most `maxLength`.
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
/// Where `value` lies between `a` and `b`, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
/// a + (b - a) * t with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
/// a + (b - a) * t with no clamping.
float LerpUnclamped(float a, float b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
float Clamp01(float v);
float Clamp(float v, float lo, float hi);
/// Length of a vector.
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
/// Unit vector along `v`, or zero when `v` is near zero length.
Vector3 Normalized(const Vector3& v);
/// Projection of `v` onto the plane with normal `n`.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n);
/// True when every component is finite (no NaN or infinity).
bool IsFinite(const Vector3& v);
bool IsFinite(const Quaternion& q);

}  // namespace engine
