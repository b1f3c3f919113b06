// Rigid bodies: their Bullet bodies and compound shapes, poses, kinds, sleep and teleports.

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

// ---- Bodies ------------------------------------------------------------------------------------

BodyState* PhysicsImpl::RegisteredBody(const SceneObject& o) const {
    // A RigidBody without a state has not been added to physics, so it is passed over like any
    // other component.
    for (const auto& comp : o.Components()) {
        auto* rb = dynamic_cast<RigidBody*>(comp.get());
        if (rb && rb->state_) return rb->state_.get();
    }
    return nullptr;
}

// Bullet places a body at its centre of mass, while the object has its own pivot. The offset is
// kept in the object's frame, so it is turned by rot before it is added: with offsetPos (0, 1, 0),
// an object at (5, 0, 0) turned 90 degrees about z has its centre at (4, 0, 0).
btTransform PhysicsImpl::ComOf(const BodyState& b, const Vector3& pos, const Quaternion& rot) const {
    return Bt(pos + rot * b.offsetPos, rot * b.offsetRot);
}

void PhysicsImpl::PivotOf(const BodyState& b, const btTransform& com, Vector3& pos, Quaternion& rot) const {
    PivotFrom(b, Gl(com.getOrigin()), Gl(com.getRotation()), pos, rot);
}

// The inverse of ComOf. The rotation has to be undone first, because offsetPos is in the object's
// frame and needs the object's rotation, not the body's. For the example at ComOf, centre (4, 0,
// 0) minus the turned offset (-1, 0, 0) gives back (5, 0, 0).
void PhysicsImpl::PivotFrom(const BodyState& b, const Vector3& comOrigin, const Quaternion& comRotation, Vector3& pos,
                            Quaternion& rot) {
    rot = comRotation;
    pos = comOrigin;
    // Most bodies have one collider centred on their object: nothing to undo.
    if (b.offsetRot != QuatIdentity()) rot = rot * glm::inverse(b.offsetRot);
    if (b.offsetPos != Vector3(0.0f)) pos -= rot * b.offsetPos;
}

void PhysicsImpl::BodyPose(const BodyState& b, Vector3& pos, Quaternion& rot) const {
    PivotOf(b, b.rb->getWorldTransform(), pos, rot);
}

namespace {
// The world frame Bullet holds for a collider's shape: its own object, or its body's with the
// child offset of a compound. False when the collider is not in Bullet (its transform then holds).
bool BulletFrame(const ColliderState& s, btTransform& t) {
    if (s.own) {
        t = s.own->getWorldTransform();
        return true;
    }
    if (s.owner && s.owner->rb) {
        t = s.owner->rb->getWorldTransform();
        // Only a compound needs the child offset. With a single collider the body has no ownShape
        // and its frame is already the shape's, since RebuildBody centred it there.
        if (s.owner->ownShape && s.childIndex >= 0) t = t * Bt(s.childPos, s.childRot);
        return true;
    }
    return false;
}
}  // namespace

void PhysicsImpl::ShapePose(const ColliderState& s, Vector3& centre, Quaternion& rot) const {
    btTransform t;
    if (!BulletFrame(s, t)) {
        const Transform& tr = s.collider->GetTransform();
        centre = tr.TransformPoint(s.collider->Center());
        rot = tr.Rotation();
        return;
    }
    centre = Gl(t.getOrigin());
    rot = Gl(t.getRotation());
}

// Same sources as ShapePose, but the axes are taken straight from Bullet's matrix, without a trip
// through a quaternion.
void PhysicsImpl::ShapeFrame(const ColliderState& s, Vector3& centre, glm::mat3& axes) const {
    btTransform t;
    if (!BulletFrame(s, t)) {
        const Transform& tr = s.collider->GetTransform();
        centre = tr.TransformPoint(s.collider->Center());
        axes = glm::mat3_cast(tr.Rotation());
        return;
    }
    centre = Gl(t.getOrigin());
    const btMatrix3x3& m = t.getBasis();
    // Bullet indexes its matrix by row and glm by column, hence the swapped indices: axes[c]
    // gathers element c of each row.
    for (int c = 0; c < 3; ++c) axes[c] = Vector3(m[0][c], m[1][c], m[2][c]);
}

