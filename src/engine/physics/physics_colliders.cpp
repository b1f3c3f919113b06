// Colliders: their Bullet shapes, the collision objects of static colliders and triggers, and
// the transforms they watch.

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

// ---- Colliders --------------------------------------------------------------------------------

BodyState* PhysicsImpl::FindOwner(const Collider& c) const {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        for (const auto& comp : t->Object().Components()) {
            auto* rb = dynamic_cast<RigidBody*>(comp.get());
            if (rb && rb->state_) return rb->state_.get();
        }
    }
    return nullptr;
}

void PhysicsImpl::BuildShape(ColliderState& s) {
    s.shape = s.collider->WorldShape();
    s.baseShape = s.shape;
    s.builtScale = s.collider->GetTransform().LossyScale();
    btCollisionShape* shape = nullptr;
    switch (s.shape.kind) {
        case ColliderShape::Box: {
            auto* box = new btBoxShape(Bt(s.shape.halfExtents));
            // Bullet keeps the margin inside the box; thin boxes need a thinner one.
            const float thin = ShapeInnerRadius(s.shape);
            if (thin * 0.2f < box->getMargin()) box->setMargin(thin * 0.2f);
            shape = box;
            break;
        }
        case ColliderShape::Sphere: shape = new btSphereShape(s.shape.radius); break;
        case ColliderShape::Capsule: {
            const float r = s.shape.radius;
            const float h = 2.0f * s.shape.halfHeight;
            if (s.shape.axis == 0) {
                shape = new btCapsuleShapeX(r, h);
            } else if (s.shape.axis == 2) {
                shape = new btCapsuleShapeZ(r, h);
            } else {
                shape = new btCapsuleShape(r, h);
            }
            break;
        }
    }
    s.btShape.reset(shape);
}

void PhysicsImpl::RescaleOwnShape(ColliderState& s) {
    // Boxes and spheres rescale in place (a zone stretched every frame allocates nothing);
    // capsules get a new shape.
    s.shape = s.collider->WorldShape();
    s.builtScale = s.collider->GetTransform().LossyScale();
    const ColliderShape& base = s.baseShape;
    if (s.shape.kind == ColliderShape::Box) {
        auto* box = static_cast<btBoxShape*>(s.btShape.get());
        box->setLocalScaling(Bt(s.shape.halfExtents / base.halfExtents));
        box->setMargin(std::min(0.04f, ShapeInnerRadius(s.shape) * 0.2f));
    } else if (s.shape.kind == ColliderShape::Sphere) {
        s.btShape->setLocalScaling(btVector3(1, 1, 1) * (s.shape.radius / base.radius));
    } else {
        std::unique_ptr<btCollisionShape> old = std::move(s.btShape);
        BuildShape(s);
        s.own->setCollisionShape(s.btShape.get());
    }
}

void PhysicsImpl::RebuildBodyShapes(BodyState& b) {
    // The body keeps using the old shapes until it is rebuilt around the new ones.
    std::vector<std::unique_ptr<btCollisionShape>> old;
    for (ColliderState* s : b.solids) {
        old.push_back(std::move(s->btShape));
        BuildShape(*s);
    }
    RebuildBody(b);
}

void PhysicsImpl::PlaceOwnObject(ColliderState& s) {
    Transform& t = s.collider->GetTransform();
    const Vector3 centre = t.TransformPoint(s.collider->Center());
    const Quaternion rot = t.Rotation();
    s.seenChange = t.ChangeCount();
    if (!InPhysicsRange(centre) || !IsFinite(rot)) {
        if (!s.reportedPose) {
            Log::Error("{}: the transform is not finite or beyond physics' range; its collider stays where it was", ObjectPath(s.collider->Object()));
            s.reportedPose = true;
        }
        return;
    }
    s.reportedPose = false;
    s.own->setWorldTransform(Bt(centre, rot));
    if (s.obj.inWorld) btWorld_->updateSingleAabb(s.own.get());
}

void TransformWatch::OnTransformChanged(Transform&) {
    if (!impl->WritesBack(*this)) impl->Queue(*this);
}

bool PhysicsImpl::WritesBack(const TransformWatch& w) const {
    // Our own write of the step's poses: a transform whose bodies all got their poses from this
    // step has nothing for the next step to look at (their change counts are taken after the
    // write). Static colliders and triggers on it, or a body not written, still follow it.
    if (!writingBack_ || !w.movers.empty()) return false;
    if (w.soleBodyWrittenStep == step_) return true;  // without reading the body's record
    for (const BodyState* b : w.bodies) {
        if (b->kinematic || b->posedStep != step_) return false;
    }
    return true;
}

void PhysicsImpl::Queue(TransformWatch& w) {
    if (w.queued) return;
    w.queued = true;
    watchQueue_.push_back(&w);
}

TransformWatch& PhysicsImpl::WatchOf(Transform& t) {
    if (auto* existing = dynamic_cast<TransformWatch*>(t.Listener()); existing && existing->impl == this) return *existing;
    if (t.Listener()) {
        Log::Error("{}: its transform already has a listener; physics takes it over", ObjectPath(t.Object()));
    }
    auto w = std::make_unique<TransformWatch>();
    w->impl = this;
    w->transform = &t;
    w->index = int(watches_.size());
    t.SetListener(w.get());
    watches_.push_back(std::move(w));
    return *watches_.back();
}

void PhysicsImpl::Unwatch(TransformWatch& w) {
    if (!w.bodies.empty() || !w.movers.empty()) return;
    if (w.transform->Listener() == &w) w.transform->SetListener(nullptr);
    if (w.queued) std::erase(watchQueue_, &w);
    const int index = w.index;
    watches_[size_t(index)] = std::move(watches_.back());
    watches_[size_t(index)]->index = index;
    watches_.pop_back();  // destroys `w`
}

