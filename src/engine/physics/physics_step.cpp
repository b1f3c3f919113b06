// The step: syncing bodies and colliders with their transforms, Bullet's step, writing poses
// back, settling ragdolls, the sweeps of fast bodies and the scan of the step's contacts.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <chrono>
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

// ---- The step -----------------------------------------------------------------------------------

void PhysicsImpl::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Flush();
    if (descendantsDirty_) RefreshDescendants();
    SyncQueued();
    Flush();

    // Velocities (and, for continuous bodies, poses) before the step: awake bodies only.
    const int64_t next = step_ + 1;
    auto snapshot = [&](BodyState* b) {
        if (b->preStep == next || b->kinematic) return;
        b->preStep = next;
        b->preVelocity = Gl(b->rb->getLinearVelocity());
        if (b->body->continuous_) {
            const btTransform& w = b->rb->getWorldTransform();
            b->preOrigin = Gl(w.getOrigin());
            b->preRotation = Gl(w.getRotation());
        }
    };
    for (BodyState* b : moved_) snapshot(b);
    for (BodyState* b : touched_) snapshot(b);
    moved_.clear();
    touched_.clear();
    woken_.clear();

    step_ = next;
    const Clock::time_point bulletStart = Clock::now();
    dynamics_->stepSimulation(dt, 0, dt);
    const Clock::time_point bulletEnd = Clock::now();

    WriteBack();
    SettleRagdolls(dt);
    SweepContinuousDynamics();
    ScanContacts();
    dynamics_->ReleasePredictive();
    for (ColliderState* s : wokenStatics_) {
        s->wakeQueued = false;
        if (s->obj.inWorld) s->own->forceActivationState(ISLAND_SLEEPING);
    }
    wokenStatics_.clear();
    DeliverEvents();
    layerSeconds_ += std::chrono::duration<double>((Clock::now() - bulletEnd) + (bulletStart - start)).count();
}

void PhysicsImpl::SettleRagdolls(float dt) {
    // Bullet lets a group of jointed bodies sleep only when every bone has stayed below the sleep
    // speeds for two seconds; a limb that keeps rocking against its joint limit and the ground
    // never does, though it goes nowhere. So each bone is also watched against the pose where it
    // last lay still, and once all bones of a ragdoll have kept to it for a while the ragdoll
    // sleeps as one. A hit wakes it as it wakes any sleeping body.
    const float maxDistance2 = PhysicsWorld::kRagdollRestDistance * PhysicsWorld::kRagdollRestDistance;
    const float minDot = std::cos(0.5f * PhysicsWorld::kRagdollRestDegrees * kDeg2Rad);
    for (const std::vector<BodyState*>& bones : ragdolls_) {
        bool moving = false, held = false;
        for (BodyState* b : bones) {
            if (b->kinematic || !b->obj.inWorld) {
                held = true;  // one held bone decides it: the rest need no look
                break;
            }
            if (b->rb->isActive()) moving = true;
        }
        if (held || !moving) {
            // Animated, or already asleep: start afresh when it moves again.
            for (BodyState* b : bones) b->restSeconds = -1;
            continue;
        }
        float still = PhysicsWorld::kRagdollRestSeconds;
        for (BodyState* b : bones) {
            const btTransform& w = b->rb->getCenterOfMassTransform();
            const Vector3 origin = Gl(w.getOrigin());
            const Quaternion rotation = b->comStep == step_ ? b->comRotation : Gl(w.getRotation());
            const Vector3 d = origin - b->restOrigin;
            if (b->restSeconds < 0 || glm::dot(d, d) > maxDistance2 ||
                std::fabs(glm::dot(rotation, b->restRotation)) < minDot) {
                b->restOrigin = origin;
                b->restRotation = rotation;
                b->restSeconds = 0;
            } else {
                b->restSeconds += dt;
            }
            still = std::min(still, b->restSeconds);
        }
        if (still < PhysicsWorld::kRagdollRestSeconds) continue;
        for (BodyState* b : bones) {
            Sleep(*b);
            b->restSeconds = -1;
        }
    }
}

