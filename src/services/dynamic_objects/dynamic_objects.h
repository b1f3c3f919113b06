#pragma once
// The registry of run-time objects: groups of objects under holders under the root
// "DynamicObjects".

#include <map>
#include <string>

#include "engine/scene/ref.h"
#include "services/dynamic_objects/dynamic_record.h"
#include "services/dynamic_objects/i_dynamic_objects.h"

namespace engine {
class World;
}

namespace Services::DynamicObjects {

class DynamicObjects : public IDynamicObjects {
public:
    static constexpr const char* MainObjectName = "DynamicObjects";
    static constexpr const char* UnnamedGroupName = "Unnamed";

    /// Creates the root object "DynamicObjects" in `world` (which must outlive the registry) and
    /// the group "Unnamed".
    explicit DynamicObjects(engine::World& world);

    bool AddObject(engine::SceneObject* obj) override;
    bool AddObject(const std::string& key, engine::SceneObject* obj) override;
    bool ContainsKey(const std::string& key) override;
    bool ContainsObject(engine::SceneObject* obj) override;
    bool ContainsObject(engine::SceneObject* obj, std::optional<std::string>& groupName) override;
    engine::SceneObject* GetObject(const std::string& key) override;
    std::optional<std::vector<engine::SceneObject*>> GetObjects(const std::string& key) override;
    std::vector<engine::SceneObject*> GetUnnamedObjects() override;
    bool RemoveObject(engine::SceneObject* obj) override;
    bool DisposeObject(engine::SceneObject* obj) override;
    bool DisposeObjects(const std::string& key, bool removeGroup) override;
    void DisposeAll() override;

    /// The root under which every holder lives.
    engine::SceneObject* Root() const { return MainObject.Get(); }
    /// Group `key`, or null.
    const DynamicRecord* Group(const std::string& key) const;

private:
    void CreateGroup(const std::string& name);
    // The group holding `obj` and the member's index, or null. Drops destroyed members first.
    DynamicRecord* Find(engine::SceneObject* obj, size_t* index, std::string* name);
    void DropDestroyed();

    engine::World& world_;
    std::map<std::string, DynamicRecord> groups;
    engine::Ref<engine::SceneObject> MainObject;
};

}  // namespace Services::DynamicObjects