// Tries the solid colliders and keeps the nearest result by squared distance; triggers do not
// count. With no solids it returns false and leaves `closest` as it was.
bool PhysicsImpl::ClosestPointOnBody(const BodyState& b, const Vector3& point, Vector3& closest) const {
    bool found = false;
    float best = 0;
    for (const ColliderState* s : b.solids) {
        Vector3 c;
        glm::mat3 axes;
        ShapeFrame(*s, c, axes);
        const Vector3 p = ClosestPointOnShape(s->shape, c, axes, point);
        const float d = SqrMagnitude(p - point);
        if (!found || d < best) {
            found = true;
            best = d;
            closest = p;
        }
    }
    return found;
}

// Copies the RigidBody's settings onto the Bullet body. The collision shape, `kinematic`,
// `ragdoll` and `ccdRadius` must be up to date before the call, as mass, inertia, friction and
// sweeping are derived from them. It sets no pose and no velocity.
void PhysicsImpl::ApplyBodyTuning(BodyState& b) {
    RigidBody& body = *b.body;
    btRigidBody& rb = *b.rb;
    int flags = rb.getCollisionFlags();
    if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    rb.setCollisionFlags(flags);
    if (b.kinematic) {
        // Bullet treats zero mass as infinite: contacts and forces cannot push a kinematic body.
        rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        const float mass = body.mass_;
        if (b.solids.empty()) {
            // That is 2/5 of mass times radius squared: a mass of 10 gives 4 about each axis.
            // Bullet reads a zero inertia as one that cannot be turned.
            inertia = btVector3(1, 1, 1) * (0.4f * mass);  // a unit sphere's, so that it can still turn
        } else {
            rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        }
        rb.setMassProps(mass, inertia);
    }
    // setMassProps changes the local inertia; the world-space tensor the solver uses has to be
    // refreshed from it.
    rb.updateInertiaTensor();
    rb.setDamping(DragToDamping(body.drag_), DragToDamping(body.angularDrag_));
    // Limbs do not roll like logs: without this a bone lying on the ground rolls back and forth
    // against its joint limits and the ragdoll never comes to rest.
    rb.setRollingFriction(b.ragdoll != 0 ? PhysicsWorld::kRagdollRollingFriction : 0.0f);
    // A factor of 0 cancels motion along, or turning about, that world axis; 1 leaves it free.
    rb.setLinearFactor(btVector3(body.freezePosX_ ? 0 : 1, body.freezePosY_ ? 0 : 1, body.freezePosZ_ ? 0 : 1));
    rb.setAngularFactor(btVector3(body.freezeRotX_ ? 0 : 1, body.freezeRotY_ ? 0 : 1, body.freezeRotZ_ ? 0 : 1));
    if (body.useGravity_ && !b.kinematic) {
        // Without the flag Bullet gives a dynamic body the world's gravity whenever it is added,
        // which would undo a useGravity_ of false. setGravity turns the acceleration into a force
        // using the current mass, so it has to come after setMassProps.
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(Bt(gravity));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    // ccdRadius is above zero only for a body with a single collider, so compound and empty bodies
    // get no Bullet sweep even when continuous_ is set.
    if (body.continuous_ && !b.kinematic && b.ccdRadius > 0) {
        // Bullet sweeps a sphere inside the shape when a step moves the body more than half of it.
        rb.setCcdMotionThreshold(b.ccdRadius * 0.5f);
        // For an inner radius of 0.5, a step that moves the body more than 0.25 is swept with a
        // sphere of 0.45, which still fits inside the shape.
        rb.setCcdSweptSphereRadius(b.ccdRadius * 0.9f);
    } else {
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
}

// Derives the body's shape and centre of mass from its current `solids`, then creates the Bullet
// body or updates the existing one in place. The collider lists must be right before the call.
// Velocities survive for a dynamic body, but joints are dropped because their frames refer to the
// old centre of mass.
void PhysicsImpl::RebuildBody(BodyState& b) {
    b.SettleVelocity();  // its velocities and pose are read and replaced below
    RigidBody& body = *b.body;
    Transform& t = body.GetTransform();
    Vector3 objPos = t.Position();
    Quaternion objRot = t.Rotation();
    // A pose Bullet could not digest is replaced by the one physics already holds, or by the
    // origin when there is no body yet.
    if (!InPhysicsRange(objPos) || !IsFinite(objRot)) {
        ReportBadPose(b);
        if (b.rb) {
            BodyPose(b, objPos, objRot);
        } else {
            objPos = Vector3(0.0f);
            objRot = QuatIdentity();
        }
    }
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    if (b.rb) {
        lin = b.rb->getLinearVelocity();
        ang = b.rb->getAngularVelocity();
    }
    // The body is out of the world while its shape, mass and pose change. On the first build it is
    // not in the world yet, and AddBody adds it afterwards.
    const bool readd = b.obj.inWorld;
    if (readd) RemoveFromWorld(b.obj);
    // The Bullet body still points at the old shape until setCollisionShape below, so the shape is
    // kept alive here and freed at the very end.
    std::unique_ptr<btCollisionShape> oldShape = std::move(b.ownShape);

    const Quaternion invObj = glm::inverse(objRot);
    btCollisionShape* shape = nullptr;
    b.ccdRadius = 0;
    if (b.solids.empty()) {
        b.ownShape = std::make_unique<btEmptyShape>();
        shape = b.ownShape.get();
        b.offsetPos = Vector3(0.0f);
        b.offsetRot = QuatIdentity();
    } else if (b.solids.size() == 1) {
        // One collider: the body uses its shape directly, centred on it.
        ColliderState& s = *b.solids[0];
        const Transform& ct = s.collider->GetTransform();
        // invObj undoes rotation but not scale, so the offset is in world units and holds for the
        // scale saved in builtScale. An unturned object at (1, 0, 0) with its collider centred at
        // (1, 2, 0) gets offset (0, 2, 0).
        b.offsetPos = invObj * (ct.TransformPoint(s.collider->Center()) - objPos);
        b.offsetRot = glm::normalize(invObj * ct.Rotation());
        s.childIndex = 0;
        s.childPos = Vector3(0.0f);
        s.childRot = QuatIdentity();
        shape = s.btShape.get();
        b.ccdRadius = ShapeInnerRadius(s.shape);
    } else {
        // Several: a compound around their volume-weighted centre.
        std::vector<std::pair<Vector3, Quaternion>> local;
        local.reserve(b.solids.size());
        // Each centre counts by its volume: volume 1 at x = 0 and volume 3 at x = 4 put the centre
        // at 12 / 4 = 3, and the children then sit at -3 and 1 from it.
        Vector3 com(0.0f);
        float volume = 0;
        for (ColliderState* s : b.solids) {
            const Transform& ct = s->collider->GetTransform();
            local.emplace_back(invObj * (ct.TransformPoint(s->collider->Center()) - objPos),
                               glm::normalize(invObj * ct.Rotation()));
            const float v = ShapeVolume(s->shape);
            com += local.back().first * v;
            volume += v;
        }
        // Without any volume the centre falls back to the object's own position instead of
        // dividing by zero.
        com = volume > 0 ? com / volume : Vector3(0.0f);
        // The first argument turns on Bullet's bounding-box tree over the children, here from nine
        // colliders up; the second reserves room for them.
        auto compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderState& s = *b.solids[i];
            // childIndex has to match the order of addChildShape, so both follow the order of
            // `solids`.
            s.childIndex = int(i);
            s.childPos = local[i].first - com;
            s.childRot = local[i].second;
            compound->addChildShape(Bt(s.childPos, s.childRot), s.btShape.get());
        }
        b.offsetPos = com;
        // The compound keeps the object's own rotation; each child carries its collider's rotation
        // instead.
        b.offsetRot = QuatIdentity();
        shape = compound.get();
        b.ownShape = std::move(compound);
    }
    // The smallest inner radius among solids and triggers. Zero stands for "none yet" during the
    // search, and is what a body without colliders ends up with.
    b.sweepRadius = 0;
    for (ColliderState* s : b.solids) {
        const float r = ShapeInnerRadius(s->shape);
        if (b.sweepRadius == 0 || r < b.sweepRadius) b.sweepRadius = r;
    }
    for (ColliderState* s : b.triggers) {
        const float r = ShapeInnerRadius(s->shape);
        if (b.sweepRadius == 0 || r < b.sweepRadius) b.sweepRadius = r;
    }

    const btTransform com = ComOf(b, objPos, objRot);
    if (!b.rb) {
        b.motion = std::make_unique<MotionState>(*this, b);
        // Bullet asks the motion state for the starting transform inside the btRigidBody
        // constructor, so the pose must be in place before that.
        b.motion->pose = com;
        // Mass and inertia start at zero here; ApplyBodyTuning fills in the real ones for new and
        // reused bodies alike.
        btRigidBody::btRigidBodyConstructionInfo info(0, b.motion.get(), shape, btVector3(0, 0, 0));
        info.m_friction = PhysicsWorld::kFriction;
        info.m_restitution = 0;
        info.m_linearSleepingThreshold = PhysicsWorld::kSleepLinearSpeed;
        info.m_angularSleepingThreshold = PhysicsWorld::kSleepAngularDegrees * kDeg2Rad;
        // The body is constructed in memory taken from bodyPool_, so it needs the pool's deleter
        // rather than a plain delete.
        b.rb = std::unique_ptr<btRigidBody, PooledBodyDelete>(new (bodyPool_->Take()) btRigidBody(info),
                                                              PooledBodyDelete{bodyPool_.get()});
        b.obj = PhysObject{};
        b.obj.kind = PhysObject::kBody;
        b.obj.owner = &b;
        b.obj.object = b.rb.get();
        AllocSlot(b.obj);
    } else {
        b.rb->setCollisionShape(shape);
        b.motion->pose = com;
        b.rb->setWorldTransform(com);
        // Bullet works out the poses it passes to motion states from the interpolation transform;
        // left at the old pose, it would show the body there.
        b.rb->setInterpolationWorldTransform(com);
    }
    ApplyBodyTuning(b);
    if (!b.kinematic) {
        b.rb->setLinearVelocity(lin);
        b.rb->setAngularVelocity(ang);
    }
    b.teleport = true;
    if (b.watch) Queue(*b.watch);  // a kinematic body clears `teleport` at the next step
    b.seenChange = t.ChangeCount();
    b.builtScale = t.LossyScale();
    CheckLayers(b);
    if (readd) {
        b.obj.wakeOnAdd = true;
        AddToWorld(b.obj);
    }
    // Joint frames live in the bodies' centre-of-mass frames: rebuild them.
    for (JointState* j : PooledVector<JointState*>(b.joints.begin(), b.joints.end())) DropJoint(*j);
    for (ColliderState* s : b.solids) RecheckPairs(*s);
    for (ColliderState* s : b.triggers) RecheckPairs(*s);
    oldShape.reset();
}

// Puts a RigidBody into physics; a second call does nothing. The body is first built with no
// colliders, then takes over those below it that are already in physics.
void PhysicsImpl::AddBody(RigidBody& body) {
    if (body.state_) return;
    auto st = std::make_unique<BodyState>();
    st->body = &body;
    st->impl = this;
    st->id = body.InstanceId();
    st->object = &body.Object();
    st->transform = &body.GetTransform();
    st->kinematic = body.isKinematic_;
    BodyState& b = *st;
    body.state_ = std::move(st);
    b.listIndex = int(bodies_.size());
    bodies_.push_back(&b);
    b.watch = &WatchOf(*b.transform);
    // From here the watch holds a raw pointer to the state, as does bodies_; RemoveBodyNow has to
    // clear both.
    b.watch->bodies.push_back(&b);
    RebuildBody(b);
    AddToWorld(b.obj);
    // Colliders already in physics on this object or below, that now belong to this body.
    std::vector<Transform*> stack{&body.GetTransform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (const auto& comp : t->Object().Components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->state_ || c->state_->owner == &b) continue;
            // A collider under another body further down belongs to that one and stays there.
            if (FindOwner(*c) != &b) continue;
            DetachCollider(*c->state_);
            AttachCollider(*c->state_, &b);
            RecheckPairs(*c->state_);
        }
        for (Transform* child : t->Children()) stack.push_back(child);
    }
    ragdollsDirty_ = true;
    descendantsDirty_ = true;
}

