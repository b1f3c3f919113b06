// Contact events: after each step the touching pairs are compared with the previous step's to
// raise Enter, Stay and Exit, collected into a list before any handler runs.
//
// Only pairs Bullet's narrow phase looked at in the step can change, so the scan costs what the
// awake part of the world costs. A pair whose two sides are asleep is frozen: it stays touching
// and raises nothing until one side wakes, moves or changes.

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_detail.h"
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

const PhysObject* PhysicsImpl::ObjectOfCollider(const ColliderState& s) const {
    if (s.own) return &s.obj;
    return s.owner ? &s.owner->obj : nullptr;
}

Vector3 PhysicsImpl::PreStepVelocity(const BodyState* b) const {
    if (!b) return Vector3(0.0f);
    if (b->kinematic) return Gl(b->rb->getLinearVelocity());
    return b->preStep == step_ ? b->preVelocity : Vector3(0.0f);
}

void PhysicsImpl::BeginScan() {
    accums_.clear();
    events_.clear();
    seen_.clear();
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
    acc.trigger = trigger;
    e.accumStep = step_;
    e.accum = index;
    Event::Type type = Event::kStay;
    if (created) {
        type = Event::kEnter;
    } else if (e.trigger != trigger) {
        // The collider switched between solid and trigger: the old kind of contact ends.
        events_.push_back(Event{key, Event::kExit, e.trigger, e.deliveredA, e.deliveredB, e.a, e.b, -1});
        e.deliveredA = e.deliveredB = false;
        type = Event::kEnter;
    }
    e.trigger = trigger;
    e.frozen = false;
    e.lastSeen = step_;
    seen_.push_back(key);
    events_.push_back(Event{key, type, trigger, false, false, e.a, e.b, index});
    if (!trigger) acc.relativeVelocityA = PreStepVelocity(sa->owner) - PreStepVelocity(sb->owner);
    return index;
}

void PhysicsImpl::AddManifold(const btPersistentManifold& m, bool predictive) {
    const PhysObject* o0 = ObjectOf(m.getBody0());
    const PhysObject* o1 = ObjectOf(m.getBody1());
    if (!o0 || !o1) return;
    ColliderState* last0 = nullptr;
    ColliderState* last1 = nullptr;
    int index = -1;
    for (int i = 0; i < m.getNumContacts(); ++i) {
        const btManifoldPoint& p = m.getContactPoint(i);
        ColliderState* c0 = o0->ColliderAt(p.m_index0);
        ColliderState* c1 = o1->ColliderAt(p.m_index1);
        if (!c0 || !c1) continue;
        if (c0 != last0 || c1 != last1) {
            index = AccumFor(*c0, *c1);
            last0 = c0;
            last1 = c1;
        }
        if (index < 0) continue;
        ContactAccum& acc = accums_[size_t(index)];
        // Bullet's normal points from body 1 towards body 0.
        const Vector3 n = Gl(p.m_normalWorldOnB);
        const Vector3 normalOnA = acc.a == c0->collider ? n : -n;
        if (!acc.trigger) acc.impulseOnA += normalOnA * p.getAppliedImpulse();
        if (acc.pointCount < ContactAccum::kMaxPoints) {
            // A predictive contact's point on A is the body's centre: use the surface it will reach.
            const Vector3 point = predictive ? Gl(p.m_positionWorldOnB)
                                             : Gl((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f);
            acc.points[acc.pointCount++] = ContactAccum::Point{point, normalOnA, p.getDistance()};
        }
    }
}

void PhysicsImpl::AddSweptTouches() {
    for (const SweptTouch& t : swept_) AccumFor(*t.a, *t.b);
    swept_.clear();
}

void PhysicsImpl::EndScan() {
    for (const PairKey& key : prevSeen_) {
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
        events_.push_back(Event{key, Event::kExit, e->trigger, e->deliveredA, e->deliveredB, e->a, e->b, -1});
        ErasePair(key);
    }
    // Bodies that woke in this step were not looked at yet: their frozen pairs are decided next step.
    for (BodyState* b : woken_) {
        for (ColliderState* s : b->solids) UnfreezeInto(*s, seen_);
        for (ColliderState* s : b->triggers) UnfreezeInto(*s, seen_);
    }
    std::swap(prevSeen_, seen_);
    std::sort(events_.begin(), events_.end(), [](const Event& x, const Event& y) {
        if (!(x.key == y.key)) return x.key < y.key;
        return x.type < y.type;
    });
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

void CallObject(SceneObject& o, Collider& other, uint8_t type, bool trigger, const Collision* collision) {
    // Index loop: a handler may add components.
    for (size_t i = 0; i < o.Components().size(); ++i) {
        Component* c = o.Components()[i].get();
        if (!c->IsActiveAndEnabled()) continue;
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

void PhysicsImpl::CallSide(Collider& self, Collider& other, uint8_t type, bool trigger, const Collision* collision) {
    SceneObject& o = self.Object();
    CallObject(o, other, type, trigger, collision);
    RigidBody* rb = self.AttachedRigidbody();
    if (rb && &rb->Object() != &o) CallObject(rb->Object(), other, type, trigger, collision);
}

void PhysicsImpl::DeliverExits(std::vector<Event>& exits) {
    std::sort(exits.begin(), exits.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
    for (const Event& ev : exits) {
        if (ev.deliveredA) {
            const Collision c = SideOf(nullptr, *ev.b, false);
            CallSide(*ev.a, *ev.b, Event::kExit, ev.trigger, &c);
        }
        if (ev.deliveredB) {
            const Collision c = SideOf(nullptr, *ev.a, true);
            CallSide(*ev.b, *ev.a, Event::kExit, ev.trigger, &c);
        }
    }
}

void PhysicsImpl::DeliverEvents() {
    // Handlers may destroy, disable, re-layer or move anything: every event is checked against
    // the pair table right before it is delivered, and nothing here holds Bullet pointers.
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event ev = events_[i];
        if (ev.type == Event::kExit) {
            if (ev.deliveredA) {
                const Collision c = SideOf(nullptr, *ev.b, false);
                CallSide(*ev.a, *ev.b, Event::kExit, ev.trigger, &c);
            }
            if (ev.deliveredB) {
                const Collision c = SideOf(nullptr, *ev.a, true);
                CallSide(*ev.b, *ev.a, Event::kExit, ev.trigger, &c);
            }
            continue;
        }
        const ContactAccum* acc = &accums_[size_t(ev.accum)];
        PairTable::Entry* e = pairs_.Find(ev.key);
        if (!e || e->accumStep != step_) continue;
        if (ev.type == Event::kEnter) e->deliveredA = true;
        const Collision ca = SideOf(acc, *ev.b, false);
        CallSide(*ev.a, *ev.b, ev.type, ev.trigger, &ca);
        e = pairs_.Find(ev.key);
        if (!e || e->accumStep != step_) continue;
        if (ev.type == Event::kEnter) e->deliveredB = true;
        const Collision cb = SideOf(acc, *ev.a, true);
        CallSide(*ev.b, *ev.a, ev.type, ev.trigger, &cb);
    }
}

}  // namespace detail
}  // namespace engine
