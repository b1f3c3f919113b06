/*
 * Changes to an object's layer, activity, components or place in the tree are stored first and
 * then passed on to whoever depends on them, its components or the world. Both forms of
 * AddComponent end in Attach, which tells the world last, when the component already has its
 * owner, type and order.
 */
#include "engine/scene/scene_object.h"

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("{}: layer {} is outside 0-31; the layer stays {}", name_, layer, layer_);
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    // An index survives a callback that adds a component and makes the vector reallocate.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnLayerChanged();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_.Parent();
    world_->RefreshActive(*this, parent ? parent->Object().ActiveInHierarchy() : true);
}

Component& SceneObject::AddComponent(const TypeDesc& type) {
    auto c = type.create();
    Component& ref = *c;
    c->type_ = &type;
    Attach(std::move(c), type.callbacks);
    return ref;
}

void SceneObject::Attach(std::unique_ptr<Component> c, unsigned callbacks) {
    c->object_ = this;
    c->handled_ = callbacks;
    // Sorts by object first, then by attachment: the second component of an object with order_ 3
    // gets 3 * 65536 + 1 = 196609.
    c->order_ = (order_ << 16) | nextComponentIndex_++;
    if (!c->type_) c->type_ = TypeRegistry::Instance().FindByTypeId(typeid(*c));
    components_.push_back(std::move(c));
    ++componentsVersion_;
    world_->ComponentAttached(*components_.back());
}

void SceneObject::OnHierarchyChanged() {
    // Physics and rendering cache what lies above a component: tell the whole subtree.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnHierarchyChanged();
    for (Transform* c : transform_.Children()) c->Object().OnHierarchyChanged();
}

}  // namespace engine