// While `delivering_` is set the removal is queued in deferred_ and the state stays alive, so code
// in the middle of a delivery can still use it.
void PhysicsImpl::RemoveBody(RigidBody& body) {
    if (delivering_) {
        if (body.state_) deferred_.push_back(Deferred{nullptr, &body});
        return;
    }
    RemoveBodyNow(body);
}

// The order matters: joints go first, then the colliders are let go, then the Bullet body leaves
// the world and the lists, then the state dies. Only after that do the colliders look for a new
// owner.
void PhysicsImpl::RemoveBodyNow(RigidBody& body) {
    if (!body.state_) return;
    BodyState& b = *body.state_;
    // Walks a copy, so that dropping a joint may change b.joints during the loop.
    for (JointState* j : PooledVector<JointState*>(b.joints.begin(), b.joints.end())) DropJoint(*j);
    // Let go of the colliders first; they join the next body up (or turn static) once this one is gone.
    PooledVector<ColliderState*> colliders(b.solids);
    colliders.insert(colliders.end(), b.triggers.begin(), b.triggers.end());
    // A trigger has a Bullet object of its own, which must leave the world and give up its slot
    // before it is destroyed.
    for (ColliderState* s : b.triggers) {
        ReleaseMover(*s);
        RemoveFromWorld(s->obj);
        FreeSlot(s->obj);
        s->own.reset();
        s->owner = nullptr;
    }
    for (ColliderState* s : b.solids) {
        // Solids have no object to remove here, as they are part of the body's shape; cutting the
        // link is enough.
        s->owner = nullptr;
        s->childIndex = -1;
    }
    b.solids.clear();
    b.triggers.clear();
    RemoveFromWorld(b.obj);
    FreeSlot(b.obj);
    // Removal by swapping with the last entry: taking out index 2 of 5 moves the body at index 4
    // to 2 and updates its listIndex. It also works when b is the last one, but bodies_ does not
    // keep its order.
    BodyState* last = bodies_.back();
    bodies_[size_t(b.listIndex)] = last;
    last->listIndex = b.listIndex;
    bodies_.pop_back();
    // These lists hold raw pointers, which would dangle once the state is destroyed.
    std::erase(moved_, &b);
    std::erase(touched_, &b);
    std::erase(woken_, &b);
    if (TransformWatch* w = b.watch) {
        b.watch = nullptr;
        std::erase(w->bodies, &b);
        Unwatch(*w);
    }
    // Moving the state out leaves body.state_ null before the destructor runs, so RegisteredBody
    // no longer finds this body.
    std::unique_ptr<BodyState> dead = std::move(body.state_);
    dead.reset();
    for (ColliderState* s : colliders) {
        // A collider on an object that is being destroyed leaves physics right after.
        if (s->collider->Object().IsDestroying()) continue;
        AttachCollider(*s, FindOwner(*s->collider));
        RecheckPairs(*s);
    }
    ragdollsDirty_ = true;
    descendantsDirty_ = true;
}

