#pragma once
// Scene singletons: a manager component registers itself as the one instance of its type in its
// world. The slots live in the world, so that worlds side by side (tests, level checks) each
// have their own managers and no state outlives its world.

#include <typeindex>
#include <unordered_map>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

namespace Infrastructure::Managers {

/// The registered scene managers of one world, by manager type.
class SceneSingletons : public engine::System {
public:
    explicit SceneSingletons(engine::World& world) : System(world) {}
    engine::Ref<engine::Component>& Slot(std::type_index type) { return slots_[type]; }

private:
    std::unordered_map<std::type_index, engine::Ref<engine::Component>> slots_;
};

/// Base of the scene managers; `T` is the deriving manager class. The slot reads empty once the
/// registered component is destroyed.
template <class T>
class SingletonBehaviour : public engine::Behaviour {
public:
    /// The registered component of type T in `world`, or null until one registers.
    static T* instance(engine::World& world) {
        SceneSingletons* slots = world.Find<SceneSingletons>();
        return slots ? static_cast<T*>(slots->Slot(typeid(T)).Get()) : nullptr;
    }

protected:
    /// Registration step, when the component is created: a second live component of the same
    /// type removes itself (the component only, not its object); otherwise this one registers.
    void Awake() override {
        T* self = static_cast<T*>(this);
        engine::Ref<engine::Component>& slot = this->GetWorld().template Get<SceneSingletons>().Slot(typeid(T));
        T* current = static_cast<T*>(slot.Get());
        // A manager on its way out (its component or its whole object marked for destruction,
        // as in a scene reload) counts as absent: the newcomer takes the slot.
        if (current && current != self && !current->IsDestroying() && !current->Object().IsDestroying()) {
            GetWorld().Destroy(this);
            return;
        }
        slot = self;
    }
};

}  // namespace Infrastructure::Managers
