/*
 * Looks up scene objects by name, path or tag, and keeps parentless objects listed in creation
 * order as Transform::SetParent moves them in and out.
 */
#include "engine/scene/scene.h"

#include <algorithm>

namespace engine {

SceneObject* Scene::Find(std::string_view name) const {
    const size_t slash = name.find('/');
    const std::string_view first = name.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (!r->ActiveInHierarchy() || r->Name() != first) continue;
        if (slash == std::string_view::npos) return r;
        // Find("A/B/C") matches a root "A" and hands "B/C" to Transform::Find. If that fails the
        // loop goes on, so a later root also named "A" gets its turn.
        if (Transform* t = r->GetTransform().Find(name.substr(slash + 1)); t && t->Object().ActiveInHierarchy()) {
            return &t->Object();
        }
    }
    if (slash != std::string_view::npos) return nullptr;
    // A plain name may belong to a child, so the search widens from the roots to the whole scene.
    for (const auto& o : objects_) {
        if (o->ActiveInHierarchy() && !o->IsDestroying() && o->Name() == name) return o.get();
    }
    return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_) {
        if (o->ActiveInHierarchy() && !o->IsDestroying() && o->Tag() == tag) return o.get();
    }
    return nullptr;
}

void Scene::SetRootState(SceneObject& object, bool isRoot) {
    auto it = std::find(roots_.begin(), roots_.end(), &object);
    if (isRoot && it == roots_.end()) {
        // Keep roots in creation order.
        auto pos = std::upper_bound(roots_.begin(), roots_.end(), &object, [](SceneObject* a, SceneObject* b) {
            return a->CreationOrder() < b->CreationOrder();
        });
        roots_.insert(pos, &object);
    } else if (!isRoot && it != roots_.end()) {
        roots_.erase(it);
    }
}

}  // namespace engine
