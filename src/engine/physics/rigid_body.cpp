/*
 * Wraps a Bullet rigid body as a scene component. The settings live in the component's own fields,
 * so they survive leaving physics, while pose, velocity and forces go through state_, which is
 * null outside physics. Without state_, a setting is just stored, pose calls read or write the
 * transform, velocities read as zero, and forces and velocity changes are dropped. OnEnable checks
 * the fields and joins physics, and OnDisable leaves it. Angles are degrees at this interface and
 * radians in Bullet.
 */
#include "engine/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/physics_detail.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 Gl(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

detail::PhysicsImpl& ImplOf(const Component& c) { return c.GetWorld().Get<PhysicsWorld>().Impl(); }

// The squared length must exceed 1e-12, so glm::normalize never divides by a length near zero.
// Unit length is not required: (0, 0, 0, 2) has a dot product of 4, passes, and the callers
// normalise it.
bool ValidQuaternion(const Quaternion& q) { return IsFinite(q) && glm::dot(q, q) > 1e-12f; }

// Wakes a body, also one that was put to sleep before it entered Bullet's world.
void Wake(detail::BodyState& b) {
    // The forced form activates kinematic bodies too, so callers that must leave those alone test
    // for them first.
    b.rb->activate(true);
    // IsSleeping reads this flag while the body is outside Bullet's world, so it has to be cleared
    // along with the activation state.
    b.startAsleep = false;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares BodyState,
// and the unique_ptr needs the complete type to delete it.
RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

void RigidBody::Describe(TypeInfo<RigidBody>& t) {
    t.Field("mass", &RigidBody::mass_);
    t.Field("drag", &RigidBody::drag_);
    t.Field("angularDrag", &RigidBody::angularDrag_);
    t.Field("useGravity", &RigidBody::useGravity_);
    t.Field("isKinematic", &RigidBody::isKinematic_);
    t.Field("continuousCollision", &RigidBody::continuous_);
    t.Field("freezePositionX", &RigidBody::freezePosX_);
    t.Field("freezePositionY", &RigidBody::freezePosY_);
    t.Field("freezePositionZ", &RigidBody::freezePosZ_);
    t.Field("freezeRotationX", &RigidBody::freezeRotX_);
    t.Field("freezeRotationY", &RigidBody::freezeRotY_);
    t.Field("freezeRotationZ", &RigidBody::freezeRotZ_);
    // Checked at load, so that the message names the template's file and path.
    t.Check([](const RigidBody& b) -> FieldResult {
        // Written as a negated range so that NaN, which fails every comparison, is rejected too.
        if (!(b.mass_ > 0 && b.mass_ <= kMaxBodyMass)) {
            return FieldError{".mass", fmt::format("expected a mass above 0 and at most {}, got {}", kMaxBodyMass, b.mass_)};
        }
        if (!(b.drag_ >= 0)) return FieldError{".drag", fmt::format("expected 0 or more, got {}", b.drag_)};
        if (!(b.angularDrag_ >= 0)) {
            return FieldError{".angularDrag", fmt::format("expected 0 or more, got {}", b.angularDrag_)};
        }
        return {};
    });
    t.Method("SetKinematic", &RigidBody::SetKinematic);
    t.Method("WakeUp", &RigidBody::WakeUp);
    t.Method("Sleep", &RigidBody::Sleep);
}
ENGINE_REGISTER_COMPONENT(RigidBody)

// ---- Life in physics ----------------------------------------------------------------------------

void RigidBody::ValidateSettings() {
    // Templates write the fields directly: check them once when the body joins physics.
    const std::string where = ObjectPath(Object());
    // Infinity is caught here and becomes 1, like zero, negative values and NaN; just a finite
    // mass that is too large is clamped to kMaxBodyMass below.
    if (!std::isfinite(mass_) || mass_ <= 0) {
        Log::Error("{}: RigidBody mass {} is not a positive number; using 1", where, mass_);
        mass_ = 1;
    } else if (mass_ > kMaxBodyMass) {
        Log::Error("{}: RigidBody mass {} is more than physics can use; using {}", where, mass_, kMaxBodyMass);
        mass_ = kMaxBodyMass;
    }
    if (!std::isfinite(drag_) || drag_ < 0) {
        Log::Error("{}: RigidBody drag {} is not a number of zero or more; using 0", where, drag_);
        drag_ = 0;
    }
    if (!std::isfinite(angularDrag_) || angularDrag_ < 0) {
        Log::Error("{}: RigidBody angularDrag {} is not a number of zero or more; using 0.05", where, angularDrag_);
        // The same value as the field's default in the header; keep the two in step.
        angularDrag_ = 0.05f;
    }
}

void RigidBody::OnEnable() {
    // Has to run before AddBody, so that physics is handed fields that are already within range.
    ValidateSettings();
    ImplOf(*this).AddBody(*this);
}

void RigidBody::OnDisable() {
    if (!state_) return;
    // Find is used rather than ImplOf because the result may be null here; there is then nothing
    // to remove the body from.
    if (auto* pw = GetWorld().Find<PhysicsWorld>()) pw->Impl().RemoveBody(*this);
}

void RigidBody::OnLayerChanged() {
    if (state_) ImplOf(*this).BodyLayerChanged(*this);
}

void RigidBody::OnHierarchyChanged() {
    if (state_) ImplOf(*this).BodyHierarchyChanged(*this);
}

void RigidBody::ApplyTuning() {
    if (state_) state_->impl->ApplyBodyTuning(*state_);
}

// Callers test this before state_ and the kinematic flag, so a bad value is logged even when the
// call would have had no effect anyway.
bool RigidBody::CheckFinite(const Vector3& v, const char* what) const {
    if (IsFinite(v)) return true;
    Log::Error("{}: RigidBody {} ({}, {}, {}) is not finite; ignored", ObjectPath(Object()), what, v.x, v.y, v.z);
    return false;
}

// ---- Settings -----------------------------------------------------------------------------------

void RigidBody::SetMass(float mass) {
    // Unlike ValidateSettings, a bad value leaves the present mass alone: with mass 5, SetMass(-2)
    // keeps 5. A finite mass above the limit is still clamped.
    if (!std::isfinite(mass) || mass <= 0) {
        Log::Error("{}: RigidBody mass {} is not a positive number; it stays {}", ObjectPath(Object()), mass, mass_);
        return;
    }
    if (mass > kMaxBodyMass) {
        Log::Error("{}: RigidBody mass {} is more than physics can use; using {}", ObjectPath(Object()), mass, kMaxBodyMass);
        mass = kMaxBodyMass;
    }
    mass_ = mass;
    ApplyTuning();
}

void RigidBody::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::Error("{}: RigidBody drag {} is not a number of zero or more; it stays {}", ObjectPath(Object()), drag, drag_);
        return;
    }
    drag_ = drag;
    ApplyTuning();
}

