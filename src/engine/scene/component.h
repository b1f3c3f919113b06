#pragma once
// Components: the behaviour attached to scene objects.

#include <string>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeDesc;

/// A piece of behaviour or data owned by one scene object. The engine calls the callbacks below
/// (all empty by default) in the frame order of the world; a type overrides those it needs.
/// Create components with `SceneObject::AddComponent` or through templates, never with `new`.
class Component : public EngineObject {
public:
    Component();
    ~Component() override;

    /// The object that owns this component.
    SceneObject& Object() const { return *object_; }
    /// The owning object's transform.
    Transform& GetTransform() const;
    /// The world the owning object lives in.
    World& GetWorld() const;
    /// The owning object's name.
    const std::string& Name() const;
    bool CompareTag(const std::string& tag) const;

    /// The component's own enabled flag.
    bool Enabled() const { return enabled_; }
    /// Enables or disables the component; raises OnEnable / OnDisable when that changes whether
    /// it is active and enabled.
    void SetEnabled(bool enabled);
    /// Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    /// Registered type description (null for types never registered).
    const TypeDesc* Type() const { return type_; }
    /// Position in the per-frame call order (creation order of objects, then of components).
    uint64_t CallOrder() const { return order_; }
    /// Registered short type name, or "Component".
    const char* TypeName() const;

    // ---- Callbacks, called by the engine only ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { skip_ |= kFixedUpdate; }
    virtual void Update() { skip_ |= kUpdate; }
    virtual void LateUpdate() { skip_ |= kLateUpdate; }
    virtual void OnGui() { skip_ |= kOnGui; }
    virtual void OnPhysicsStepEnd() { skip_ |= kPhysicsStepEnd; }
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) { skip_ |= kTriggerEnter; }
    virtual void OnTriggerStay(Collider&) { skip_ |= kTriggerStay; }
    virtual void OnTriggerExit(Collider&) { skip_ |= kTriggerExit; }
    virtual void OnCollisionEnter(const Collision&) { skip_ |= kCollisionEnter; }
    virtual void OnCollisionStay(const Collision&) { skip_ |= kCollisionStay; }
    virtual void OnCollisionExit(const Collision&) { skip_ |= kCollisionExit; }

    // ---- Engine hooks for engine components (physics, rendering) ----
    /// The owning object's layer changed.
    virtual void OnLayerChanged() {}
    /// The owning object's transform (or one of its parents) was re-parented.
    virtual void OnHierarchyChanged() {}

    // Bits of the per-frame and contact callbacks a type does not override. The default
    // implementations set their bit the first time they run, and the engine then stops calling
    // them (so an override must not call the empty base version).
    enum : unsigned {
        kFixedUpdate = 1,
        kUpdate = 2,
        kLateUpdate = 4,
        kOnGui = 8,
        kPhysicsStepEnd = 16,
        kTriggerEnter = 32,
        kTriggerStay = 64,
        kTriggerExit = 128,
        kCollisionEnter = 256,
        kCollisionStay = 512,
        kCollisionExit = 1024,
    };
    /// The callbacks (bits above) this component's type is known not to handle.
    unsigned SkippedCallbacks() const { return skip_; }

private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeDesc* type_ = nullptr;
    uint64_t order_ = 0;       // call order: creation order of objects, then of components
    unsigned skip_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;      // OnDestroy delivered
    bool enabledActive_ = false;  // OnEnable delivered and not yet matched by OnDisable
};

/// Base of game components. Same as Component; named for what game code derives from.
class Behaviour : public Component {};

}  // namespace engine
