#pragma once
// Position, rotation and scale of a scene object, relative to its parent.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
struct LifeFlag;
class Transform;

/// Told whenever a watched transform's world pose changes (also through a parent), so that an
/// engine facility need not poll every transform it mirrors.
class TransformListener {
public:
    virtual void OnTransformChanged(Transform& transform) = 0;

protected:
    ~TransformListener() = default;
};

/// A world pose for Transform::SetPositionsAndRotations.
struct WorldPose {
    Transform* transform = nullptr;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Owned by its scene object. World values are derived from the parent chain and cached.
class Transform {
public:
    explicit Transform(SceneObject& owner) : object_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *object_; }
    /// Liveness of the owning object, so that a `Ref<Transform>` reads null with it.
    const std::shared_ptr<LifeFlag>& Life() const;

    // Local pose (relative to the parent).
    const Vector3& LocalPosition() const { return localPosition_; }
    const Quaternion& LocalRotation() const { return localRotation_; }
    const Vector3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    /// SetLocalPosition and SetLocalRotation in one write: the transform (and its subtree) is
    /// marked changed once.
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
    /// The same, as part of `batch` (from NewBatch): a transform below several written in one
    /// batch is marked changed once for all of them instead of once per write above it (its
    /// change count goes up, and its listener is told, at least once).
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q, uint64_t batch);
    /// A fresh batch id for the batched writes. Reads between the writes of a batch are fine.
    static uint64_t NewBatch();
    /// Local Euler angles in degrees (Z, then X, then Y).
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // World pose.
    Vector3 Position() const;
    Quaternion Rotation() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    /// SetPositionAndRotation on each transform in turn (the same values), for many transforms
    /// of one hierarchy at once: a transform below several of them is marked changed once for
    /// the whole batch instead of once per write above it (its change count goes up, and its
    /// listener is told, at least once). Fastest with every transform after those above it.
    static void SetPositionsAndRotations(std::span<const WorldPose> poses);
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    /// World scale as the product of the chain's scales (exact without rotated non-uniform scale).
    Vector3 LossyScale() const;

    /// Unit axes of the object in world space.
    Vector3 Forward() const;
    Vector3 Up() const;
    Vector3 Right() const;

    /// Local point to world point (rotation, scale and position).
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    /// Local direction to world direction (rotation only).
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    /// Local vector to world vector (rotation and scale).
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    const Matrix4& LocalToWorldMatrix() const;
    /// The inverse of LocalToWorldMatrix, kept until the pose changes (children placed in world
    /// space read it once each).
    const Matrix4& WorldToLocalMatrix() const;

    /// Moves by `delta`, in world space (or in local axes when `local`).
    void Translate(const Vector3& delta, bool local = false);
    /// Rotates by Euler angles in degrees, about local axes (or world axes when `!local`).
    void Rotate(const Vector3& eulerDegrees, bool local = true);
    /// Turns +Z towards `target`.
    void LookAt(const Vector3& target, const Vector3& up = Vec3::up);

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    /// Re-parents this transform (null: to the scene root). With `worldPositionStays` the world
    /// pose is kept and the local pose recomputed; otherwise the local pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(size_t(index)); }
    const std::vector<Transform*>& Children() const { return children_; }
    /// Descendant by slash-separated path of names ("Arm/Fist"), or null.
    Transform* Find(std::string_view path) const;
    Transform& Root();
    /// True when this is `other` or one of its descendants.
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;

    /// Increases whenever the world pose of this transform changes (also through a parent).
    uint64_t ChangeCount() const { return changeCount_; }

    /// Engine hook: the one listener told about every change of this transform's world pose
    /// (physics watches its dynamic bodies). Null removes it; the listener must outlive the watch.
    void SetListener(TransformListener* listener) { listener_ = listener; }
    TransformListener* Listener() const { return listener_; }

private:
    friend class World;
    friend class Scene;
    void MarkDirty();
    void MarkDirtyIn(uint64_t batch);
    void SetLocalFromWorld(const Vector3& p, const Quaternion& q);
    void Recompute() const;
    // Cache hints for the walks that mark subtrees changed: the fields a mark reads and writes,
    // and the list of a transform's children.
    void AskForMarkFields() const {
        __builtin_prefetch(&children_, 1);
        __builtin_prefetch(&inverseDirty_, 1);
    }
    void AskForChildren() const {
        if (!children_.empty()) __builtin_prefetch(children_.data());
    }
    void DetachFromParent();

    // What marking a subtree changed reads and writes comes first, together: a mark walks whole
    // subtrees of transforms that lie all over memory, and touches one or two cache lines of each.
    std::vector<Transform*> children_;
    TransformListener* listener_ = nullptr;
    uint64_t changeCount_ = 0;
    uint64_t markedBatch_ = 0;  // last batch of writes that marked it
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;  // worldToLocal_ is stale
    Transform* parent_ = nullptr;
    SceneObject* object_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Matrix4 localToWorld_{1.0f};
    mutable Matrix4 worldToLocal_{1.0f};
};

}  // namespace engine