void PhysicsImpl::BodyLayerChanged(RigidBody& body) {
    if (!body.state_) return;
    BodyState& b = *body.state_;
    ReAdd(b.obj);
    CheckLayers(b);
    for (ColliderState* s : b.solids) RecheckPairs(*s);
}

// Collider offsets are measured from the object, so a changed hierarchy calls for a new shape; the
// descendant lists are just marked and regrouped later.
void PhysicsImpl::BodyHierarchyChanged(RigidBody& body) {
    if (!body.state_) return;
    descendantsDirty_ = true;
    RebuildBody(*body.state_);
}

// Switches a body between kinematic and dynamic; asking for the kind it already has changes
// nothing, not even its velocity.
void PhysicsImpl::SetKinematic(BodyState& b, bool kinematic) {
    if (b.kinematic == kinematic) return;
    b.SettleVelocity();  // nothing owed may overwrite the rest it starts from below
    Transform& t = b.body->GetTransform();
    Vector3 pos = t.Position();
    Quaternion rot = t.Rotation();
    if (!InPhysicsRange(pos) || !IsFinite(rot)) BodyPose(b, pos, rot);
    // Bullet sorts bodies into static and non-static ones when they are added, and the mass set by
    // ApplyBodyTuning decides which, so the switch happens outside the world.
    const bool readd = b.obj.inWorld;
    if (readd) RemoveFromWorld(b.obj);
    // Must precede ApplyBodyTuning, which reads it to choose flags, mass and gravity.
    b.kinematic = kinematic;
    ApplyBodyTuning(b);
    Queue(*b.watch);
    // Either way the body starts from rest where its object stands.
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.rb->clearForces();
    const btTransform com = ComOf(b, pos, rot);
    b.rb->setWorldTransform(com);
    b.rb->setInterpolationWorldTransform(com);
    b.rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b.rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.motion->pose = com;
    b.teleport = true;
    // Moves requested before the switch are forgotten.
    b.hasMovePos = b.hasMoveRot = false;
    b.seenChange = t.ChangeCount();
    if (readd) {
        b.obj.wakeOnAdd = true;
        AddToWorld(b.obj);
    }
    if (!kinematic) Touch(b);
    for (ColliderState* s : b.solids) RecheckPairs(*s);
    for (ColliderState* s : b.triggers) RecheckPairs(*s);
}

