#pragma once
// The scene: owner of every scene object of a world, in creation order.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/scene_object.h"

namespace engine {

class Scene {
public:
    explicit Scene(World& world) : world_(world) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Every live object (including inactive ones and those being destroyed), in creation order.
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
    /// Objects without a parent, in creation order.
    const std::vector<SceneObject*>& Roots() const { return roots_; }

    /// First active object named `name` (a path "A/B" looks under the root object "A"), or null.
    SceneObject* Find(std::string_view name) const;
    /// First object with `tag` that is active in the hierarchy, or null.
    SceneObject* FindWithTag(std::string_view tag) const;

    /// First component of type T in the scene, in creation order of the objects.
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->IsDestroying() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            if (T* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachObjectOfType<T>([&](T& c) { out.push_back(&c); }, includeInactive);
        return out;
    }
    /// Calls `f(T&)` for every component of type T (or derived) that is not being destroyed, in
    /// creation order, without allocating: for per-frame searches. `f` must not create objects.
    template <class T, class F> void ForEachObjectOfType(F&& f, bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->IsDestroying() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            for (const auto& c : o->Components()) {
                if (c->IsDestroying()) continue;
                if (T* t = dynamic_cast<T*>(c.get())) f(*t);
            }
        }
    }

    /// Keeps the root list in step with re-parenting; called by Transform.
    void SetRootState(SceneObject& object, bool isRoot);

private:
    friend class World;
    World& world_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
};

}  // namespace engine
