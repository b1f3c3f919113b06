#pragma once
// A rigid body: makes its object (and the colliders on it and its children that have no body of
// their own) move under physics. Dynamic bodies are moved by gravity, forces and contacts and
// write their pose back to the transform after each step; kinematic bodies follow their
// transform (or MovePosition / MoveRotation) and push dynamic bodies without being pushed.
//
// Units: world units, seconds, kilograms; angles in degrees (angular velocity in degrees per
// second). Setters may be called at any time, also from contact callbacks; they take effect at
// once. Bad values (NaN, infinity, non-positive mass) are logged with the object's path and ignored.

#include <memory>

#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

namespace detail {
struct BodyState;
class PhysicsImpl;
}  // namespace detail

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    // ---- Settings (also set by templates) ----
    /// Mass in kilograms, above zero.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    /// Linear drag: the velocity loses this share per second (0 = none).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    /// Angular drag, as Drag for the angular velocity.
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    /// A kinematic body follows its transform and is not moved by forces or contacts. Switching
    /// to dynamic starts the body at rest.
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    /// Continuous collision: a fast body (dynamic, or kinematic moved far in one step) does not
    /// pass through thin colliders and reports the contact in the step where it reaches them.
    bool ContinuousCollision() const { return continuous_; }
    void SetContinuousCollision(bool on);
    /// Freezes motion along / rotation about world axes (x, y, z).
    void SetFreezePosition(bool x, bool y, bool z);
    void SetFreezeRotation(bool x, bool y, bool z);
    bool FreezeRotationX() const { return freezeRotX_; }
    bool FreezeRotationY() const { return freezeRotY_; }
    bool FreezeRotationZ() const { return freezeRotZ_; }

    // ---- State ----
    /// Linear velocity in units per second. Setting it wakes the body (ignored when kinematic).
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    /// Angular velocity in degrees per second about the world axes.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& degreesPerSecond);
    /// World position of the body's object as physics has it.
    Vector3 Position() const;
    /// Teleports the body and its object (velocity kept; a kinematic body does not push anything
    /// on the way).
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    /// Moves the body to `position` during the next step: a kinematic body sweeps there and
    /// pushes what it meets; a dynamic body is teleported at that step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    /// World position of the centre of mass.
    Vector3 WorldCenterOfMass() const;
    /// Velocity of the body at a world point (units per second).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // ---- Forces (dynamic bodies only; each wakes the body) ----
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// Force applied at a world point: also turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    /// Torque about the world axes (mass × units² per second²; for Impulse, per second).
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// Explosion: with d the distance from `centre` to the nearest point of the body's colliders
    /// (0 inside), nothing when d > radius; else `force` × (1 − d / radius) (the full force for
    /// radius 0) along the direction from `centre` (lowered by `upwardsModifier`) to that point,
    /// applied at that point.
    void AddExplosionForce(float force, const Vector3& centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // ---- Sleep ----
    bool IsSleeping() const;
    /// Puts a dynamic body to sleep at once (it stops until something wakes it).
    void Sleep();
    void WakeUp();

    /// True while the body takes part in physics (enabled on an active object).
    bool InPhysics() const { return state_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnLayerChanged() override;
    void OnHierarchyChanged() override;

    static void Describe(TypeInfo<RigidBody>& t);

private:
    friend class detail::PhysicsImpl;
    void ApplyTuning();
    void ValidateSettings();
    bool CheckFinite(const Vector3& v, const char* what) const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool continuous_ = false;
    bool freezePosX_ = false;
    bool freezePosY_ = false;
    bool freezePosZ_ = false;
    bool freezeRotX_ = false;
    bool freezeRotY_ = false;
    bool freezeRotZ_ = false;
    std::unique_ptr<detail::BodyState> state_;
};

}  // namespace engine
