// Character joints and ragdolls: the cone-twist constraints between bones, and the grouping of
// bones joined together into ragdolls.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/scene/project_settings.h"
#include "engine/core/log.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/bullet_support.h"
#include "engine/physics/internal/physics_detail.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace detail {

// ---- Joints ------------------------------------------------------------------------------------

void PhysicsImpl::AddJoint(CharacterJoint& joint) {
    // A joint that already has state is already in joints_, so a second call changes nothing and
    // the list holds it once.
    if (joint.state_) return;
    joint.state_ = std::make_unique<JointState>();
    JointState& j = *joint.state_;
    j.joint = &joint;
    // listIndex mirrors the joint's place in joints_, which lets RemoveJoint take it out without a
    // search.
    j.listIndex = int(joints_.size());
    joints_.push_back(&j);
    // No constraint is made yet, since BuildJoint needs both bodies in the world. The pending flag
    // goes with an entry in pendingJoints_ and guards against queueing a joint twice.
    j.pending = true;
    pendingJoints_.push_back(&j);
    ragdollsDirty_ = true;
}

// DropJoint puts a built joint back in the pending queue, so the queue is cleaned after it, not
// before. The state is freed last: until then j, and the pointers to it in both lists, must stay
// valid.
void PhysicsImpl::RemoveJoint(CharacterJoint& joint) {
    if (!joint.state_) return;
    JointState& j = *joint.state_;
    DropJoint(j);
    if (j.pending) std::erase(pendingJoints_, &j);
    // The last entry fills the hole: with four joints and listIndex 1, entry 3 moves to slot 1 and
    // takes that index. If j is itself the last, it is written over itself and popped.
    JointState* last = joints_.back();
    joints_[size_t(j.listIndex)] = last;
    last->listIndex = j.listIndex;
    joints_.pop_back();
    joint.state_.reset();
    ragdollsDirty_ = true;
}

// Undoes BuildJoint and queues the joint so that it can be built again. The constraint leaves the
// Bullet world before it is destroyed, because the world holds only a raw pointer to it.
void PhysicsImpl::DropJoint(JointState& j) {
    if (j.constraint) {
        dynamics_->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b) std::erase(j.b->joints, &j);
    j.a = j.b = nullptr;
    if (!j.pending) {
        j.pending = true;
        pendingJoints_.push_back(&j);
    }
}

void PhysicsImpl::BuildJoint(JointState& j) {
    CharacterJoint& jc = *j.joint;
    BodyState* a = RegisteredBody(jc.Object());
    RigidBody* connected = jc.connectedBody.Get();
    BodyState* b = connected ? connected->state_.get() : nullptr;
    if (!a || !b || a == b) {
        // The reported flag keeps a joint that is tried again and again from logging each time. It
        // is cleared further down, once both bodies are found in the world, so a later failure is
        // logged again.
        if (!j.reported && !jc.Object().IsDestroying()) {
            const char* why = !a ? "its object has no RigidBody in physics"
                              : a == b ? "it is connected to its own body"
                                       : "its connected body is missing (unset, destroyed or not in physics)";
            Log::Error("{}: CharacterJoint ignored: {}", ObjectPath(jc.Object()), why);
            j.reported = true;
        }
        return;
    }
    // Both bodies exist but one is out of the world: not an error, so nothing is logged.
    if (!a->obj.inWorld || !b->obj.inWorld) return;
    j.reported = false;
    // Reversed limits are swapped so that the half range given to setLimit is not negative: low 30
    // and high -20 become -20 to 30.
    float low = std::clamp(jc.lowTwistLimit, -180.0f, 180.0f);
    float high = std::clamp(jc.highTwistLimit, -180.0f, 180.0f);
    if (low > high) std::swap(low, high);
    const auto identity = [](const BodyState& s) { return s.offsetPos == Vector3(0.0f) && s.offsetRot == QuatIdentity(); };
    const auto offsetOf = [](const BodyState& s) { return Bt(s.offsetPos, s.offsetRot); };
    // The joint's frame is taken from the transforms once per connected body and reused on later
    // builds. Taking it anew each time would make whatever bent pose the bones are in the new zero
    // of the limits.
    if (!j.framed || j.framedWith != b->id) {
        const Transform& t = jc.GetTransform();
        const Vector3 axis = t.TransformDirection(jc.axis);
        const Vector3 swing = t.TransformDirection(jc.swingAxis);
        const Vector3 anchor = t.TransformPoint(jc.anchor);
        if (!IsFinite(anchor) || !IsFinite(axis) || !IsFinite(swing)) {
            Log::Error("{}: CharacterJoint ignored: its anchor or axes are not finite", ObjectPath(jc.Object()));
            j.reported = true;
            return;
        }
        // The joint frame: x along the twist axis, y along the swing axis made square to it.
        btVector3 x = Bt(axis);
        btVector3 y = Bt(swing);
        // A vector of almost no length cannot be normalized, so the world's x axis stands in for
        // it.
        if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
        x.normalize();
        // Takes out the part of y that lies along x: with x = (1, 0, 0), y = (1, 1, 0) becomes (0,
        // 1, 0). If the two were parallel nothing is left, and btPlaneSpace1 supplies some
        // perpendicular instead.
        y -= x * x.dot(y);
        if (y.length2() < 1e-12f) {
            btVector3 unused;
            btPlaneSpace1(x, y, unused);
        }
        y.normalize();
        const btVector3 z = x.cross(y);
        // btMatrix3x3 takes its numbers row by row, so x, y and z end up as the columns.
        const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
        const btTransform frame(basis, Bt(anchor));
        // Saves the frame relative to the object's pivot, not its centre of mass, so it stays
        // right if the offset between them differs at the next build. The layout is nine rotation
        // values by rows, then the origin; load reads the same order.
        const auto store = [&](const BodyState& s, float* out) {
            const btTransform& com = s.rb->getCenterOfMassTransform();
            const btTransform pivot = identity(s) ? com : com * offsetOf(s).inverse();
            const btTransform f = pivot.inverse() * frame;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) out[r * 3 + c] = f.getBasis()[r][c];
            }
            for (int k = 0; k < 3; ++k) out[9 + k] = f.getOrigin()[k];
        };
        store(*a, j.frameInA);
        store(*b, j.frameInB);
        j.framed = true;
        j.framedWith = b->id;
    }
    const auto load = [&](const BodyState& s, const float* in) {
        const btTransform f(btMatrix3x3(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8]),
                            btVector3(in[9], in[10], in[11]));
        return identity(s) ? f : offsetOf(s).inverse() * f;  // from the object's frame to the centre of mass's
    };
    const btTransform frameA = load(*a, j.frameInA);
    btTransform frameB = load(*b, j.frameInB);
    // Bullet's twist limit is symmetric: turn one frame so that [low, high] becomes ±half the range.
    const float centre = 0.5f * (low + high) * kDeg2Rad;
    // With limits of -20 and 70 the centre is 25 degrees and the half range 45: frame B turns by
    // 25 about x and the limit becomes ±45.
    if (centre != 0) frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), centre)));
    auto constraint = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, frameA, frameB);
    // Bullet's first swing span turns about the frame's z, the second about its y.
    const float swing1 = std::clamp(std::fabs(jc.swing1Limit), 0.0f, 177.0f) * kDeg2Rad;
    const float swing2 = std::clamp(std::fabs(jc.swing2Limit), 0.0f, 177.0f) * kDeg2Rad;
    constraint->setLimit(swing2, swing1, 0.5f * (high - low) * kDeg2Rad);
    // The false leaves collisions between the two linked bodies enabled as far as Bullet is
    // concerned.
    dynamics_->addConstraint(constraint.get(), false);
    j.constraint = std::move(constraint);
    j.a = a;
    j.b = b;
    a->joints.push_back(&j);
    b->joints.push_back(&j);
}