void PhysicsImpl::SyncQueued() {
    // Only transforms that changed (or have a move or teleport waiting) are looked at. Index
    // loop: a move written here queues its transform (and its children's) again.
    for (size_t i = 0; i < watchQueue_.size(); ++i) {
        TransformWatch& w = *watchQueue_[i];
        w.queued = false;
        for (size_t k = 0; k < w.bodies.size(); ++k) {
            BodyState& b = *w.bodies[k];
            if (b.kinematic) {
                SyncKinematic(b);
            } else {
                SyncDynamic(b);
            }
        }
        // After the bodies: triggers on a kinematic body follow where its move left it.
        for (size_t k = 0; k < w.movers.size(); ++k) SyncMover(*w.movers[k]);
    }
    watchQueue_.clear();
}

void PhysicsImpl::SyncKinematic(BodyState& b) {
    Transform& t = *b.transform;
    const bool moved = t.ChangeCount() != b.seenChange;
    if (!moved && !b.hasMovePos && !b.hasMoveRot) {
        b.teleport = false;
        return;
    }
    const btTransform from = b.rb->getWorldTransform();
    Vector3 pos;
    Quaternion rot;
    if (moved) {
        pos = t.Position();
        rot = t.Rotation();
        if (!InPhysicsRange(pos) || !IsFinite(rot)) {
            ReportBadPose(b);
            BodyPose(b, pos, rot);
        } else {
            b.reportedPose = false;
            if (t.LossyScale() != b.builtScale) RebuildBodyShapes(b);
        }
    } else {
        BodyPose(b, pos, rot);
    }
    const bool fromMove = b.hasMovePos || b.hasMoveRot;
    if (b.hasMovePos) pos = b.movePos;
    if (b.hasMoveRot) rot = b.moveRot;
    b.hasMovePos = b.hasMoveRot = false;
    btTransform to = ComOf(b, pos, rot);
    btTransform interp = from;
    bool clamped = false;
    if (b.teleport) {
        interp = to;  // no velocity out of a teleport
        b.teleport = false;
    } else if (b.body->continuous_) {
        SweepKinematic(b, from, to, interp, clamped);
    }
    b.rb->setInterpolationWorldTransform(interp);
    b.motion->pose = to;
    if (fromMove || clamped) {
        PivotOf(b, to, pos, rot);
        t.SetPositionAndRotation(pos, rot);
    }
    b.seenChange = t.ChangeCount();
}

void PhysicsImpl::SyncDynamic(BodyState& b) {
    Transform& t = *b.transform;
    const bool moved = t.ChangeCount() != b.seenChange;
    if (!moved && !b.hasMovePos && !b.hasMoveRot) return;  // our own write-back, mostly
    Vector3 pos;
    Quaternion rot;
    if (moved) {
        pos = t.Position();
        rot = t.Rotation();
        if (!InPhysicsRange(pos) || !IsFinite(rot)) {
            ReportBadPose(b);
            b.seenChange = t.ChangeCount();
            return;
        }
        // Scaled by game code: the colliders' sizes change with it.
        if (t.LossyScale() != b.builtScale) RebuildBodyShapes(b);
    } else {
        BodyPose(b, pos, rot);
    }
    const bool fromMove = b.hasMovePos || b.hasMoveRot;
    if (b.hasMovePos) pos = b.movePos;
    if (b.hasMoveRot) rot = b.moveRot;
    b.hasMovePos = b.hasMoveRot = false;
    Teleport(b, pos, rot, fromMove);
}

void PhysicsImpl::SyncMover(ColliderState& s) {
    Transform& t = *s.transform;
    if (t.ChangeCount() == s.seenChange) return;
    if (t.LossyScale() != s.builtScale) RescaleOwnShape(s);
    PlaceOwnObject(s);
    if (s.obj.kind == PhysObject::kStatic && s.obj.inWorld) {
        // A moved static collider is looked at against sleeping bodies in this step.
        s.own->forceActivationState(ACTIVE_TAG);
        if (!s.wakeQueued) {
            s.wakeQueued = true;
            wokenStatics_.push_back(&s);
        }
        RecheckPairs(s);
    }
}

