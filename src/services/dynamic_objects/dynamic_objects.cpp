/*
 * Keeps scene objects in named groups, each with a holder object, so that a group can be listed or
 * destroyed as a whole. Adding an object moves it under its group's holder and records a
 * reference, which does not keep the object alive. Find is the shared step behind adding, removing
 * and disposing of single objects: it drops dead references, then searches all groups, which keeps
 * an object in one group at most.
 */
#include "services/dynamic_objects/dynamic_objects.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace Services::DynamicObjects {

namespace {
std::vector<engine::SceneObject*> Members(const DynamicRecord& r) {
    std::vector<engine::SceneObject*> out;
    out.reserve(r.Objects().size());
    // Skips references whose object is gone, so the list holds live objects even when the record
    // has not been pruned.
    for (const auto& ref : r.Objects()) {
        if (engine::SceneObject* o = ref.Get()) out.push_back(o);
    }
    return out;
}
}  // namespace

DynamicObjects::DynamicObjects(engine::World& world) : world_(world) {
    // Must come before CreateGroup, which parents the group's holder to this object.
    MainObject = &world_.CreateObject(MainObjectName);
    CreateGroup(UnnamedGroupName);
}

void DynamicObjects::CreateGroup(const std::string& name) {
    // An existing group keeps its holder and members, which lets AddObject call this on every add.
    if (groups.count(name)) return;
    engine::SceneObject* root = MainObject.Get();
    engine::SceneObject& holder = world_.CreateObject(name, root ? &root->GetTransform() : nullptr);
    groups.emplace(name, DynamicRecord(holder));
}

void DynamicObjects::DropDestroyed() {
    // Members destroyed by others (a bullet, an effect that ended) leave no trace.
    for (auto& [name, record] : groups) {
        std::erase_if(record.objects, [](const auto& ref) { return !ref; });
    }
}

DynamicRecord* DynamicObjects::Find(engine::SceneObject* obj, size_t* index, std::string* name) {
    // Pruning first makes the index count live members only; callers use it at once, before the
    // group can change again. `index` and `name` are written only on a match.
    DropDestroyed();
    if (!obj) return nullptr;
    for (auto& [key, record] : groups) {
        auto& members = record.objects;
        auto it = std::find_if(members.begin(), members.end(), [obj](const auto& ref) { return ref.Get() == obj; });
        if (it == members.end()) continue;
        if (index) *index = size_t(it - members.begin());
        if (name) *name = key;
        return &record;
    }
    return nullptr;
}

const DynamicRecord* DynamicObjects::Group(const std::string& key) const {
    auto it = groups.find(key);
    return it == groups.end() ? nullptr : &it->second;
}

bool DynamicObjects::AddObject(engine::SceneObject* obj) { return AddObject(UnnamedGroupName, obj); }

bool DynamicObjects::AddObject(const std::string& key, engine::SceneObject* obj) {
    if (!obj) {
        engine::Log::Error("DynamicObjects::AddObject(\"{}\"): no object given; nothing registered", key);
        return false;
    }
    // The search covers every group, so an object already in one group is refused for another and
    // stays where it was.
    if (Find(obj, nullptr, nullptr)) return false;
    CreateGroup(key);
    DynamicRecord& record = groups.at(key);
    engine::SceneObject* holder = record.KeyObject();
    obj->GetTransform().SetParent(holder ? &holder->GetTransform() : nullptr, true);
    record.objects.emplace_back(obj);
    return true;
}

bool DynamicObjects::ContainsKey(const std::string& key) { return groups.count(key) > 0; }

bool DynamicObjects::ContainsObject(engine::SceneObject* obj) { return Find(obj, nullptr, nullptr) != nullptr; }

bool DynamicObjects::ContainsObject(engine::SceneObject* obj, std::optional<std::string>& groupName) {
    std::string name;
    if (Find(obj, nullptr, &name)) {
        groupName = std::move(name);
        return true;
    }
    groupName.reset();
    return false;
}

engine::SceneObject* DynamicObjects::GetObject(const std::string& key) {
    // Without this the front entry could be a destroyed object, giving null although live members
    // follow it.
    DropDestroyed();
    auto it = groups.find(key);
    if (it == groups.end() || it->second.objects.empty()) return nullptr;
    return it->second.objects.front().Get();
}

std::optional<std::vector<engine::SceneObject*>> DynamicObjects::GetObjects(const std::string& key) {
    auto it = groups.find(key);
    // An unknown group gives nullopt; a known one without live members gives an empty vector.
    if (it == groups.end()) return std::nullopt;
    return Members(it->second);
}

std::vector<engine::SceneObject*> DynamicObjects::GetUnnamedObjects() {
    auto it = groups.find(UnnamedGroupName);
    return it == groups.end() ? std::vector<engine::SceneObject*>{} : Members(it->second);
}

bool DynamicObjects::RemoveObject(engine::SceneObject* obj) {
    size_t index = 0;
    DynamicRecord* record = Find(obj, &index, nullptr);
    if (!record) return false;
    record->objects.erase(record->objects.begin() + std::ptrdiff_t(index));
    // The object lives on, no longer under the group's holder.
    obj->GetTransform().SetParent(nullptr, true);
    return true;
}

bool DynamicObjects::DisposeObject(engine::SceneObject* obj) {
    size_t index = 0;
    DynamicRecord* record = Find(obj, &index, nullptr);
    if (!record) return false;
    record->objects.erase(record->objects.begin() + std::ptrdiff_t(index));
    world_.Destroy(obj);
    return true;
}

bool DynamicObjects::DisposeObjects(const std::string& key, bool removeGroup) {
    auto it = groups.find(key);
    if (it == groups.end()) return false;
    for (const auto& ref : it->second.objects) world_.Destroy(ref.Get());
    it->second.objects.clear();
    // The unnamed group is emptied but stays, even with `removeGroup` set. A known group that had
    // no members still returns true.
    if (removeGroup && key != UnnamedGroupName) {
        world_.Destroy(it->second.KeyObject());
        groups.erase(it);
    }
    return true;
}

void DynamicObjects::DisposeAll() {
    // Passes false because erasing a group here would invalidate this loop's iterator; the holders
    // go in a second pass and the map is cleared last.
    for (auto& [name, record] : groups) DisposeObjects(name, false);
    for (auto& [name, record] : groups) world_.Destroy(record.KeyObject());
    groups.clear();
    // Back to the state the constructor leaves: one empty unnamed group under the main object.
    CreateGroup(UnnamedGroupName);
}

}  // namespace Services::DynamicObjects