// Groups bodies with a union-find over their places in bodies_, then gives each body its ragdoll
// number, and retunes and adds again only those whose number changed.
void PhysicsImpl::UpdateRagdolls() {
    ragdollsDirty_ = false;
    // Bodies joined by joints, directly or through a chain, form one ragdoll.
    // The working arrays and the ragdolls' lists are kept between calls: a knock-out regroups the
    // bodies without going to the heap once the level has had that many bodies and ragdolls.
    const size_t n = bodies_.size();
    std::vector<int>& parent = ragdollParent_;
    parent.resize(n);
    for (size_t i = 0; i < n; ++i) parent[i] = int(i);
    auto find = [&](int i) {
        while (parent[size_t(i)] != i) {
            // Points each visited entry at its grandparent, which shortens the path for later
            // lookups.
            parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            i = parent[size_t(i)];
        }
        return i;
    };
    // Goes by the bodies the joints refer to, not by built constraints, so a joint still waiting
    // to be built links its bodies too.
    for (JointState* j : joints_) {
        BodyState* a = RegisteredBody(j->joint->Object());
        RigidBody* connected = j->joint->connectedBody.Get();
        BodyState* b = connected ? connected->state_.get() : nullptr;
        if (!a || !b || a == b) continue;
        const int ra = find(a->listIndex), rb = find(b->listIndex);
        // Joints 0-1 and 1-2 give parent[0] = 1, then parent[1] = 2, so all three bodies find root
        // 2.
        if (ra != rb) parent[size_t(ra)] = rb;
    }
    std::vector<uint64_t>& minId = ragdollMinId_;
    minId.assign(n, ~0ull);
    std::vector<int>& size = ragdollSize_;
    size.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const int r = find(int(i));
        // Which body ends up as root depends on the order of the joints; the smallest id in the
        // group does not, so the ragdoll number is made from that.
        minId[size_t(r)] = std::min(minId[size_t(r)], bodies_[i]->id);
        ++size[size_t(r)];
    }
    for (std::vector<BodyState*>& bones : ragdolls_) {
        bones.clear();
        spareRagdolls_.push_back(std::move(bones));
    }
    ragdolls_.clear();
    std::vector<int>& group = ragdollGroup_;
    group.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        BodyState& b = *bodies_[i];
        const int r = find(int(i));
        if (size[size_t(r)] > 1) {
            if (group[size_t(r)] < 0) {
                group[size_t(r)] = int(ragdolls_.size());
                if (spareRagdolls_.empty()) {
                    ragdolls_.emplace_back().reserve(kRagdollBones);
                } else {
                    ragdolls_.push_back(std::move(spareRagdolls_.back()));
                    spareRagdolls_.pop_back();
                }
            }
            ragdolls_[size_t(group[size_t(r)])].push_back(&b);
        }
        // Zero means no ragdoll. The mask keeps 30 bits and the 1 is added after it, so a group's
        // number fits an int and is not zero: smallest id 7 gives 8.
        const int id = size[size_t(r)] > 1 ? int(minId[size_t(r)] & 0x3fffffffu) + 1 : 0;
        if (id == b.ragdoll) continue;
        b.ragdoll = id;
        ApplyBodyTuning(b);
        // The new number and tuning are in place before the body's objects are added again, and
        // its pairs are rechecked only after that.
        ReAdd(b.obj);
        for (ColliderState* s : b.triggers) ReAdd(s->obj);
        for (ColliderState* s : b.solids) RecheckPairs(*s);
        for (ColliderState* s : b.triggers) RecheckPairs(*s);
    }
}

}  // namespace detail
}  // namespace engine
