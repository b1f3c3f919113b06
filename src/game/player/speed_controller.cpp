/*
 * Each fixed step runs the current state's handler, which sets the player's speed and then checks
 * the counters for a change of state. Something in the outer zone alone prevents a start but does
 * not end a running acceleration.
 */
#include "game/player/speed_controller.h"

#include "engine/scene/type_registry.h"
#include "game/player/player.h"
#include "game/trigger_counter.h"

namespace Game {

void SpeedController::Describe(engine::TypeInfo<SpeedController>& t) {
    t.RequiredField("player", &SpeedController::player);
    t.Field("multiplier", &SpeedController::multiplier);
    t.RequiredField("externalCounter", &SpeedController::externalCounter);
    t.RequiredField("internalCounter", &SpeedController::internalCounter);
}
ENGINE_REGISTER_COMPONENT(SpeedController)

void SpeedController::FixedUpdate() {
    if (state == State::Default) {
        DefaultHandler();
    } else {
        AccelerateHandler();
    }
}

void SpeedController::DefaultHandler() {
    player->Speed(1);
    if (externalCounter->Count() == 0 && internalCounter->Count() == 0) {
        state = State::Accelerate;
        // Running the other handler now applies the new speed in this same step.
        AccelerateHandler();
    }
}

void SpeedController::AccelerateHandler() {
    player->Speed(multiplier);
    if (internalCounter->Count() != 0) {
        state = State::Default;
        DefaultHandler();
    }
}

}  // namespace Game