void PhysicsImpl::WriteBack() {
    for (size_t i = 0; i < moved_.size(); ++i) {
        // The bodies' records, their Bullet bodies and transforms lie all over memory: ask for
        // them ahead of their turn, the record first and what it points to once it is there.
        if (i + 8 < moved_.size()) {
            // The fields read here lie together after the record's first few (see BodyState).
            const BodyState* record = moved_[i + 8];
            const char* end = reinterpret_cast<const char*>(&record->obj);
            for (const char* at = reinterpret_cast<const char*>(&record->rb); at < end; at += 64) __builtin_prefetch(at);
            __builtin_prefetch(end - 1);
        }
        if (i + 4 < moved_.size()) {
            const BodyState* ahead = moved_[i + 4];
            const char* pose = reinterpret_cast<const char*>(&ahead->rb->getWorldTransform());
            __builtin_prefetch(pose);
            __builtin_prefetch(pose + sizeof(btTransform) - 1);
            __builtin_prefetch(ahead->transform);
            if (ahead->watch) __builtin_prefetch(ahead->watch);
        }
        BodyState* b = moved_[i];
        if (b->writtenStep == step_ || b->kinematic) continue;
        b->writtenStep = step_;
        if (b->lastActiveStep != step_ - 1) woken_.push_back(b);
        b->lastActiveStep = step_;
        // The rotation out of Bullet's matrix is kept for SettleRagdolls, which looks at it next.
        const btTransform& com = b->rb->getWorldTransform();
        b->comRotation = Gl(com.getRotation());
        b->comStep = step_;
        Vector3 pos;
        Quaternion rot;
        PivotFrom(*b, Gl(com.getOrigin()), b->comRotation, pos, rot);
        if (!std::isfinite(pos.x + pos.y + pos.z + rot.x + rot.y + rot.z + rot.w)) {
            b->comStep = -1;
            // Never let a broken pose out of the simulation: back to the object's pose, at rest.
            Log::Error("{}: physics produced a non-finite pose; the body is reset to its object's pose at rest",
                       ObjectPath(b->body->Object()));
            Transform& t = *b->transform;
            b->rb->setLinearVelocity(btVector3(0, 0, 0));
            b->rb->setAngularVelocity(btVector3(0, 0, 0));
            Teleport(*b, t.Position(), t.Rotation(), false);
            continue;
        }
        poseWrites_.push_back(PoseWrite{b, b->transform, pos, rot, b->depth});
        b->posedStep = step_;
        if (TransformWatch* w = b->watch; w && w->bodies.size() == 1 && w->movers.empty()) {
            w->soleBodyWrittenStep = step_;
        }
    }
    // Bodies above others first (by depth, keeping the step's order among equals): a body written
    // after a body below it would carry that one off its pose, which would have to be written
    // again. Written this way, each body is written once, after every body above it.
    // A counting sort into buffers kept from step to step (depths are small; no allocation).
    int deepest = 0;
    for (const PoseWrite& w : poseWrites_) deepest = std::max(deepest, w.depth);
    depthStarts_.assign(size_t(deepest) + 2, 0);
    for (const PoseWrite& w : poseWrites_) ++depthStarts_[size_t(w.depth) + 1];
    for (size_t d = 1; d < depthStarts_.size(); ++d) depthStarts_[d] += depthStarts_[d - 1];
    sortedWrites_.resize(poseWrites_.size());
    for (const PoseWrite& w : poseWrites_) {
        sortedWrites_[size_t(depthStarts_[size_t(w.depth)]++)] = WorldPose{w.transform, w.position, w.rotation};
    }
    // In one batch: a bone is marked moved once, not once for every bone above it. Transforms
    // holding only bodies written here need no look before the next step (WritesBack).
    writingBack_ = true;
    Transform::SetPositionsAndRotations(sortedWrites_);
    writingBack_ = false;
    poseWrites_.clear();
    // Dynamic bodies below a body that moved stay where physics has them. Most have just been
    // written with the rest of their ragdoll: when every body below one was, so was every body
    // below each of those, and their own lists need no look.
    for (size_t i = 0; i < moved_.size(); ++i) {
        if (i + 4 < moved_.size()) __builtin_prefetch(&moved_[i + 4]->coveredStep);
        BodyState* b = moved_[i];
        if (b->coveredStep == step_) continue;
        bool nothingBelow = true;
        for (BodyState* d : b->bodyDescendants) {
            if (d->posedStep == step_) continue;  // written above, after the bodies above it
            if (d->kinematic || !d->rb) continue;
            nothingBelow = false;
            Vector3 pos;
            Quaternion rot;
            BodyPose(*d, pos, rot);
            d->transform->SetPositionAndRotation(pos, rot);
            d->seenChange = d->transform->ChangeCount();
        }
        if (nothingBelow) {
            for (BodyState* d : b->bodyDescendants) d->coveredStep = step_;
        }
    }
    for (size_t i = 0; i < moved_.size(); ++i) {
        if (i + 8 < moved_.size()) __builtin_prefetch(&moved_[i + 8]->transform);
        if (i + 4 < moved_.size()) {
            // The change count is among a transform's first bytes (see Transform).
            const char* t = reinterpret_cast<const char*>(moved_[i + 4]->transform);
            __builtin_prefetch(t);
            __builtin_prefetch(t + 48);
        }
        moved_[i]->seenChange = moved_[i]->transform->ChangeCount();
    }
}