void RigidBody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::Error("{}: RigidBody angularDrag {} is not a number of zero or more; it stays {}", ObjectPath(Object()),
                   drag, angularDrag_);
        return;
    }
    angularDrag_ = drag;
    ApplyTuning();
}

void RigidBody::SetUseGravity(bool use) {
    useGravity_ = use;
    ApplyTuning();
    // Bullet does not integrate a sleeping body, so a body resting in mid-air would ignore gravity
    // being switched on until something else woke it.
    if (state_ && !state_->kinematic) Wake(*state_);
}

void RigidBody::SetKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    // The velocity and force calls test state_->kinematic, not isKinematic_, so storing the field
    // alone would not change what they do while the body is in physics.
    if (state_) state_->impl->SetKinematic(*state_, kinematic);
}

void RigidBody::SetContinuousCollision(bool on) {
    continuous_ = on;
    ApplyTuning();
}

void RigidBody::SetFreezePosition(bool x, bool y, bool z) {
    freezePosX_ = x;
    freezePosY_ = y;
    freezePosZ_ = z;
    ApplyTuning();
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
    freezeRotX_ = x;
    freezeRotY_ = y;
    freezeRotZ_ = z;
    ApplyTuning();
}

// ---- State --------------------------------------------------------------------------------------

Vector3 RigidBody::Velocity() const {
    if (!state_) return Vector3(0.0f);
    state_->SettleVelocity();
    return Gl(state_->rb->getLinearVelocity());
}

void RigidBody::SetVelocity(const Vector3& v) {
    if (!CheckFinite(v, "velocity") || !state_ || state_->kinematic) return;
    btRigidBody& rb = *state_->rb;
    rb.setLinearVelocity(Bt(v));
    // Zeroing a sleeping body's velocity every frame must not keep it awake.
    if (SqrMagnitude(v) > 0) Wake(*state_);
    state_->impl->Touch(*state_);
}

