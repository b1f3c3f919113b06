// Queries: ray casts, sphere overlaps and the state hash.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/physics_detail.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine::detail {

namespace {

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 Gl(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

// Rays can start far inside the world; Bullet wants a finite end.
constexpr float kMaxRayLength = 1.0e6f;

// Keeps the nearest accepted hit of one ray. Bullet asks needsCollision about each object whose
// bounds the ray meets, then passes the hits on its shapes to addSingleResult.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(PhysicsImpl& impl, uint32_t mask, bool triggers, const Vector3& origin)
        : impl_(impl), mask_(mask), triggers_(triggers), origin_(origin) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Only the proxy's own group is tested against the caller's mask; the group and mask
        // fields of the base class play no part here.
        if (!(uint32_t(proxy->m_collisionFilterGroup) & mask_)) return false;
        const PhysObject* o = impl_.ObjectOf(proxy);
        if (!o) return false;
        if (o->kind == PhysObject::kTrigger && !triggers_) return false;
        return o->kind != PhysObject::kBody || !o->owner->solids.empty();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const PhysObject* o = impl_.ObjectOf(r.m_collisionObject);
        // For a compound shape Bullet passes the child's index in m_triangleIndex; without shape
        // info -1 stands for an object with a single shape.
        ColliderState* s = o ? o->ColliderAt(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1) : nullptr;
        if (!s) return m_closestHitFraction;
        // A collider around the ray's origin does not count as hit.
        Vector3 centre;
        glm::mat3 axes;
        impl_.ShapeFrame(*s, centre, axes);
        // A point inside a shape is its own closest point, hence the exact comparison. Returning
        // the old fraction leaves the ray's reach as it was, so colliders farther along can still
        // be hit.
        if (ClosestPointOnShape(s->shape, centre, axes, origin_) == origin_) return m_closestHitFraction;
        // Lowering the fraction shortens the ray for the rest of the test: after a hit at 0.3, one
        // at 0.6 is no longer reported. So the last accepted hit is the nearest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = s;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};

private:
    PhysicsImpl& impl_;
    uint32_t mask_;
    bool triggers_;
    Vector3 origin_;
};

}  // namespace

// The direction may have any length but zero, as maxDistance is measured in world units and not in
// multiples of it. When the result is false, hit is left untouched.
bool PhysicsImpl::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                          LayerMask mask, bool hitTriggers) {
    // An infinite maxDistance passes this check and is cut to kMaxRayLength below; only NaN is
    // refused.
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Error("Physics: Raycast from ({}, {}, {}) along ({}, {}, {}) is not finite; nothing is hit", origin.x,
                   origin.y, origin.z, direction.x, direction.y, direction.z);
        return false;
    }
    const float length = glm::length(direction);
    if (length <= 0 || maxDistance <= 0) return false;
    const float distance = std::min(maxDistance, kMaxRayLength);
    const Vector3 dir = direction / length;
    Flush();
    const btVector3 from = Bt(origin);
    const btVector3 to = Bt(origin + dir * distance);
    RayCallback cb(*this, mask.value, hitTriggers, origin);
    btWorld_->rayTest(from, to, cb);
    if (!cb.best) return false;
    // The fraction runs from 0 at the origin to 1 at the end of the ray: 0.2 on a ray of 50 units
    // is a hit at distance 10.
    hit.point = Gl(from.lerp(to, cb.m_closestHitFraction));
    hit.normal = Normalized(Gl(cb.normal));
    hit.distance = cb.m_closestHitFraction * distance;
    hit.collider = cb.best->collider;
    hit.rigidbody = cb.best->collider->AttachedRigidbody();
    return true;
}

namespace {

// The shape Bullet simulates, in our terms (for distances computed without our records).
bool ShapeOfBullet(const btCollisionShape& shape, ColliderShape& out) {
    // Shapes other than these three return false; DistanceSq then gives infinity, which
    // OverlapSphere drops for any finite squared radius.
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            out.kind = ColliderShape::Box;
            // Bullet stores a box's half extents with the collision margin taken off, so the
            // margin has to be added back to get the full size.
            out.halfExtents = Gl(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
            return true;
        case SPHERE_SHAPE_PROXYTYPE:
            out.kind = ColliderShape::Sphere;
            out.radius = static_cast<const btSphereShape&>(shape).getRadius();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            out.kind = ColliderShape::Capsule;
            out.radius = c.getRadius();
            // Bullet's half height covers the straight part only, without the round caps.
            out.halfHeight = c.getHalfHeight();
            out.axis = c.getUpAxis();
            return true;
        }
        default: return false;
    }
}

