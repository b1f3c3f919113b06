#pragma once
// Components: the behaviour attached to scene objects.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/owner_scope.h"
#include "engine/scene/ref.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeDesc;

/// How long something bound to a component lasts (see Component::Listen).
enum class BoundUntil {
    Disabled,   // until the component is next disabled or destroyed
    Destroyed,  // until the component's destruction takes effect
};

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

    /// The scope of what is bound to this component. `Disabled`: it ends when the component is
    /// next disabled or destroyed, and a new one begins with the next binding. `Destroyed`: it
    /// ends when the component's destruction takes effect.
    const std::shared_ptr<OwnerScope>& Scope(BoundUntil until = BoundUntil::Disabled);
    /// Subscribes `listener` to `event` until this component is next disabled or destroyed (or,
    /// with `BoundUntil::Destroyed`, until it is destroyed), so the listener may capture `this`
    /// with no clean-up code: subscribe in OnEnable to listen whenever the component is enabled,
    /// or in Awake with `Destroyed` to listen for its whole life. The token unsubscribes earlier.
    template <class... A, class F>
    typename Event<A...>::Token Listen(Event<A...>& event, F&& listener, BoundUntil until = BoundUntil::Disabled) {
        return event.Subscribe(Scope(until), std::forward<F>(listener));
    }

    template <class T> T* GetComponent() const;
    /// The first component of type T on the owning object, which must have one (asserts).
    template <class T> T& GetRequiredComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    /// Registered type description (null for types never registered).
    const TypeDesc* Type() const { return type_; }
    /// Position in the per-frame call order (creation order of objects, then of components).
    uint64_t CallOrder() const { return order_; }
    /// Registered short type name, or "Component".
    const char* TypeName() const;

    // ---- Callbacks, called by the engine only ----
    // Override those the type needs; calling a base version is harmless. The engine learns from
    // the type which per-frame and contact callbacks it declares (`CallbacksOf`), and calls only
    // those, so a type that declares no Update costs nothing per frame.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGui() {}
    virtual void OnPhysicsStepEnd() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    // ---- Engine hooks for engine components (physics, rendering) ----
    /// The owning object's layer changed.
    virtual void OnLayerChanged() {}
    /// The owning object's transform (or one of its parents) was re-parented.
    virtual void OnHierarchyChanged() {}

    // Bits of the per-frame and contact callbacks, for `HandledCallbacks` and `CallbacksOf`.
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
    /// The per-frame and contact callbacks (bits above) this component's type declares; fixed
    /// when the component is added.
    unsigned HandledCallbacks() const { return handled_; }

private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeDesc* type_ = nullptr;
    uint64_t order_ = 0;       // call order: creation order of objects, then of components
    unsigned handled_ = 0;     // CallbacksOf the component's own type
    std::shared_ptr<OwnerScope> scope_;      // what is bound until the component is next disabled
    std::shared_ptr<OwnerScope> lifeScope_;  // what is bound until it is destroyed
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;      // OnDestroy delivered
    bool enabledActive_ = false;  // OnEnable delivered and not yet matched by OnDisable
};

/// Base of game components. Same as Component; named for what game code derives from.
class Behaviour : public Component {};

/// The per-frame and contact callbacks (Component's bits) that T or one of its bases below
/// Component declares, known at compile time: name lookup in T then finds that declaration
/// instead of Component's. A name T overloads or makes private counts as declared (the engine
/// then calls it through Component, which is harmless).
template <class T>
constexpr unsigned CallbacksOf() {
    static_assert(std::is_base_of_v<Component, T>);
    unsigned bits = 0;
#define ENGINE_CALLBACK_BIT(name, bit, Fn)                                                    \
    if constexpr (requires { &T::name; }) {                                                   \
        if constexpr (!std::is_same_v<decltype(&T::name), Fn Component::*>) bits |= (bit); \
    } else {                                                                                  \
        bits |= (bit);                                                                        \
    }
    using Plain = void();
    using OnTrigger = void(Collider&);
    using OnCollision = void(const Collision&);
    ENGINE_CALLBACK_BIT(FixedUpdate, Component::kFixedUpdate, Plain)
    ENGINE_CALLBACK_BIT(Update, Component::kUpdate, Plain)
    ENGINE_CALLBACK_BIT(LateUpdate, Component::kLateUpdate, Plain)
    ENGINE_CALLBACK_BIT(OnGui, Component::kOnGui, Plain)
    ENGINE_CALLBACK_BIT(OnPhysicsStepEnd, Component::kPhysicsStepEnd, Plain)
    ENGINE_CALLBACK_BIT(OnTriggerEnter, Component::kTriggerEnter, OnTrigger)
    ENGINE_CALLBACK_BIT(OnTriggerStay, Component::kTriggerStay, OnTrigger)
    ENGINE_CALLBACK_BIT(OnTriggerExit, Component::kTriggerExit, OnTrigger)
    ENGINE_CALLBACK_BIT(OnCollisionEnter, Component::kCollisionEnter, OnCollision)
    ENGINE_CALLBACK_BIT(OnCollisionStay, Component::kCollisionStay, OnCollision)
    ENGINE_CALLBACK_BIT(OnCollisionExit, Component::kCollisionExit, OnCollision)
#undef ENGINE_CALLBACK_BIT
    return bits;
}

}  // namespace engine