Vector3 RigidBody::AngularVelocity() const {
    if (!state_) return Vector3(0.0f);
    state_->SettleVelocity();
    return Gl(state_->rb->getAngularVelocity()) * kRad2Deg;
}

void RigidBody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    if (!CheckFinite(degreesPerSecond, "angular velocity") || !state_ || state_->kinematic) return;
    btRigidBody& rb = *state_->rb;
    // Bullet works in radians: 180 degrees per second is stored as about 3.14. AngularVelocity
    // applies the inverse factor.
    rb.setAngularVelocity(Bt(degreesPerSecond * kDeg2Rad));
    if (SqrMagnitude(degreesPerSecond) > 0) Wake(*state_);
    state_->impl->Touch(*state_);
}

Vector3 RigidBody::Position() const {
    if (!state_) return GetTransform().Position();
    Vector3 p;
    Quaternion q;
    // Bullet places a body's origin at its centre of mass, so the object's pose is asked of
    // BodyPose and not read from rb directly. WorldCenterOfMass gives the other point.
    state_->impl->BodyPose(*state_, p, q);
    return p;
}

Quaternion RigidBody::Rotation() const {
    if (!state_) return GetTransform().Rotation();
    Vector3 p;
    Quaternion q;
    state_->impl->BodyPose(*state_, p, q);
    return q;
}

void RigidBody::SetPosition(const Vector3& position) {
    if (!CheckFinite(position, "position")) return;
    if (!state_) {
        GetTransform().SetPosition(position);
        return;
    }
    // Teleport takes a whole pose, so the current rotation is passed along to keep it; SetRotation
    // does the same with the position.
    state_->impl->Teleport(*state_, position, Rotation());
}

void RigidBody::SetRotation(const Quaternion& rotation) {
    if (!ValidQuaternion(rotation)) {
        Log::Error("{}: RigidBody rotation is not a finite rotation; ignored", ObjectPath(Object()));
        return;
    }
    const Quaternion q = glm::normalize(rotation);
    if (!state_) {
        GetTransform().SetRotation(q);
        return;
    }
    state_->impl->Teleport(*state_, Position(), q);
}

void RigidBody::MovePosition(const Vector3& position) {
    if (!CheckFinite(position, "MovePosition target")) return;
    if (!state_) {
        // Outside physics there is no step to wait for, so the object moves at once.
        GetTransform().SetPosition(position);
        return;
    }
    // Only a target is recorded here. A second call before the target is used replaces the first,
    // and position and rotation have separate flags, so either can be queued without the other.
    state_->movePos = position;
    state_->hasMovePos = true;
    state_->impl->QueueSync(*state_);
}

void RigidBody::MoveRotation(const Quaternion& rotation) {
    if (!ValidQuaternion(rotation)) {
        Log::Error("{}: RigidBody MoveRotation target is not a finite rotation; ignored", ObjectPath(Object()));
        return;
    }
    if (!state_) {
        GetTransform().SetRotation(glm::normalize(rotation));
        return;
    }
    state_->moveRot = glm::normalize(rotation);
    state_->hasMoveRot = true;
    state_->impl->QueueSync(*state_);
}

Vector3 RigidBody::WorldCenterOfMass() const {
    return state_ ? Gl(state_->rb->getCenterOfMassPosition()) : GetTransform().Position();
}

Vector3 RigidBody::GetPointVelocity(const Vector3& worldPoint) const {
    if (!state_ || !IsFinite(worldPoint)) return Vector3(0.0f);
    state_->SettleVelocity();
    const btRigidBody& rb = *state_->rb;
    // Bullet expects the offset from the centre of mass in world axes and returns v + w × r. With
    // v = (1, 0, 0), w = (0, 0, 2) radians per second and r = (0, 3, 0), the result is (-5, 0, 0).
    return Gl(rb.getVelocityInLocalPoint(Bt(worldPoint) - rb.getCenterOfMassPosition()));
}