float DistanceSq(const btCollisionShape& shape, const btTransform& t, const Vector3& point) {
    ColliderShape s;
    if (!ShapeOfBullet(shape, s)) return std::numeric_limits<float>::infinity();
    const btMatrix3x3& m = t.getBasis();
    glm::mat3 axes;
    // Bullet's matrix is indexed by row and glm's by column, so column c is gathered from element
    // c of each row. It is the shape's local axis c in world space.
    for (int c = 0; c < 3; ++c) axes[c] = Vector3(m[0][c], m[1][c], m[2][c]);
    return SqrMagnitude(ClosestPointOnShape(s, Gl(t.getOrigin()), axes, point) - point);
}

}  // namespace

// Writes the nearest colliders into results, closest first, and returns how many, at most
// results.size(). The working lists are members reused from call to call, so two calls must not
// overlap.
int PhysicsImpl::OverlapSphere(const Vector3& centre, float radius, std::span<Collider*> results, LayerMask mask,
                               bool hitTriggers) {
    if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0) {
        Log::Error("Physics: OverlapSphere at ({}, {}, {}) with radius {} is not valid; nothing is found", centre.x,
                   centre.y, centre.z, radius);
        return 0;
    }
    Flush();
    overlapScratch_.clear();
    // Distances come straight from Bullet's objects (pose and shape), so that the many colliders
    // in reach cost a few cache lines each; our records are looked up for the nearest only. The
    // broad phase's trees are walked with the sphere itself, so that whole branches in the
    // corners of its box are never opened.
    const uint32_t bits = mask.value;
    const float radius2 = radius * radius;
    // With no room for results the heap would count as full while empty, and the loop below would
    // read its front.
    if (results.empty()) return 0;
    // 1. Candidates with the squared distance to their bounds, which no collider can be nearer
    //    than, from a walk of the broad phase's trees that opens no branch out of reach.
    candidates_.clear();
    const auto& broadphase = static_cast<const btDbvtBroadphase&>(*broadphase_);
    // Bullet's broad phase keeps two trees, one for moving and one for resting objects; either may
    // be empty and have no root.
    for (const btDbvt& tree : broadphase.m_sets) {
        if (!tree.m_root) continue;
        treeStack_.clear();
        treeStack_.push_back(tree.m_root);
        while (!treeStack_.empty()) {
            const btDbvtNode* node = treeStack_.back();
            treeStack_.pop_back();
            const Vector3 lo = Gl(node->volume.Mins()), hi = Gl(node->volume.Maxs());
            // Clamping the centre to the box gives the box's nearest point, or the centre itself
            // when inside. On one axis, centre 5 and box 0 to 3 give 2, squared 4; a radius of 1.5
            // (2.25) skips the branch.
            if (SqrMagnitude(glm::clamp(centre, lo, hi) - centre) > radius2) continue;
            if (node->isinternal()) {
                treeStack_.push_back(node->childs[1]);
                treeStack_.push_back(node->childs[0]);
                continue;
            }
            const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            if (!(uint32_t(proxy->m_collisionFilterGroup) & bits)) continue;
            // A leaf's volume in the tree can be larger than the object's bounds, as Bullet pads
            // it for movement, so the proxy's own bounds are tested again.
            const float bound = SqrMagnitude(glm::clamp(centre, Gl(proxy->m_aabbMin), Gl(proxy->m_aabbMax)) - centre);
            if (bound <= radius2) candidates_.emplace_back(bound, proxy);
        }
    }
    // 2. Exact distances, nearest bounds first, keeping the best `results.size()` in a heap (worst
    //    on top): once a candidate's bounds are farther than the worst kept, none after it can do better.
    std::sort(candidates_.begin(), candidates_.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    // True when x ranks ahead of y. The standard heap keeps its greatest element in front, so that
    // is the worst hit kept. Slot and child break ties, so equal distances do not depend on the
    // order of the candidates.
    const auto worse = [](const OverlapHit& x, const OverlapHit& y) {
        return x.d2 < y.d2 || (x.d2 == y.d2 && (x.slot < y.slot || (x.slot == y.slot && x.child < y.child)));
    };
    const size_t keep = results.size();
    // When the heap is full, a new hit gets in only by beating the worst. With two places holding
    // 1 and 4, an offer of 3 moves the 4 to the back, where it is overwritten; an offer of 5 is
    // dropped.
    auto offer = [&](float d2, int slot, int child) {
        if (d2 > radius2) return;
        const OverlapHit hit{d2, slot, child, nullptr};
        if (overlapScratch_.size() < keep) {
            overlapScratch_.push_back(hit);
            std::push_heap(overlapScratch_.begin(), overlapScratch_.end(), worse);
        } else if (worse(hit, overlapScratch_.front())) {
            std::pop_heap(overlapScratch_.begin(), overlapScratch_.end(), worse);
            overlapScratch_.back() = hit;
            std::push_heap(overlapScratch_.begin(), overlapScratch_.end(), worse);
        }
    };
    for (const auto& [bound, proxy] : candidates_) {
        // A little slack: the bounds and the exact distance are rounded differently.
        if (overlapScratch_.size() == keep && bound > overlapScratch_.front().d2 * 1.0001f + 1e-9f) break;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The flag on Bullet's object tells triggers apart here without a look at our own record.
        if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) continue;
        const btCollisionShape& shape = *o->getCollisionShape();
        const btTransform& t = o->getWorldTransform();
        if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            // Each child is offered on its own, so one compound object can take up several
            // results.
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                offer(DistanceSq(*compound.getChildShape(i), t * compound.getChildTransform(i), centre), o->getUserIndex(), i);
            }
        } else {
            offer(DistanceSq(shape, t, centre), o->getUserIndex(), -1);
        }
    }
    // 3. Nearest first; ties in creation order.
    const size_t n = overlapScratch_.size();
    // The user index carried in each hit is a place in slots_. It is resolved only for the hits
    // that were kept, and before the sort, which needs the colliders' ids.
    for (size_t i = 0; i < n; ++i) {
        OverlapHit& h = overlapScratch_[i];
        const PhysObject* o = h.slot >= 0 && h.slot < int(slots_.size()) ? slots_[size_t(h.slot)] : nullptr;
        h.collider = o ? o->ColliderAt(h.child) : nullptr;
    }
    std::sort(overlapScratch_.begin(), overlapScratch_.begin() + long(n), [](const OverlapHit& x, const OverlapHit& y) {
        // A hit without a collider gets the highest id and so goes last among equals; the copy
        // below skips it, and the count returned can then be lower than the number kept.
        const uint64_t ix = x.collider ? x.collider->id : ~0ull, iy = y.collider ? y.collider->id : ~0ull;
        return x.d2 < y.d2 || (x.d2 == y.d2 && ix < iy);
    });
    size_t written = 0;
    for (size_t i = 0; i < n; ++i) {
        if (overlapScratch_[i].collider) results[written++] = overlapScratch_[i].collider->collider;
    }
    return int(written);
}

