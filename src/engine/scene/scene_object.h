#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and owned components.

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/assert.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace engine {

class World;

class SceneObject : public EngineObject {
public:
    /// Use `World::CreateObject` or `Instantiate`; the scene owns every object.
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    World& GetWorld() const { return *world_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    /// Layer number, 0 to 31.
    int Layer() const { return layer_; }
    /// Moves the object to `layer` (0 to 31; others are refused with a log line). Physics
    /// re-filters its colliders at once.
    void SetLayer(int layer);

    /// The object's own active flag.
    bool ActiveSelf() const { return activeSelf_; }
    /// Active, and every parent active too.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Sets the own flag; enables or disables the behaviours of the subtree whose activity changes.
    void SetActive(bool active);

    /// Adds a component of type T, built with `args`. Awake (and OnEnable) run at once when the
    /// object is active in the hierarchy.
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c), CallbacksOf<T>());
        return ref;
    }
    /// Adds a component by registered type (used by templates).
    Component& AddComponent(const TypeDesc& type);

    /// First component of type T (or derived) that is not being destroyed, or null.
    template <class T> T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        }
        return nullptr;
    }
    /// The first component of type T, which the object must have: for components that code put
    /// together itself. Asserts when there is none; what content may leave out is looked up
    /// with `GetComponent` and reported as bad content instead.
    template <class T> T& GetRequiredComponent() const {
        T* c = GetComponent<T>();
        ENGINE_ASSERT_MSG(c, "'{}' has no {} component", name_, TypeNameOf(typeid(T)));
        return *c;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        }
        return out;
    }
    /// Searches this object, then its descendants depth first. Inactive objects are skipped
    /// unless `includeInactive`.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    /// Searches this object, then its parents.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &transform_; t; t = t->Parent()) {
            const SceneObject& o = t->Object();
            if (!includeInactive && !o.ActiveInHierarchy()) continue;
            if (T* c = o.GetComponent<T>()) return c;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    /// Changes whenever a component is added to or removed from this object (engine facilities
    /// cache what an object's components do and check this).
    uint64_t ComponentsVersion() const { return componentsVersion_; }

    /// Holds back this object's callbacks until `World::Instantiate` delivers them; for the
    /// template builder only.
    void SetBuilding() { building_ = true; }

    /// Order of creation within the world; call order follows it.
    uint64_t CreationOrder() const { return order_; }

private:
    friend class World;
    friend class Scene;
    friend class Transform;
    friend class Component;
    void Attach(std::unique_ptr<Component> c, unsigned callbacks);
    void OnHierarchyChanged();
    // Calls `fn` on this object and its descendants (depth first) while it returns true.
    template <class F> bool VisitTree(bool includeInactive, F&& fn) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!fn(*this)) return false;
        for (const Transform* c : transform_.Children()) {
            if (!c->Object().VisitTree(includeInactive, fn)) return false;
        }
        return true;
    }

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set by the world once the object is live
    bool building_ = false;           // true while a template builds it: callbacks wait
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t order_ = 0;
    uint32_t nextComponentIndex_ = 0;
    uint64_t componentsVersion_ = 0;
};

template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <class T> T& Component::GetRequiredComponent() const { return object_->GetRequiredComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return object_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