// ---- Sweeps -------------------------------------------------------------------------------------

namespace {

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(PhysicsImpl& impl, const PhysObject& self, ColliderState& sweeper,
                  std::vector<PhysicsImpl::SweepHit>& hits)
        : hits(hits), impl_(impl), self_(self), sweeper_(sweeper) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask) ||
            !(m_collisionFilterGroup & proxy->m_collisionFilterMask)) {
            return false;
        }
        const PhysObject* o = impl_.ObjectOf(proxy);
        return o && o != &self_ && PhysicsImpl::PairAllowed(self_, *o);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        if (PhysObject* o = impl_.ObjectOf(r.m_hitCollisionObject)) {
            hits.push_back({&sweeper_, o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1, r.m_hitFraction});
        }
        return m_closestHitFraction;  // stays 1: every collider along the way is reported
    }
    std::vector<PhysicsImpl::SweepHit>& hits;

private:
    PhysicsImpl& impl_;
    const PhysObject& self_;
    ColliderState& sweeper_;
};

}  // namespace

void PhysicsImpl::SweepShape(ColliderState& sweeper, const PhysObject& self, const btTransform& from,
                             const btTransform& to) {
    SweepCallback cb(*this, self, sweeper, sweepHits_);  // appends to the world's reused list
    const int layer = LayerOf(self);
    cb.m_collisionFilterGroup = int(1u << unsigned(layer));
    cb.m_collisionFilterMask = int(world.Project().collisionMatrix[size_t(layer)]);
    btWorld_->convexSweepTest(static_cast<btConvexShape*>(sweeper.btShape.get()), from, to, cb, 0);
}