void PhysicsImpl::ReleaseMover(ColliderState& s) {
    if (s.wakeQueued) {
        std::erase(wokenStatics_, &s);
        s.wakeQueued = false;
    }
    if (!s.watch) return;
    TransformWatch& w = *s.watch;
    s.watch = nullptr;
    std::erase(w.movers, &s);
    Unwatch(w);
}

void PhysicsImpl::AttachCollider(ColliderState& s, BodyState* owner) {
    s.owner = owner;
    s.trigger = s.collider->IsTrigger();
    if (owner && !s.trigger) {
        owner->solids.push_back(&s);
        // Keep the child order stable (creation order) whatever order they joined in.
        std::sort(owner->solids.begin(), owner->solids.end(),
                  [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
        RebuildBody(*owner);
        return;
    }
    s.own = std::make_unique<btCollisionObject>();
    s.own->setCollisionShape(s.btShape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.own->setCollisionFlags(flags);
    s.own->setFriction(PhysicsWorld::kFriction);
    s.own->setRestitution(0);
    s.obj = PhysObject{};
    s.obj.kind = s.trigger ? PhysObject::kTrigger : PhysObject::kStatic;
    s.obj.owner = s.trigger ? owner : nullptr;
    s.obj.collider = &s;
    s.obj.object = s.own.get();
    AllocSlot(s.obj);
    if (s.trigger && owner) owner->triggers.push_back(&s);
    PlaceOwnObject(s);
    AddToWorld(s.obj);
    s.watch = &WatchOf(*s.transform);
    s.watch->movers.push_back(&s);
}

void PhysicsImpl::DetachCollider(ColliderState& s) {
    BodyState* owner = s.owner;
    if (s.own) {
        ReleaseMover(s);
        RemoveFromWorld(s.obj);
        FreeSlot(s.obj);
        s.own.reset();
        if (owner) std::erase(owner->triggers, &s);
    } else if (owner) {
        std::erase(owner->solids, &s);
        // The body lets go of the shape before the collider frees it.
        RebuildBody(*owner);
    }
    s.owner = nullptr;
    s.childIndex = -1;
}

void PhysicsImpl::AddCollider(Collider& c) {
    if (c.state_) return;
    auto st = std::make_unique<ColliderState>();
    st->collider = &c;
    st->impl = this;
    st->id = c.InstanceId();
    st->epoch = c.epoch_;
    st->object = &c.Object();
    st->transform = &c.GetTransform();
    BodyState* owner = FindOwner(c);
    // Room for the contacts of a busy collider, so that steps need not grow it: more for one with
    // no body, which may be the ground or a border that a whole pile of ragdolls lies against.
    st->pairs.reserve(owner ? 16 : 64);
    ColliderState& s = *st;
    c.state_ = std::move(st);
    BuildShape(s);
    AttachCollider(s, owner);
    ++colliderCount_;
}

void PhysicsImpl::RemoveCollider(Collider& c) {
    if (delivering_) {
        // Both sides hear every contact of the step being delivered: the collider stays until
        // the delivery is over (ApplyDeferred).
        if (c.state_) deferred_.push_back(Deferred{&c, nullptr});
        return;
    }
    RemoveColliderNow(c);
}

void PhysicsImpl::RemoveColliderNow(Collider& c) {
    if (!heldExits_.empty() && !holdExits_) DeliverHeldOf(c);
    if (!c.state_) return;
    ColliderState& s = *c.state_;
    PooledVector<Event> exits;
    for (const PairKey& key : PooledVector<PairKey>(s.pairs)) {
        PairTable::Entry* e = pairs_.Find(key);
        if (!e) continue;
        exits.push_back(ExitOf(*e));
        ErasePair(key);
    }
    DetachCollider(s);
    std::unique_ptr<ColliderState> dead = std::move(c.state_);
    ++c.epoch_;
    --colliderCount_;
    dead.reset();
    // The collider still exists (it is being disabled): both sides hear that the contact ended,
    // at once, or with the next delivery when it was switched off during one.
    // Not while the whole world is torn down: the other side may already be half gone.
    if (ending) return;
    if (!holdExits_) {
        DeliverExits(exits);
        return;
    }
    for (const Event& ev : exits) {
        heldExits_.push_back(HeldExit{ev.a, ev.b, ev.bodyA, ev.bodyB, ev.trigger, ev.deliveredA, ev.deliveredB});
    }
}

void PhysicsImpl::RebuildCollider(Collider& c) {
    if (!c.state_) return;
    ColliderState& s = *c.state_;
    DetachCollider(s);
    BuildShape(s);
    AttachCollider(s, FindOwner(c));
    RecheckPairs(s);
}

void PhysicsImpl::ColliderLayerChanged(Collider& c) {
    if (!c.state_) return;
    ColliderState& s = *c.state_;
    if (s.own) {
        ReAdd(s.obj);
        RecheckPairs(s);
    } else if (s.owner) {
        CheckLayers(*s.owner);
    }
}

void PhysicsImpl::CheckLayers(BodyState& b) {
    // A body is one collision object: its solid colliders collide on the body's layer.
    const int layer = b.body->Object().Layer();
    for (ColliderState* s : b.solids) {
        const SceneObject& o = s->collider->Object();
        if (o.Layer() != layer && !s->reportedLayer) {
            Log::Warning("{}: its collider is on layer {} but belongs to the body of '{}' on layer {}; it collides as {}",
                         ObjectPath(o), o.Layer(), ObjectPath(b.body->Object()), layer, layer);
            s->reportedLayer = true;
        }
    }
}

}  // namespace detail
}  // namespace engine
