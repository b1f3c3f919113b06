// Contact events: after each step the touching pairs are compared with the previous step's to
// raise Enter, Stay and Exit, collected into a list before any handler runs.
//
// Only pairs Bullet's narrow phase looked at in the step can change, so the scan costs what the
// awake part of the world costs. A pair whose two sides are asleep is frozen: it stays touching
// and raises nothing until one side wakes, moves or changes.

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/physics_detail.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace engine {

int Collision::ContactCount() const { return accum_ ? accum_->pointCount : 0; }

ContactPoint Collision::GetContact(int index) const {
    ContactPoint c;
    if (!accum_ || index < 0 || index >= accum_->pointCount) return c;
    const auto& p = accum_->points[index];
    c.point = p.point;
    c.normal = flip_ ? -p.normalOnA : p.normalOnA;
    c.separation = p.separation;
    c.thisCollider = flip_ ? accum_->b : accum_->a;
    c.otherCollider = flip_ ? accum_->a : accum_->b;
    return c;
}

SceneObject* Collision::BodyObject() const { return rigidbody ? &rigidbody->Object() : object; }

namespace detail {

namespace {

Vector3 Gl(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

}  // namespace

// ---- Pair table -------------------------------------------------------------------------------

size_t PairTable::Hash(const PairKey& k) const {
    uint64_t h = k.a * 0x9E3779B97F4A7C15ull;
    h ^= k.b + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    return size_t(h);
}

PairTable::Entry* PairTable::Find(const PairKey& key) {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Entry& e = slots_[i];
        if (!e.used) return nullptr;
        if (e.key == key) return &e;
    }
}

PairTable::Entry& PairTable::Insert(const PairKey& key, bool& created) {
    if (size_t(count_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(key) & mask;
    for (;; i = (i + 1) & mask) {
        Entry& e = slots_[i];
        if (!e.used) break;
        if (e.key == key) {
            created = false;
            return e;
        }
    }
    slots_[i] = Entry{};
    slots_[i].key = key;
    slots_[i].used = true;
    ++count_;
    created = true;
    return slots_[i];
}

void PairTable::Erase(const PairKey& key) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(key) & mask;
    for (;; i = (i + 1) & mask) {
        if (!slots_[i].used) return;
        if (slots_[i].key == key) break;
    }
    slots_[i].used = false;
    --count_;
    // Shift the following run back so that lookups never stop at the hole.
    for (size_t j = (i + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
        const size_t home = Hash(slots_[j].key) & mask;
        const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (between) continue;
        slots_[i] = slots_[j];
        slots_[j].used = false;
        i = j;
    }
}

void PairTable::Reserve(size_t pairs) {
    ENGINE_ASSERT(count_ == 0);
    size_t slots = 64;
    while (slots < pairs * 2) slots *= 2;
    if (slots > slots_.size()) slots_.assign(slots, Entry{});
}

void PairTable::Grow() {
    std::vector<Entry> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Entry{});
    count_ = 0;
    for (Entry& e : old) {
        if (!e.used) continue;
        bool created;
        Insert(e.key, created) = e;
    }
}

// ---- Scan ---------------------------------------------------------------------------------------

namespace {

constexpr unsigned kContactCallbacks = Component::kTriggerEnter | Component::kTriggerStay | Component::kTriggerExit |
                                       Component::kCollisionEnter | Component::kCollisionStay |
                                       Component::kCollisionExit;

unsigned CallbackBit(uint8_t type, bool trigger) {
    static constexpr unsigned kTrigger[] = {Component::kTriggerExit, Component::kTriggerEnter, Component::kTriggerStay};
    static constexpr unsigned kSolid[] = {Component::kCollisionExit, Component::kCollisionEnter,
                                          Component::kCollisionStay};
    return trigger ? kTrigger[type] : kSolid[type];
}

// The contact callbacks some component of `o` may handle (all of them when `cache` is out of date).
unsigned MayHandle(const SceneObject& o, const ListenerCache& cache) {
    return cache.version == o.ComponentsVersion() ? cache.handles : ~0u;
}

}  // namespace

bool PhysicsImpl::Heard(ColliderState& a, ColliderState& b) {
    // Objects whose components changed since their last delivery count as listening until the
    // next delivery caches what they handle.
    constexpr unsigned kTriggerCallbacks = Component::kTriggerEnter | Component::kTriggerStay | Component::kTriggerExit;
    constexpr unsigned kSolidCallbacks =
        Component::kCollisionEnter | Component::kCollisionStay | Component::kCollisionExit;
    const unsigned bits = a.trigger || b.trigger ? kTriggerCallbacks : kSolidCallbacks;
    return Listens(a, bits) || Listens(b, bits);
}

bool PhysicsImpl::Listens(ColliderState& s, unsigned bit) {
    if (s.listenStep != step_) {
        s.listenStep = step_;
        s.listen = MayHandle(*s.object, s.listeners);
        if (s.owner && s.owner->object != s.object) s.listen |= MayHandle(*s.owner->object, s.owner->listeners);
    }
    return (s.listen & bit) != 0;
}

const PhysObject* PhysicsImpl::ObjectOfCollider(const ColliderState& s) const {
    if (s.own) return &s.obj;
    return s.owner ? &s.owner->obj : nullptr;
}

Vector3 PhysicsImpl::PreStepVelocity(const BodyState* b) const {
    if (!b) return Vector3(0.0f);
    if (b->kinematic) {
        b->SettleVelocity();
        return Gl(b->rb->getLinearVelocity());
    }
    return b->preStep == step_ ? b->preVelocity : Vector3(0.0f);
}

void PhysicsImpl::BeginScan() {
    accums_.clear();
    points_.clear();
    events_.clear();
    seen_.clear();
    continued_ = 0;
}

int PhysicsImpl::AccumFor(ColliderState& ca, ColliderState& cb) {
    ColliderState* sa = &ca;
    ColliderState* sb = &cb;
    if (sa == sb) return -1;
    if (sb->id < sa->id) std::swap(sa, sb);
    const PairKey key{sa->id, sb->id};
    bool created;
    PairTable::Entry& e = pairs_.Insert(key, created);
    if (created) {
        e.a = sa->collider;
        e.b = sb->collider;
        e.sa = sa;
        e.sb = sb;
        sa->pairs.push_back(key);
        sb->pairs.push_back(key);
    }
    if (e.accumStep == step_) return e.accum;
    const bool trigger = sa->trigger || sb->trigger;
    const int index = int(accums_.size());
    accums_.emplace_back();
    ContactAccum& acc = accums_.back();
    acc.key = key;
    acc.a = e.a;
    acc.b = e.b;
    acc.sa = sa;
    acc.sb = sb;
    acc.epochA = sa->epoch;
    acc.epochB = sb->epoch;
    acc.trigger = trigger;
    acc.enter = created;
    e.accumStep = step_;
    e.accum = index;
    if (!created && e.trigger != trigger) {
        // The collider switched between solid and trigger: the old kind of contact ends.
        events_.push_back(ExitOf(e));
        e.deliveredA = e.deliveredB = false;
        acc.enter = true;
    }
    if (!created && e.lastSeen == step_ - 1) ++continued_;
    e.trigger = trigger;
    e.frozen = false;
    e.lastSeen = step_;
    seen_.push_back(key);
    return index;
}

void PhysicsImpl::AddManifold(const btPersistentManifold& m, bool predictive) {
    // Only the pair is worked out here: a manifold's points span many cache lines and most pairs
    // have nobody listening (see PrepareContacts).
    const PhysObject* o0 = ObjectOf(m.getBody0());
    const PhysObject* o1 = ObjectOf(m.getBody1());
    if (!o0 || !o1) return;
    // All points of a manifold are on one pair of colliders; compound shapes name their child.
    const bool compound0 = o0->kind == PhysObject::kBody && o0->owner->solids.size() > 1;
    const bool compound1 = o1->kind == PhysObject::kBody && o1->owner->solids.size() > 1;
    const btManifoldPoint* p = compound0 || compound1 ? &m.getContactPoint(0) : nullptr;
    ColliderState* c0 = o0->ColliderAt(p ? p->m_index0 : -1);
    ColliderState* c1 = o1->ColliderAt(p ? p->m_index1 : -1);
    if (!c0 || !c1 || !Heard(*c0, *c1)) return;
    const int index = AccumFor(*c0, *c1);
    if (index < 0) return;
    ContactAccum& acc = accums_[size_t(index)];
    if (acc.manifoldCount >= ContactAccum::kMaxManifolds) return;
    acc.manifolds[acc.manifoldCount] = &m;
    acc.predictive[acc.manifoldCount] = predictive;
    acc.aIsBody0[acc.manifoldCount] = acc.a == c0->collider;
    ++acc.manifoldCount;
}

void PhysicsImpl::PrepareContacts() {
    // Who hears what is decided here, once: a component added while this step's contacts are
    // delivered hears from the next step on, as any component added during a contact does.
    for (ContactAccum& acc : accums_) {
        const int n = acc.manifoldCount;
        acc.manifoldCount = 0;  // nothing holds a manifold once handlers may run
        const unsigned bit = CallbackBit(acc.enter ? Event::kEnter : Event::kStay, acc.trigger);
        acc.listenA = Listens(*acc.sa, bit);
        acc.listenB = Listens(*acc.sb, bit);
        if (acc.trigger || n == 0 || (!acc.listenA && !acc.listenB)) continue;
        acc.firstPoint = int(points_.size());
        for (int k = 0; k < n; ++k) {
            const btPersistentManifold& m = *acc.manifolds[k];
            for (int i = 0; i < m.getNumContacts(); ++i) {
                const btManifoldPoint& p = m.getContactPoint(i);
                // Bullet's normal points from body 1 towards body 0.
                const Vector3 nrm = Gl(p.m_normalWorldOnB);
                const Vector3 normalOnA = acc.aIsBody0[k] ? nrm : -nrm;
                acc.impulseOnA += normalOnA * p.getAppliedImpulse();
                if (acc.pointCount < ContactAccum::kMaxPoints) {
                    // A predictive contact's point on A is the body's centre: use the surface it will reach.
                    const Vector3 point = acc.predictive[k] ? Gl(p.m_positionWorldOnB)
                                                            : Gl((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f);
                    points_.push_back(ContactAccum::Point{point, normalOnA, p.getDistance()});
                    ++acc.pointCount;
                }
            }
        }
        acc.relativeVelocityA = PreStepVelocity(acc.sa->owner) - PreStepVelocity(acc.sb->owner);
    }
    for (ContactAccum& acc : accums_) {
        if (acc.pointCount > 0) acc.points = points_.data() + acc.firstPoint;
    }
}

void PhysicsImpl::AddSweptTouches() {
    for (const SweptTouch& t : swept_) {
        if (Heard(*t.a, *t.b)) AccumFor(*t.a, *t.b);
    }
    swept_.clear();
}

void PhysicsImpl::EndScan() {
    // When every pair of the last step touched again, none ended or froze.
    const bool allContinued = continued_ == prevSeen_.size();
    for (size_t i = 0; i < prevSeen_.size() && !allContinued; ++i) {
        const PairKey& key = prevSeen_[i];
        PairTable::Entry* e = pairs_.Find(key);
        if (!e || e->lastSeen == step_ || e->frozen) continue;
        const PhysObject* oa = ObjectOfCollider(*e->sa);
        const PhysObject* ob = ObjectOfCollider(*e->sb);
        // Not looked at because both sides sleep (and nothing about the pair changed): it still touches.
        const bool asleep = oa && ob && oa->inWorld && ob->inWorld && !oa->object->isActive() &&
                            !ob->object->isActive() && e->trigger == (e->sa->trigger || e->sb->trigger) &&
                            FilterAllows(*oa, *ob);
        if (asleep) {
            e->frozen = true;
            continue;
        }
        events_.push_back(ExitOf(*e));
        ErasePair(key);
    }
    // Bodies that woke in this step were not looked at yet: their frozen pairs are decided next step.
    for (BodyState* b : woken_) {
        for (ColliderState* s : b->solids) UnfreezeInto(*s, seen_);
        for (ColliderState* s : b->triggers) UnfreezeInto(*s, seen_);
    }
    std::swap(prevSeen_, seen_);
}

void PhysicsImpl::ErasePair(const PairKey& key) {
    PairTable::Entry* e = pairs_.Find(key);
    if (!e) return;
    auto drop = [&](ColliderState* s) {
        auto& v = s->pairs;
        auto it = std::find(v.begin(), v.end(), key);
        if (it != v.end()) {
            *it = v.back();
            v.pop_back();
        }
    };
    drop(e->sa);
    drop(e->sb);
    pairs_.Erase(key);
}

void PhysicsImpl::RecheckPairs(ColliderState& s) {
    // Something about this collider changed: its pairs are decided afresh at the next step.
    for (const PairKey& key : s.pairs) {
        PairTable::Entry* e = pairs_.Find(key);
        if (!e || e->lastSeen == step_) continue;
        e->frozen = false;
        e->lastSeen = step_;
        prevSeen_.push_back(key);
    }
}

void PhysicsImpl::UnfreezeInto(ColliderState& s, std::vector<PairKey>& into) {
    for (const PairKey& key : s.pairs) {
        PairTable::Entry* e = pairs_.Find(key);
        if (!e || !e->frozen) continue;
        e->frozen = false;
        e->lastSeen = step_;
        into.push_back(key);
    }
}

// ---- Delivery -----------------------------------------------------------------------------------

namespace {

bool IsPhysicsComponent(const Component& c) {
    static const TypeDesc* body = TypeRegistry::Instance().Of<RigidBody>();
    static const TypeDesc* collider = TypeRegistry::Instance().Of<Collider>();
    static const TypeDesc* joint = TypeRegistry::Instance().Of<CharacterJoint>();
    const TypeDesc* t = c.Type();
    return t && (t == body || t == joint || (collider && t->IsA(*collider)));
}

void CallObject(SceneObject& o, ListenerCache* cache, Collider& other, uint8_t type, bool trigger,
                const Collision* collision) {
    const auto& comps = o.Components();
    const unsigned bit = CallbackBit(type, trigger);
    // Most objects carry nothing that listens (bones, crates): know it without touching them.
    if (cache && !(MayHandle(o, *cache) & bit)) return;
    // The cache is written before any handler runs: a handler may take the collider or its body
    // out of physics, and the cache goes with it. A handler that adds components changes the
    // version, so the next delivery looks again.
    if (cache) {
        unsigned handles = 0;
        // Bodies, colliders and joints never handle contacts.
        for (const auto& c : comps) {
            if (!IsPhysicsComponent(*c)) handles |= c->HandledCallbacks() & kContactCallbacks;
        }
        cache->version = o.ComponentsVersion();
        cache->handles = handles;
    }
    // Index loop: a handler may add components.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if ((c->HandledCallbacks() & bit) && c->IsActiveAndEnabled()) {
            if (trigger) {
                switch (type) {
                    case 0: c->OnTriggerExit(other); break;
                    case 1: c->OnTriggerEnter(other); break;
                    default: c->OnTriggerStay(other); break;
                }
            } else {
                switch (type) {
                    case 0: c->OnCollisionExit(*collision); break;
                    case 1: c->OnCollisionEnter(*collision); break;
                    default: c->OnCollisionStay(*collision); break;
                }
            }
        }
    }
}

Collision SideOf(const ContactAccum* acc, Collider& other, bool flip) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.AttachedRigidbody();
    c.object = &other.Object();
    if (acc) {
        c.impulse = flip ? -acc->impulseOnA : acc->impulseOnA;
        c.relativeVelocity = flip ? -acc->relativeVelocityA : acc->relativeVelocityA;
        c.accum_ = acc;
        c.flip_ = flip;
    }
    return c;
}

}  // namespace

void PhysicsImpl::CallSide(Collider& self, ListenerCache* selfCache, SceneObject* body, ListenerCache* bodyCache,
                           Collider& other, uint8_t type, bool trigger, const Collision* collision) {
    // The collider's object, then its body's object when that is another one.
    SceneObject& o = self.Object();
    const uint32_t epoch = self.epoch_;
    const ColliderState* state = self.state_.get();
    CallObject(o, selfCache, other, type, trigger, collision);
    if (!body || body == &o) return;
    // The collider's handlers may have taken it out of physics, which ended the contact (its Exit
    // has been raised): the body's object hears no beginning after its end. They may also have
    // taken the body away, and with it the body's cache.
    if (type != Event::kExit && self.epoch_ != epoch) return;
    ListenerCache* cache = nullptr;
    if (bodyCache && self.state_.get() == state && state && state->owner && state->owner->object == body) {
        cache = &state->owner->listeners;
    }
    CallObject(*body, cache, other, type, trigger, collision);
}

PhysicsImpl::Event PhysicsImpl::ExitOf(const PairTable::Entry& e) const {
    Event ev{e.key, Event::kExit, e.trigger, e.deliveredA, e.deliveredB, e.a, e.b, -1};
    if (e.sa->owner) ev.bodyA = &e.sa->owner->body->Object();
    if (e.sb->owner) ev.bodyB = &e.sb->owner->body->Object();
    return ev;
}

void PhysicsImpl::DeliverExits(std::span<const Event> exits) {
    for (const Event& ev : exits) {
        if (ev.deliveredA) {
            const Collision c = SideOf(nullptr, *ev.b, false);
            CallSide(*ev.a, nullptr, ev.bodyA, nullptr, *ev.b, Event::kExit, ev.trigger, &c);
        }
        if (ev.deliveredB) {
            const Collision c = SideOf(nullptr, *ev.a, true);
            CallSide(*ev.b, nullptr, ev.bodyB, nullptr, *ev.a, Event::kExit, ev.trigger, &c);
        }
    }
}

void PhysicsImpl::DeliverEvents() {
    // The step's contacts are a snapshot taken before any handler runs, and every one of them
    // reaches both sides whatever the handlers do: they may destroy, disable, re-layer or move
    // anything, but what they switch off stays in physics until the delivery is over
    // (ApplyDeferred), and destruction waits for the end of the frame. Nothing here holds Bullet
    // pointers. Ends first (those held from the last delivery, then this step's: a kind switch
    // ends the old contact before the new one begins), then beginnings and stays in the order
    // the step found them, which is the same in every run.
    delivering_ = true;
    if (!heldExits_.empty()) {
        heldScratch_.swap(heldExits_);
        for (const HeldExit& h : heldScratch_) DeliverHeld(h);
        heldScratch_.clear();
    }
    DeliverExits(events_);
    for (size_t i = 0; i < accums_.size(); ++i) {
        const ContactAccum& acc = accums_[i];
        const uint8_t type = acc.enter ? Event::kEnter : Event::kStay;
        if (!acc.enter && !acc.listenA && !acc.listenB) continue;  // nobody hears it: nothing to do
        // Only a collider that left physics before the delivery began (never during it) fails this.
        if (acc.a->epoch_ != acc.epochA || acc.b->epoch_ != acc.epochB) continue;
        if (acc.enter) {
            // Both sides hear the Enter now, so both are owed an Exit.
            PairTable::Entry* e = pairs_.Find(acc.key);
            if (!e) continue;
            e->deliveredA = e->deliveredB = true;
        }
        // A side nobody listens to costs this one look (bones, crates).
        if (acc.listenA) {
            BodyState* ba = acc.sa->owner;
            const Collision ca = SideOf(&acc, *acc.b, false);
            CallSide(*acc.a, &acc.sa->listeners, ba ? ba->object : nullptr, ba ? &ba->listeners : nullptr, *acc.b,
                     type, acc.trigger, &ca);
        }
        if (acc.listenB) {
            BodyState* bb = acc.sb->owner;
            const Collision cb = SideOf(&acc, *acc.a, true);
            CallSide(*acc.b, &acc.sb->listeners, bb ? bb->object : nullptr, bb ? &bb->listeners : nullptr, *acc.a,
                     type, acc.trigger, &cb);
        }
    }
    delivering_ = false;
    if (!deferred_.empty()) ApplyDeferred();
}

void PhysicsImpl::ApplyDeferred() {
    // In the order they were switched off; what was switched on again since stays. The ends of
    // their contacts are held for the next delivery.
    holdExits_ = true;
    for (size_t i = 0; i < deferred_.size(); ++i) {
        const Deferred d = deferred_[i];
        if (d.collider && !d.collider->IsActiveAndEnabled()) RemoveColliderNow(*d.collider);
        if (d.body && !d.body->IsActiveAndEnabled()) RemoveBodyNow(*d.body);
    }
    holdExits_ = false;
    deferred_.clear();
}

void PhysicsImpl::DeliverHeld(const HeldExit& h) {
    // A side destroyed since hears nothing, and nobody hears of it: there is no collider left to name.
    Collider* a = h.a.Get();
    Collider* b = h.b.Get();
    if (!a || !b) return;
    if (h.deliveredA) {
        const Collision c = SideOf(nullptr, *b, false);
        CallSide(*a, nullptr, h.bodyA.Get(), nullptr, *b, Event::kExit, h.trigger, &c);
    }
    if (h.deliveredB) {
        const Collision c = SideOf(nullptr, *a, true);
        CallSide(*b, nullptr, h.bodyB.Get(), nullptr, *a, Event::kExit, h.trigger, &c);
    }
}

void PhysicsImpl::DeliverHeldOf(const Collider& c) {
    // Its object is being destroyed or switched off again before the next delivery: the ends it
    // owes are heard now, while both sides still exist.
    for (size_t i = 0; i < heldExits_.size();) {
        if (heldExits_[i].a.Get() != &c && heldExits_[i].b.Get() != &c) {
            ++i;
            continue;
        }
        const HeldExit h = heldExits_[i];
        heldExits_.erase(heldExits_.begin() + long(i));
        if (!ending) DeliverHeld(h);
    }
}

}  // namespace detail
}  // namespace engine