// ---- Forces -------------------------------------------------------------------------------------

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
    if (!CheckFinite(force, "force") || !state_ || state_->kinematic) return;
    btRigidBody& rb = *state_->rb;
    Wake(*state_);
    state_->impl->Touch(*state_);
    const btVector3 f = Bt(force);
    // The first two modes add to the force Bullet integrates over the step; the last two change
    // velocity immediately. For mass 2 and a value of 10, they give 5 units/s², 10 units/s², 5
    // units/s and 10 units/s.
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        // setLinearVelocity does not apply the linear factor itself, unlike the apply calls above,
        // so without this product a frozen axis would start moving.
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
    }
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!CheckFinite(force, "force") || !CheckFinite(position, "force position") || !state_ || state_->kinematic) return;
    btRigidBody& rb = *state_->rb;
    Wake(*state_);
    state_->impl->Touch(*state_);
    const btVector3 f = Bt(force);
    // Bullet takes the application point relative to the centre of mass, in world axes. A zero
    // offset produces no spin.
    const btVector3 rel = Bt(position) - rb.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: rb.applyForce(f, rel); break;
        case ForceMode::Acceleration: rb.applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
        // Multiplying by the mass cancels Bullet's division by it: for mass 2, a change of 3
        // becomes an impulse of 6 and a linear change of 3. The spin still depends on the inertia.
        case ForceMode::VelocityChange: rb.applyImpulse(f * mass_, rel); break;
    }
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!CheckFinite(torque, "torque") || !state_ || state_->kinematic) return;
    btRigidBody& rb = *state_->rb;
    Wake(*state_);
    state_->impl->Touch(*state_);
    const btVector3 t = Bt(torque);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        // For these two the torque is read as an angular acceleration / velocity change in
        // degrees per second (squared), whatever the body's inertia.
        case ForceMode::Acceleration: {
            const float dt = GetWorld().GetTime().fixedDeltaTime;
            // One fixed step's worth is added per call, so a lasting acceleration needs a call
            // every fixed step. At 90 degrees/s² and a step of 0.02 s, each call adds 1.8 degrees
            // per second. The angular factor keeps frozen axes still, as setAngularVelocity does
            // not apply it.
            rb.setAngularVelocity(rb.getAngularVelocity() + t * (kDeg2Rad * dt) * rb.getAngularFactor());
            break;
        }
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * kDeg2Rad * rb.getAngularFactor());
            break;
    }
}

void RigidBody::AddExplosionForce(float force, const Vector3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(force) || !IsFinite(centre) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
        radius < 0) {
        Log::Error("{}: RigidBody explosion force {} at ({}, {}, {}) radius {} upwards {} is not valid; ignored",
                   ObjectPath(Object()), force, centre.x, centre.y, centre.z, radius, upwardsModifier);
        return;
    }
    if (!state_ || state_->kinematic) return;
    detail::PhysicsImpl& impl = *state_->impl;
    const Vector3 com = WorldCenterOfMass();
    // Starts at the centre of mass, so there is a usable point even if ClosestPointOnBody leaves
    // it unchanged.
    Vector3 point = com;
    impl.ClosestPointOnBody(*state_, centre, point);
    const float d = glm::length(point - centre);
    if (radius > 0 && d > radius) return;
    // Falls linearly from the full force at the centre to nothing at the edge: d = 2 with radius 8
    // gives 0.75. Radius 0 skips both the range test and the division, leaving the full force at
    // any distance.
    const float scale = radius > 0 ? 1.0f - d / radius : 1.0f;
    // Pushed away from a centre lowered by the modifier, so that things are thrown up as well.
    const Vector3 from = centre - Vector3(0.0f, upwardsModifier, 0.0f);
    Vector3 dir = point - from;
    // With the centre inside a collider and no modifier, point and from coincide, and normalising
    // a zero vector would give NaN. The direction to the centre of mass is tried next, then
    // straight up.
    if (SqrMagnitude(dir) < 1e-12f) dir = com - from;
    if (SqrMagnitude(dir) < 1e-12f) dir = Vec3::up;
    // The force's sign is not restricted, so a negative one pulls the body towards the centre.
    AddForceAtPosition(glm::normalize(dir) * (force * scale), point, mode);
}

// ---- Sleep --------------------------------------------------------------------------------------

bool RigidBody::IsSleeping() const {
    if (!state_ || state_->kinematic) return false;
    // Outside Bullet's world the activation state says nothing useful, so the sleep requested for
    // its entry is reported.
    if (!state_->obj.inWorld) return state_->startAsleep;
    // A body that merely wants to deactivate still counts as awake.
    return state_->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::Sleep() {
    if (state_) state_->impl->Sleep(*state_);
}

void RigidBody::WakeUp() {
    // Wake forces activation whatever the body's kind, so kinematic bodies are turned away here.
    if (!state_ || state_->kinematic) return;
    Wake(*state_);
    state_->impl->Touch(*state_);
}

}  // namespace engine
