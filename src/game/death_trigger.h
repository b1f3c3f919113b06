#pragma once
// Kill zone of a level: removes whatever enters it.

#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

/// Destroys the object of any collider that enters this trigger, whatever it is.
class DeathTrigger : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    static void Describe(engine::TypeInfo<DeathTrigger>& t);
};
