#include "engine/anim/spring_to_target.h"

#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
// Sub-steps keep the explicit integration stable and alike at any frame rate.
constexpr float kMaxSubStep = 1.0f / 240.0f;
constexpr int kMaxSubSteps = 32;
// At rest: this close (units) and this slow (units per second).
constexpr float kRestDistance = 0.0005f;
constexpr float kRestSpeed = 0.005f;
}  // namespace

void SpringToTarget3D::Describe(TypeInfo<SpringToTarget3D>& t) {
    t.Field("stiffness", &SpringToTarget3D::stiffness);
    t.Field("damping", &SpringToTarget3D::damping);
    t.Method("Stop", &SpringToTarget3D::Stop);
}
ENGINE_REGISTER_COMPONENT(SpringToTarget3D)

void SpringToTarget3D::SpringTo(const Vector3& worldPoint) {
    if (!IsFinite(worldPoint)) return;  // a broken point would carry the object off for good
    target_ = worldPoint;
    springing_ = true;
}

void SpringToTarget3D::Stop() {
    springing_ = false;
    velocity_ = Vector3(0);
}

void SpringToTarget3D::Update() {
    if (!springing_) return;
    const float dt = GetWorld().GetTime().deltaTime;
    if (dt <= 0) return;
    const float k = std::max(0.0f, stiffness), c = std::max(0.0f, damping);
    const int steps = std::min(kMaxSubSteps, std::max(1, int(std::ceil(dt / kMaxSubStep))));
    const float h = dt / float(steps);
    Transform& t = GetTransform();
    Vector3 p = t.Position();
    for (int i = 0; i < steps; ++i) {
        // Semi-implicit Euler: the new velocity moves the point.
        velocity_ += (-k * (p - target_) - c * velocity_) * h;
        p += velocity_ * h;
    }
    if (Magnitude(p - target_) < kRestDistance && Magnitude(velocity_) < kRestSpeed) {
        p = target_;
        Stop();
    }
    t.SetPosition(p);
}

}  // namespace engine
