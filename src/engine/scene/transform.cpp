#include "engine/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

// A transform shares its object's flag, so a Ref to it reads as null once that object's
// destruction takes effect.
const std::shared_ptr<LifeFlag>& Transform::Life() const { return object_->Life(); }

// Goes down even through children that are already dirty, so that their change counts and
// listeners register this change too.
void Transform::MarkDirty() {
    // A world pose only changes through this transform or a parent, so the whole subtree is stale.
    dirty_ = true;
    inverseDirty_ = true;
    ++changeCount_;
    // Runs before the children are marked, so a child's world pose read from the listener may
    // still be the old cached one.
    if (listener_) listener_->OnTransformChanged(*this);
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::MarkDirtyIn(uint64_t batch) {
    // Marked in this batch and still dirty: nothing was recomputed below it since (a recompute
    // goes up the chain first), so the whole subtree is dirty, counted and told already, in the
    // order a mark of the whole subtree would have told it.
    if (markedBatch_ == batch && dirty_) return;
    markedBatch_ = batch;
    dirty_ = true;
    inverseDirty_ = true;
    ++changeCount_;
    if (listener_) listener_->OnTransformChanged(*this);
    // The children lie all over memory: all of them are asked for before the first is marked.
    for (const Transform* c : children_) c->AskForMarkFields();
    const size_t n = children_.size();
    for (size_t k = 0; k < n; ++k) {
        // While one child's subtree is marked, the next child's list of children is on its way.
        if (k + 1 < n) children_[k + 1]->AskForChildren();
        children_[k]->MarkDirtyIn(batch);
    }
}

void Transform::Recompute() const {
    // Translation * rotation * scale, written out: the rotation's columns scaled, then the
    // position. Multiplying the three matrices gives the same values, adding only zero terms.
    Matrix4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vector4(localPosition_, 1.0f);
    if (parent_) {
        // Asking the parent recomputes it first if it is dirty, and so on up to the root.
        localToWorld_ = parent_->LocalToWorldMatrix() * local;
        // Kept apart from the matrix, whose columns carry scale. Normalizing stops rounding errors
        // from building up along deep chains.
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    // The inverse keeps its own flag and stays stale until WorldToLocalMatrix is called, so poses
    // that are only read forwards skip the matrix inversion.
    dirty_ = false;
}

const Matrix4& Transform::LocalToWorldMatrix() const {
    if (dirty_) Recompute();
    return localToWorld_;
}

const Matrix4& Transform::WorldToLocalMatrix() const {
    if (inverseDirty_) {
        worldToLocal_ = glm::inverse(LocalToWorldMatrix());
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q, uint64_t batch) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    MarkDirtyIn(batch);
}

uint64_t Transform::NewBatch() {
    static std::atomic<uint64_t> batches{0};
    return batches.fetch_add(1, std::memory_order_relaxed) + 1;
}

Vector3 Transform::LocalEulerAngles() const { return engine::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Euler(degrees)); }

Vector3 Transform::Position() const { return Vector3(LocalToWorldMatrix()[3]); }

Quaternion Transform::Rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

void Transform::SetPosition(const Vector3& p) {
    if (parent_) {
        SetLocalPosition(Vector3(parent_->WorldToLocalMatrix() * Vector4(p, 1.0f)));
    } else {
        SetLocalPosition(p);
    }
}

void Transform::SetRotation(const Quaternion& q) {
    if (parent_) {
        // World rotation is parent * local, so local is inverse(parent) * world.
        SetLocalRotation(glm::inverse(parent_->Rotation()) * q);
    } else {
        SetLocalRotation(q);
    }
}

// Leaves the dirty flags alone: the caller must mark the transform afterwards, or reads keep
// returning the old world pose.
void Transform::SetLocalFromWorld(const Vector3& p, const Quaternion& q) {
    // Both from the parent's pose (which neither change moves): the values of SetPosition then
    // SetRotation, for half the work.
    if (parent_) {
        localPosition_ = Vector3(parent_->WorldToLocalMatrix() * Vector4(p, 1.0f));
        localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetLocalFromWorld(p, q);
    MarkDirty();
}

void Transform::SetPositionsAndRotations(std::span<const WorldPose> poses) {
    // Physics writes every moving body's pose this way each step. A ragdoll's bones form a
    // chain: written one by one, each write would mark every bone below it again.
    const uint64_t batch = NewBatch();
    // The first write of a ragdoll, its top bone, marks the whole ragdoll: a walk from transform
    // to transform, each reached through the one above, so one cache miss after another. Before
    // any write, what the marks read is asked for level by level over all the poses at once (the
    // written transforms, their lists of children, then the children, which with the written
    // ones are every transform a mark reaches in a ragdoll), so that it comes in together.
    for (const WorldPose& w : poses) w.transform->AskForMarkFields();
    for (const WorldPose& w : poses) w.transform->AskForChildren();
    for (const WorldPose& w : poses) {
        for (const Transform* c : w.transform->children_) c->AskForMarkFields();
    }
    // The transforms lie all over memory: what a write reads is asked for ahead of its turn, in
    // stages (the transform; then its list of children and its listener; then the children).
    constexpr size_t kFar = 12, kMid = 8, kNear = 4;
    const size_t n = poses.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kFar < n) {
            const char* t = reinterpret_cast<const char*>(poses[i + kFar].transform);
            for (size_t at = 0; at < sizeof(Transform); at += 64) __builtin_prefetch(t + at, 1);
            __builtin_prefetch(t + sizeof(Transform) - 1, 1);
        }
        if (i + kMid < n) {
            const Transform* t = poses[i + kMid].transform;
            t->AskForChildren();
            if (t->listener_) {
                __builtin_prefetch(t->listener_);
                __builtin_prefetch(reinterpret_cast<const char*>(t->listener_) + 63);
            }
        }
        if (i + kNear < n) {
            for (const Transform* c : poses[i + kNear].transform->children_) c->AskForMarkFields();
        }
        const WorldPose& w = poses[i];
        w.transform->SetLocalFromWorld(w.position, w.rotation);
        w.transform->MarkDirtyIn(batch);
    }
}