// Bullet's own setGravity passes the new value on to active bodies only, so the loop also reaches
// sleeping ones. Bodies that are kinematic or do not use gravity keep zero.
void PhysicsImpl::SetGravity(const Vector3& g) {
    gravity = g;
    dynamics_->setGravity(Bt(g));
    for (BodyState* b : bodies_) {
        if (!b->kinematic && b->body->useGravity_) b->rb->setGravity(Bt(g));
    }
}

// Stops the body and puts it to sleep at once. Outside the world the wish is kept in startAsleep
// instead; kinematic bodies are left alone.
void PhysicsImpl::Sleep(BodyState& b) {
    if (b.kinematic) return;
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.rb->clearForces();
    if (b.obj.inWorld) {
        b.rb->forceActivationState(ISLAND_SLEEPING);
    } else {
        b.startAsleep = true;
    }
}

void PhysicsImpl::Touch(BodyState& b) {
    // The step stamp keeps a body from entering touched_ twice in one step.
    if (b.touchedStep == step_) return;
    b.touchedStep = step_;
    touched_.push_back(&b);
}

// Logs once per body until Teleport clears the flag, so a transform that stays bad does not fill
// the log.
void PhysicsImpl::ReportBadPose(BodyState& b) {
    if (b.reportedPose) return;
    Log::Error("{}: the transform is not finite or beyond physics' range; its body stays where physics has it", ObjectPath(b.body->Object()));
    b.reportedPose = true;
}

