#pragma once
// Colliders: the shapes of physics. A collider belongs to the nearest enabled RigidBody on its
// object or a parent (its solid colliders move with that body); with no body above it, it is
// static. A trigger collider pushes nothing and reports overlaps instead of collisions.

#include <memory>

#include "engine/core/math.h"
#include "engine/physics/closest_point.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;
class RigidBody;

namespace detail {
struct ColliderState;
class PhysicsImpl;
}  // namespace detail

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    /// Whether this collider is a trigger; switching at run time takes effect at once (the old
    /// kind's contacts end at the next step, the new kind's begin).
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    /// Centre of the shape in the object's local space (scaled with the object).
    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& center);

    /// The body this collider moves with, or null when it is static (or not in physics).
    RigidBody* AttachedRigidbody() const;
    /// The point of this collider nearest to `point` (world space); `point` itself when it lies
    /// inside. Uses the pose physics has for the collider, or its transform when it is not in physics.
    Vector3 ClosestPoint(const Vector3& point) const;
    /// The shape in world units with the object's current scale applied; invalid settings are
    /// clamped (and logged once).
    ColliderShape WorldShape() const;
    /// World pose of the shape's centre, as physics has it (from the transform when not in physics).
    void WorldPose(Vector3& centre, Quaternion& rotation) const;
    /// True while the collider takes part in physics (enabled on an active object).
    bool InPhysics() const { return state_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnLayerChanged() override;
    void OnHierarchyChanged() override;

    static void Describe(TypeInfo<Collider>& t);

protected:
    /// The shape in world units for the object's world `scale` (absolute values). Invalid
    /// settings are clamped and reported once (see ReportInvalid).
    virtual ColliderShape MakeShape(const Vector3& scale) const = 0;
    /// Setters call this after changing the shape: physics rebuilds the collider at once.
    void ShapeChanged();
    /// `value` when it is a finite number above zero; otherwise logs (once per `field` until the
    /// next ShapeChanged) naming the object and `what`, and returns a usable replacement.
    float ValidSize(float value, float fallback, const char* what, int field) const;

    bool isTrigger_ = false;
    Vector3 center_{0.0f};

private:
    friend class detail::PhysicsImpl;
    std::unique_ptr<detail::ColliderState> state_;
    uint32_t epoch_ = 0;  // counts departures from physics: contacts seen before one are stale
    mutable unsigned reported_ = 0;  // bit per field already reported as invalid
};

/// Full path of an object ("Level/Crate/Lid"), for log lines.
std::string ObjectPath(const SceneObject& object);

}  // namespace engine