Vector3 Transform::EulerAngles() const { return engine::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Euler(degrees)); }

// Multiplies scales axis by axis and ignores rotation: 3 under a parent of 2 gives 6. With rotated
// children under uneven scales this is an approximation.
Vector3 Transform::LossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

Vector3 Transform::Forward() const { return Rotation() * Vec3::forward; }
Vector3 Transform::Up() const { return Rotation() * Vec3::up; }
Vector3 Transform::Right() const { return Rotation() * Vec3::right; }

// In the transforms below, w = 1 applies translation and w = 0 drops it. At position (5,0,0) with
// scale 2 and no rotation, (1,0,0) becomes (7,0,0) as a point, (2,0,0) as a vector and (1,0,0) as
// a direction.
Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(LocalToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(WorldToLocalMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return Rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(LocalToWorldMatrix() * Vector4(v, 0.0f)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return Vector3(WorldToLocalMatrix() * Vector4(v, 0.0f));
}

void Transform::Translate(const Vector3& delta, bool local) {
    // A local delta is rotated but not scaled, so its length is in world units.
    SetPosition(Position() + (local ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool local) {
    const Quaternion r = Euler(eulerDegrees);
    if (local) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's.
        SetLocalRotation(localRotation_ * r);
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    const Vector3 d = target - Position();
    // A target at the transform's own position gives no direction, so the rotation stays.
    if (SqrMagnitude(d) > kEpsilon * kEpsilon) SetRotation(LookRotation(d, up));
}

// Unlinks the pair and nothing more; SetParent sees to the root list, dirty marks and activity.
void Transform::DetachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts the transform itself, so this refuses self-parenting too.
    if (parent && parent->IsChildOf(*this)) {
        // A cycle would corrupt the hierarchy; refuse loudly.
        Log::Error("SetParent: '{}' cannot become a child of its own descendant '{}'", object_->Name(),
                   parent->object_->Name());
        return;
    }
    // Read before the links change, since these getters go through the current parent.
    const Vector3 pos = Position();
    const Quaternion rot = Rotation();
    const Vector3 scale = LossyScale();
    object_->GetWorld().GetScene().SetRootState(*object_, parent == nullptr);
    DetachFromParent();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    if (worldPositionStays) {
        if (parent) {
            localPosition_ = Vector3(parent->WorldToLocalMatrix() * Vector4(pos, 1.0f));
            localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * rot);
            const Vector3 ps = parent->LossyScale();
            // A world scale of 6 under a parent scale of 2 becomes 3 locally. A zero parent scale
            // gives 0 instead of a division by zero.
            localScale_ = Vector3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                                  ps.z != 0 ? scale.z / ps.z : 0);
        } else {
            localPosition_ = pos;
            localRotation_ = rot;
            localScale_ = scale;
        }
    }
    // Needed even when the local values are kept, because the new parent changes the world pose.
    MarkDirty();
    // Activity and hierarchy hooks come last, so they see the new links and pose.
    object_->GetWorld().RefreshActive(*object_, parent ? parent->Object().ActiveInHierarchy() : true);
    object_->OnHierarchyChanged();
}

// Follows direct children one name at a time, inactive ones included. The first match is final: if
// two children are named "A" and just the second has a "B", "A/B" gives null. An empty path
// returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : t->children_) {
            if (c->object_->Name() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(t);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    // Parentless transforms report 0 whatever their place in the scene's root list.
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i) {
        if (parent_->children_[i] == this) return int(i);
    }
    return 0;
}

}  // namespace engine