// Moves the body at once and keeps a dynamic one's velocity. The pose is not checked here. With
// writeTransform false the object's Transform is left as it is.
void PhysicsImpl::Teleport(BodyState& b, const Vector3& pos, const Quaternion& rot, bool writeTransform) {
    b.SettleVelocity();  // owed velocities belong to the pose being left
    const btTransform com = ComOf(b, pos, rot);
    b.rb->setWorldTransform(com);
    b.rb->setInterpolationWorldTransform(com);
    b.motion->pose = com;
    // Refreshes the broadphase box right away, so the body can be found at its new place before
    // the next step.
    if (b.obj.inWorld) btWorld_->updateSingleAabb(b.rb.get());
    if (b.kinematic) {
        b.teleport = true;
        Queue(*b.watch);
    } else {
        b.rb->activate(true);
        b.startAsleep = false;
        Touch(b);
    }
    Transform& t = b.body->GetTransform();
    if (writeTransform) t.SetPositionAndRotation(pos, rot);
    // Read after the write above, so the count includes it.
    b.seenChange = t.ChangeCount();
    b.reportedPose = false;
    for (ColliderState* s : b.solids) RecheckPairs(*s);
}

// Lists each body under all registered bodies above it, not just the nearest: with bodies on hips,
// thigh and shin, the shin appears under both others. Depth counts transforms, including those
// without a body.
void PhysicsImpl::RefreshDescendants() {
    descendantsDirty_ = false;
    // The lists keep their capacity, and the sort below needs no buffer: a knock-out or a destroyed
    // object (which both mark the hierarchy dirty) regroups the bodies without going to the heap.
    for (BodyState* b : bodies_) b->bodyDescendants.clear();
    for (BodyState* b : bodies_) {
        int depth = 0;
        for (const Transform* t = b->body->GetTransform().Parent(); t; t = t->Parent()) {
            ++depth;
            if (BodyState* above = RegisteredBody(t->Object())) above->bodyDescendants.push_back(b);
        }
        b->depth = depth;
    }
    // Parents before children, so that restoring poses top-down leaves every body where physics
    // has it. A stable insertion sort by depth: the lists are a character's bones at most, and
    // bodies of the same depth keep the order they were found in.
    for (BodyState* b : bodies_) {
        std::vector<BodyState*>& list = b->bodyDescendants;
        for (size_t i = 1; i < list.size(); ++i) {
            BodyState* x = list[i];
            size_t j = i;
            // Depths 3, 1, 2 become 1, 3, 2 and then 1, 2, 3. The strict comparison stops at an
            // equal depth, which is what keeps the sort stable.
            for (; j > 0 && list[j - 1]->depth > x->depth; --j) list[j] = list[j - 1];
            list[j] = x;
        }
    }
}

}  // namespace detail
}  // namespace engine
