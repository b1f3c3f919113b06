/*
 * Ties a component to its owning object and world: most queries are forwarded to the object,
 * bindings live in scopes made on first use, and enabling goes through the world.
 */
#include "engine/scene/component.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

Component::Component() = default;
// Ends whatever scopes still exist, so bindings do not outlast the component.
Component::~Component() {
    if (scope_) scope_->End();
    if (lifeScope_) lifeScope_->End();
}

const std::shared_ptr<OwnerScope>& Component::Scope(BoundUntil until) {
    std::shared_ptr<OwnerScope>& scope = until == BoundUntil::Destroyed ? lifeScope_ : scope_;
    if (!scope) scope = std::make_shared<OwnerScope>();
    return scope;
}

Transform& Component::GetTransform() const { return object_->GetTransform(); }
World& Component::GetWorld() const { return object_->GetWorld(); }
const std::string& Component::Name() const { return object_->Name(); }
bool Component::CompareTag(const std::string& tag) const { return object_->CompareTag(tag); }

// The object is tested because a component has none until it is attached.
bool Component::IsActiveAndEnabled() const { return enabled_ && object_ && object_->ActiveInHierarchy(); }

const char* Component::TypeName() const { return type_ ? type_->name.c_str() : "Component"; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored; only the callbacks are skipped when the object is absent,
    // building or inactive.
    if (!object_ || object_->building_ || !object_->ActiveInHierarchy() || !IsAlive()) return;
    GetWorld().SetEnabledActive(*this, enabled && !IsDestroying());
}

}  // namespace engine
