#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Game {

class Player;
class TriggerCounter;

/// Speeds the player up while the way ahead is empty: acceleration starts when both zones are
/// empty and stops when something enters the inner zone.
class SpeedController : public engine::Behaviour {
public:
    enum class State { Default = 0, Accelerate = 1 };

    engine::Ref<Player> player;
    float multiplier = 1.5f;
    engine::Ref<TriggerCounter> externalCounter;
    engine::Ref<TriggerCounter> internalCounter;

    State CurrentState() const { return state; }
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<SpeedController>& t);

private:
    void DefaultHandler();
    void AccelerateHandler();
    State state = State::Default;
};

}  // namespace Game
