#pragma once
// Scene singletons: a manager component registers itself as the one instance of its type.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

namespace Infrastructure::Managers {

/// Base of the scene managers; `T` is the deriving manager class. The slot reads empty once the
/// registered component is destroyed (so each world's managers start afresh).
template <class T>
class SingletonBehaviour : public engine::Behaviour {
public:
    /// The registered component of type T, or null until one registers.
    static T* instance() { return instance_.Get(); }

protected:
    static void SetInstance(T* value) { instance_ = value; }

    /// Registration step, when the component is created: a second live component of the same
    /// type removes itself (the component only, not its object); otherwise this one registers.
    void Awake() override {
        T* self = static_cast<T*>(this);
        T* current = instance_.Get();
        // A manager on its way out (its component or its whole object marked for destruction,
        // as in a scene reload) counts as absent: the newcomer takes the slot.
        if (current && current != self && !current->IsDestroying() && !current->Object().IsDestroying()) {
            GetWorld().Destroy(this);
            return;
        }
        instance_ = self;
    }

private:
    static inline engine::Ref<T> instance_;
};

}  // namespace Infrastructure::Managers
