#pragma once
// One group of the run-time object registry: a holder object and its members.

#include <vector>

#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace Services::DynamicObjects {

class DynamicRecord {
public:
    /// A group held by `obj`, with no members.
    explicit DynamicRecord(engine::SceneObject& obj);
    /// A group with a new empty holder object at the top level of `world`.
    explicit DynamicRecord(engine::World& world);

    /// The holder, parent of every member; null once destroyed.
    engine::SceneObject* KeyObject() const { return keyObject.Get(); }
    /// The members in order of registration (destroyed ones read null).
    const std::vector<engine::Ref<engine::SceneObject>>& Objects() const { return objects; }

private:
    friend class DynamicObjects;
    engine::Ref<engine::SceneObject> keyObject;
    std::vector<engine::Ref<engine::SceneObject>> objects;
};

}  // namespace Services::DynamicObjects
