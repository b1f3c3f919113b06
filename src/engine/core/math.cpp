/*
 * Builds, reads back and blends rotations, and moves, smooths and projects floats and vectors, on
 * top of GLM. The functions keep no state of their own; SmoothDamp carries its velocity between
 * calls in a variable the caller owns. Angles come in and go out in degrees and become radians
 * just around the GLM and standard library calls. Inputs with no usable direction, such as a
 * near-zero axis, leave early with a fallback, so a division by zero does not spread NaN.
 * RotateTowards takes its step fraction from Angle and hands the turn to Slerp.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quaternion AngleAxis(float angleDegrees, const Vector3& axis) {
    const float len = glm::length(axis);
    if (len < kEpsilon) return QuatIdentity();
    return glm::angleAxis(angleDegrees * kDeg2Rad, axis / len);
}

Quaternion Euler(const Vector3& d) {
    // Applied to a vector: first about Z, then X, then Y, so the product reads Y * X * Z. The
    // axes have length exactly 1, so AngleAxis's normalising would change nothing: skipped.
    return glm::angleAxis(d.y * kDeg2Rad, Vec3::up) * glm::angleAxis(d.x * kDeg2Rad, Vec3::right) *
           glm::angleAxis(d.z * kDeg2Rad, Vec3::forward);
}

namespace {
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign, so -30 stays -30 here and becomes 330.
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay inside
    // [0, 360).
    if (a >= 360.0f) a -= 360.0f;
    return a;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& qIn) {
    const Quaternion q = glm::normalize(qIn);
    // The matrix of Y(y) * X(x) * Z(z); element m[col][row] in GLM's layout.
    const glm::mat3 m = glm::mat3_cast(q);
    // Row 1, column 2 is -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y ± z is determined; put it all in y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // With x at 90, Euler(90, 30, 10) reads back as (90, 20, 0), the same rotation; at -90 the
        // sum y + z survives instead.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float len = glm::length(forward);
    if (len < kEpsilon) return QuatIdentity();
    const Vector3 f = forward / len;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < kEpsilon) {
        // Looking along `up`: keep the world's right axis, which is the limit of looking nearly
        // along `up` from behind (a top-down view keeps +Z at the top instead of rolling).
        r = Vec3::right - f * glm::dot(f, Vec3::right);
        // `forward` lies along the world's right axis too, so the projection above vanished; up is
        // then perpendicular to it.
        if (glm::length(r) < kEpsilon) r = glm::cross(Vec3::up, f);
    }
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m;
    // The columns are the images of +X, +Y and +Z, so they must stay in this order.
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < kEpsilon || lt < kEpsilon) return QuatIdentity();
    const Vector3 a = from / lf, b = to / lt;
    const float d = glm::dot(a, b);
    if (d > 1.0f - 1e-6f) return QuatIdentity();
    // Opposite directions leave the cross product near zero and so give no axis. Any perpendicular
    // axis serves for the half turn; `up` steps in when `a` lies along `right`.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = glm::cross(Vec3::right, a);
        if (glm::length(axis) < 1e-3f) axis = glm::cross(Vec3::up, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const Vector3 c = glm::cross(a, b);
    // With w = 1 + cos and a vector part of length sin, normalising yields the half-angle
    // quaternion without trigonometry: 90 degrees gives w = 1, length 1, then 0.707 each.
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from
    // pushing acos out of its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-7f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, glm::dot(a, b) < 0 ? -b : b, Clamp01(t)));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Also avoids dividing by zero below.
    if (angle == 0.0f) return to;
    const float t = std::min(1.0f, maxDegreesDelta / angle);
    if (t >= 1.0f) return to;
    return Slerp(from, to, t);
}

float Angle(const Vector3& a, const Vector3& b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    const float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float dist = glm::length(d);
    // The zero test matters for a negative step, which would otherwise divide by zero here.
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d / dist * maxDistanceDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // Critically damped spring, integrated with the usual rational approximation of exp(-x).
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // With smoothTime 1 and deltaTime 0.5, x is 1 and e is 0.368. Going from 0 to 10 at rest then
    // gives output 2.63 and velocity 7.37.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    float change = std::clamp(current - target, -maxChange, maxChange);
    // The spring chases a target at most maxChange away, which limits the speed; the overshoot
    // test below still needs the real one.
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        // The difference is zero by now; the guard avoids 0/0 when deltaTime is 0.
        velocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    const Vector3 originalTarget = target;
    // Limits the length, not each axis, so the direction to the target is kept.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    const Vector3 clampedTarget = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vector3 output = clampedTarget + (change + temp) * e;
    // A positive dot product means the output lies past the target, seen from `current`.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = Vector3(0.0f);
    }
    return output;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength && sq > 0) return v / std::sqrt(sq) * maxLength;
    return v;
}

float InverseLerp(float a, float b, float value) {
    // Only equal ends need this guard; reversed ones work: a = 10, b = 0, value = 2.5 gives 0.75.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// std::clamp requires lo <= hi.
float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

Vector3 Normalized(const Vector3& v) {
    const float len = glm::length(v);
    // A NaN length fails this comparison too and gives zero.
    return len > kEpsilon ? v / len : Vector3(0.0f);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) {
    const float sq = glm::dot(n, n);
    if (sq < 1e-15f) return v;
    // Dividing by the squared length lets `n` have any length: (1, 2, 3) with normal (0, 2, 0)
    // gives (1, 0, 3).
    return v - n * (glm::dot(v, n) / sq);
}

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace engine