// Sorting by id makes the hash independent of the order of bodies_. Each body's hash is fed into
// the next, so without the sort the same state could give different results.
uint64_t PhysicsImpl::StateHash() const {
    std::vector<const BodyState*> sorted(bodies_.begin(), bodies_.end());
    std::sort(sorted.begin(), sorted.end(), [](const BodyState* x, const BodyState* y) { return x->id < y->id; });
    uint64_t h = PhysicsWorld::kHashSeed;
    for (const BodyState* b : sorted) {
        // Called before the velocities are read, here and in NonFiniteBodies.
        b->SettleVelocity();
        const btTransform& w = b->rb->getWorldTransform();
        const btMatrix3x3& m = w.getBasis();
        const btVector3& v = b->rb->getLinearVelocity();
        const btVector3& a = b->rb->getAngularVelocity();
        // Origin, rotation by rows, linear and angular velocity: 3 + 9 + 3 + 3 = 18 values. Their
        // order is part of the hash, so changing it changes every result that includes a body.
        const float values[18] = {w.getOrigin().x(), w.getOrigin().y(), w.getOrigin().z(),
                                  m[0].x(), m[0].y(), m[0].z(), m[1].x(), m[1].y(), m[1].z(),
                                  m[2].x(), m[2].y(), m[2].z(), v.x(), v.y(), v.z(), a.x(), a.y(), a.z()};
        h = PhysicsWorld::HashBodyState(h, values, 18);
    }
    return h;
}

int PhysicsImpl::NonFiniteBodies() const {
    int broken = 0;
    for (const BodyState* b : bodies_) {
        b->SettleVelocity();
        const btTransform& w = b->rb->getWorldTransform();
        // One test covers all 18 numbers, since NaN and infinity survive addition, and opposite
        // infinities add up to NaN. Finite values large enough to overflow the sum are counted as
        // well.
        const btVector3 sum = w.getOrigin() + w.getBasis()[0] + w.getBasis()[1] + w.getBasis()[2] +
                              b->rb->getLinearVelocity() + b->rb->getAngularVelocity();
        broken += !std::isfinite(sum.x() + sum.y() + sum.z());
    }
    return broken;
}

}  // namespace engine::detail
