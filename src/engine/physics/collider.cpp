/*
 * Base behaviour of colliders: entering and leaving physics, validating settings, and answering
 * shape, pose and closest-point queries. A non-null `state_` means physics holds the collider, so
 * changes are passed on at once and queries use the pose physics has; otherwise setters just store
 * values and queries work from the transform. WorldShape passes the object's scale to the derived
 * class's MakeShape, then caps the result. `reported_` keeps repeated evaluations from logging the
 * same bad setting again.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/internal/physics_detail.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
detail::PhysicsImpl& ImplOf(const Component& c) { return c.GetWorld().Get<PhysicsWorld>().Impl(); }
}  // namespace

std::string ObjectPath(const SceneObject& object) {
    std::string path = object.Name();
    // Walks from the object up to the root, putting each parent's name in front of what has been
    // gathered.
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) path = t->Object().Name() + "/" + path;
    return path;
}

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::Describe(TypeInfo<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger_);
    t.Field("center", &Collider::center_);
    t.Check([](const Collider& c) -> FieldResult {
        if (InPhysicsRange(c.center_)) return {};
        return FieldError{".center", fmt::format("expected a point within {} units of the object, got [{}, {}, {}]",
                                                 kMaxCoordinate, c.center_.x, c.center_.y, c.center_.z)};
    });
    t.Method("SetTrigger", &Collider::SetTrigger);
}
ENGINE_REGISTER_COMPONENT(Collider)

void Collider::OnEnable() {
    // Repeats the load-time check for a centre that did not come through it. Here the bad value is
    // replaced, whereas SetCenter refuses it and keeps the previous one.
    if (!InPhysicsRange(center_)) {
        Log::Error("{}: {} center ({}, {}, {}) is not finite or beyond {} units; using (0, 0, 0)", ObjectPath(Object()),
                   TypeName(), center_.x, center_.y, center_.z, kMaxCoordinate);
        center_ = Vector3(0.0f);
    }
    ImplOf(*this).AddCollider(*this);
}

void Collider::OnDisable() {
    if (!state_) return;
    if (auto* pw = GetWorld().Find<PhysicsWorld>()) pw->Impl().RemoveCollider(*this);
}

void Collider::OnLayerChanged() {
    if (state_) ImplOf(*this).ColliderLayerChanged(*this);
}

// A new parent can mean a different body above this collider, so it is rebuilt.
void Collider::OnHierarchyChanged() {
    if (state_) ImplOf(*this).RebuildCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (state_) ImplOf(*this).RebuildCollider(*this);
}

void Collider::SetCenter(const Vector3& center) {
    if (!InPhysicsRange(center)) {
        Log::Error("{}: {} center ({}, {}, {}) is not finite or beyond {} units; ignored", ObjectPath(Object()), TypeName(),
                   center.x, center.y, center.z, kMaxCoordinate);
        return;
    }
    center_ = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Cleared before the rebuild, so that a problem with the new settings can be logged during it.
    reported_ = 0;
    if (state_) ImplOf(*this).RebuildCollider(*this);
}

// Picks a replacement by kind of fault: NaN or infinity gives `fallback`, a finite value over the
// limit gives the limit, -3 gives 3 and 0 gives 0.001. `field` selects a bit in `reported_`; bit 7
// is taken by WorldShape, so callers need a lower number.
float Collider::ValidSize(float value, float fallback, const char* what, int field) const {
    if (std::isfinite(value) && value > 0 && value <= kMaxColliderSize) return value;
    if (std::isfinite(value) && value > kMaxColliderSize) {
        if (!(reported_ & (1u << field))) {
            Log::Error("{}: {} {} {} is more than physics can use; using {}", ObjectPath(Object()), TypeName(), what, value,
                       kMaxColliderSize);
            reported_ |= 1u << field;
        }
        return kMaxColliderSize;
    }
    // Thin but usable beats a crash; a designer reads the line and fixes the template.
    constexpr float kMinSize = 0.001f;
    const float used = !std::isfinite(value) ? fallback : value < 0 ? -value : kMinSize;
    if (!(reported_ & (1u << field))) {
        Log::Error("{}: {} {} {} is not a positive number; using {}", ObjectPath(Object()), TypeName(), what, value, used);
        reported_ |= 1u << field;
    }
    return used;
}

RigidBody* Collider::AttachedRigidbody() const {
    // An existing state with no owner is a static collider, which also yields null.
    return state_ && state_->owner ? state_->owner->body : nullptr;
}

ColliderShape Collider::WorldShape() const {
    // A mirrored object has negative scale; the absolute value keeps sizes positive. One
    // non-finite component resets the scale on all three axes.
    Vector3 scale = glm::abs(GetTransform().LossyScale());
    if (!IsFinite(scale)) scale = Vector3(1.0f);
    ColliderShape s = MakeShape(scale);
    // A sane size times a huge scale: the shape is held to what physics can use, said once.
    const float half = 0.5f * kMaxColliderSize;
    // Half-extents and half-height are compared with half the limit because they measure from the
    // centre; the radius is compared with the full limit.
    const bool tooLarge = s.halfExtents.x > half || s.halfExtents.y > half || s.halfExtents.z > half ||
                          s.radius > kMaxColliderSize || s.halfHeight > half;
    if (tooLarge) {
        constexpr unsigned kScaleBit = 1u << 7;
        if (!(reported_ & kScaleBit)) {
            Log::Error("{}: {} is scaled to more than {} units; held to that size", ObjectPath(Object()), TypeName(),
                       kMaxColliderSize);
            reported_ |= kScaleBit;
        }
        // Clamping every field regardless of shape kind is harmless, as values within the limits
        // stay as they are.
        s.halfExtents = glm::min(s.halfExtents, Vector3(half));
        s.radius = std::min(s.radius, kMaxColliderSize);
        s.halfHeight = std::min(s.halfHeight, half);
    }
    return s;
}

void Collider::WorldPose(Vector3& centre, Quaternion& rotation) const {
    if (state_) {
        state_->impl->ShapePose(*state_, centre, rotation);
        return;
    }
    const Transform& t = GetTransform();
    centre = t.TransformPoint(center_);
    rotation = t.Rotation();
}

Vector3 Collider::ClosestPoint(const Vector3& point) const {
    if (!IsFinite(point)) {
        Log::Error("{}: ClosestPoint of a non-finite point; returning it unchanged", ObjectPath(Object()));
        return point;
    }
    // In physics, the stored shape and the frame as a matrix are used, which avoids working out
    // WorldShape again for each query.
    if (state_) {
        Vector3 centre;
        glm::mat3 axes;
        state_->impl->ShapeFrame(*state_, centre, axes);
        return ClosestPointOnShape(state_->shape, centre, axes, point);
    }
    Vector3 centre;
    Quaternion rotation;
    // With `state_` null, WorldPose takes its transform branch, so pose and shape both come from
    // the object's current transform.
    WorldPose(centre, rotation);
    return ClosestPointOnShape(WorldShape(), centre, rotation, point);
}

}  // namespace engine