void PhysicsImpl::SweepKinematic(BodyState& b, const btTransform& from, btTransform& to, btTransform& interp,
                                 bool& clamped) {
    // A kinematic body moved far in one step sweeps from its last pose: the first dynamic body in
    // the way stops it there for this step (so it pushes that body), and every trigger it passes
    // through on the way reports the contact in this step.
    const btVector3 delta = to.getOrigin() - from.getOrigin();
    const float dist = delta.length();
    const float angle = from.getRotation().angleShortestPath(to.getRotation());
    if (b.sweepRadius <= 0 || (dist < 0.5f * b.sweepRadius && angle < 0.2f)) return;
    sweepHits_.clear();
    for (ColliderState* s : b.solids) {
        const btTransform child = b.ownShape && s->childIndex >= 0 ? Bt(s->childPos, s->childRot) : btTransform::getIdentity();
        SweepShape(*s, b.obj, from * child, to * child);
    }
    float first = 1;
    for (const SweepHit& h : sweepHits_) {
        if (h.object->kind == PhysObject::kBody && !h.object->owner->kinematic) first = std::min(first, h.fraction);
    }
    for (const SweepHit& h : sweepHits_) {
        if (h.object->kind == PhysObject::kTrigger && h.fraction <= first) {
            if (ColliderState* o = h.object->ColliderAt(h.child)) swept_.push_back({h.sweeper, o});
        }
    }
    btTransform end = to;
    if (first < 1) {
        const float t = dist > 0 ? std::max(0.0f, first - 0.002f / dist) : 0.0f;
        end.setOrigin(from.getOrigin().lerp(to.getOrigin(), t));
        end.setRotation(from.getRotation().slerp(to.getRotation(), t));
        // Bullet derives the body's velocity from the interpolation pose: keep the full move's.
        const btQuaternion turn = to.getRotation() * from.getRotation().inverse();
        interp.setOrigin(end.getOrigin() - delta);
        interp.setRotation(turn.inverse() * end.getRotation());
        clamped = true;
    }
    for (ColliderState* s : b.triggers) {
        sweepHits_.clear();
        const btTransform rel = from.inverse() * s->own->getWorldTransform();
        SweepShape(*s, s->obj, from * rel, end * rel);
        for (const SweepHit& h : sweepHits_) {
            if (ColliderState* o = h.object->ColliderAt(h.child)) swept_.push_back({s, o});
        }
    }
    sweepHits_.clear();
    to = end;
}

void PhysicsImpl::SweepContinuousDynamics() {
    // Bullet keeps fast continuous bodies out of solid colliders; triggers they fly through in
    // one step are found here.
    for (BodyState* b : moved_) {
        if (b->kinematic || !b->body->continuous_ || b->preStep != step_ || b->sweepRadius <= 0) continue;
        const btTransform from(Bt(b->preRotation), Bt(b->preOrigin));
        const btTransform& to = b->rb->getWorldTransform();
        if ((to.getOrigin() - from.getOrigin()).length() < 0.5f * b->sweepRadius) continue;
        sweepHits_.clear();
        for (ColliderState* s : b->solids) {
            const btTransform child = b->ownShape && s->childIndex >= 0 ? Bt(s->childPos, s->childRot) : btTransform::getIdentity();
            SweepShape(*s, b->obj, from * child, to * child);
        }
        for (const SweepHit& h : sweepHits_) {
            if (h.object->kind != PhysObject::kTrigger) continue;
            if (ColliderState* o = h.object->ColliderAt(h.child)) swept_.push_back({h.sweeper, o});
        }
        for (ColliderState* s : b->triggers) {
            sweepHits_.clear();
            const btTransform rel = from.inverse() * s->own->getWorldTransform();
            SweepShape(*s, s->obj, from * rel, to * rel);
            for (const SweepHit& h : sweepHits_) {
                if (ColliderState* o = h.object->ColliderAt(h.child)) swept_.push_back({s, o});
            }
        }
        sweepHits_.clear();
    }
}

void PhysicsImpl::ScanContacts() {
    BeginScan();
    // Every manifold with points whose pair was looked at in this step: that is, at least one
    // side awake (pairs of sleepers keep their old points and are handled as frozen).
    auto& predictive = dynamics_->Predictive();
    const int count = dispatcher_->getNumManifolds();
    btPersistentManifold* const* manifolds = dispatcher_->getInternalManifoldPointer();
    for (int i = 0; i < count; ++i) {
        // The manifolds are spread over Bullet's pool: ask early for the next ones' point count,
        // which sits by their public companion ids at the end of the object.
        if (i + 8 < count) __builtin_prefetch(&manifolds[i + 8]->m_companionIdA);
        const btPersistentManifold& m = *manifolds[i];
        if (m.getNumContacts() == 0) continue;
        if (!m.getBody0()->isActive() && !m.getBody1()->isActive()) continue;
        bool isPredictive = false;
        for (int k = 0; k < predictive.size() && !isPredictive; ++k) isPredictive = predictive[k] == &m;
        AddManifold(m, isPredictive);
    }
    AddSweptTouches();
    EndScan();
    PrepareContacts();
}

}  // namespace detail
}  // namespace engine
