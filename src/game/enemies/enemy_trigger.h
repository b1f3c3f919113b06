#pragma once
// A marker on template objects; it has no fields and does nothing.

#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Game::Enemies {

class EnemyTrigger : public engine::Behaviour {
public:
    static void Describe(engine::TypeInfo<EnemyTrigger>& t);
};

}  // namespace Game::Enemies
