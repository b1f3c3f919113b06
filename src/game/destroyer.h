#pragma once
// Kill zone of a level: removes the props that fall into it.

#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

/// Destroys the prop (the object carrying its prop component) whose collider tagged "Prop"
/// enters this trigger; every other collider is ignored.
class Destroyer : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    static void Describe(engine::TypeInfo<Destroyer>& t);
};
