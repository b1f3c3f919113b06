#pragma once
// The run-time object registry as the game sees it.

#include <optional>
#include <string>
#include <vector>

#include "services/i_service.h"

namespace engine {
class SceneObject;
}

namespace Services::DynamicObjects {

/// Keeps every object the game creates at run time in named groups, so that the game flow can
/// destroy them all at once. An object belongs to at most one group. Destroyed objects count as
/// absent. Destruction takes effect at the end of the frame.
class IDynamicObjects : public Infrastructure::IService {
public:
    /// Registers `obj` in the group "Unnamed"; see the keyed form.
    virtual bool AddObject(engine::SceneObject* obj) = 0;
    /// Registers `obj` in group `key` (created when missing) and moves it under the group's
    /// holder, keeping its world pose. False, changing nothing, when `obj` is already registered
    /// (or null).
    virtual bool AddObject(const std::string& key, engine::SceneObject* obj) = 0;
    /// Whether group `key` exists.
    virtual bool ContainsKey(const std::string& key) = 0;
    /// Whether `obj` is in any group.
    virtual bool ContainsObject(engine::SceneObject* obj) = 0;
    /// As above; `groupName` receives the name of the group holding `obj`, or nothing.
    virtual bool ContainsObject(engine::SceneObject* obj, std::optional<std::string>& groupName) = 0;
    /// The first member of group `key`, or null when the group is missing or empty.
    virtual engine::SceneObject* GetObject(const std::string& key) = 0;
    /// A copy of group `key`'s members, or nothing when the group is missing.
    virtual std::optional<std::vector<engine::SceneObject*>> GetObjects(const std::string& key) = 0;
    /// A copy of the "Unnamed" group's members.
    virtual std::vector<engine::SceneObject*> GetUnnamedObjects() = 0;
    /// Takes `obj` out of its group and to the top level of the scene, without destroying it.
    /// False when it is in no group.
    virtual bool RemoveObject(engine::SceneObject* obj) = 0;
    /// Takes `obj` out of its group and destroys it. False when it is in no group.
    virtual bool DisposeObject(engine::SceneObject* obj) = 0;
    /// Destroys every member of group `key`; with `removeGroup` also its holder and the group
    /// itself, except for "Unnamed", which always stays. False when the group is missing.
    virtual bool DisposeObjects(const std::string& key, bool removeGroup) = 0;
    /// Destroys every member and holder and starts again with an empty "Unnamed" group.
    virtual void DisposeAll() = 0;
};

}  // namespace Services::DynamicObjects
