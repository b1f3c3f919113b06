/*
 * Hands one shared drag reader to the handlers listed by the template, and registers the plinth
 * along with the two abstract handler and constraint bases. Waking builds the reader over the
 * world's input and walks the list once, so a handler added to the list later gets no reader from
 * here.
 */
#include "services/input/lite_input_plinth.h"

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "services/input/lite_constraint_behaviour.h"
#include "services/input/lite_handler_behaviour.h"
#include "services/input/lite_input.h"

namespace Services::Input {

// The two abstract bases are registered so that templates can point fields at any handler or
// constraint kind.
void LiteHandlerBehaviour::Describe(engine::TypeInfo<LiteHandlerBehaviour>&) {}
ENGINE_REGISTER_COMPONENT(LiteHandlerBehaviour)
void LiteConstraintBehaviour::Describe(engine::TypeInfo<LiteConstraintBehaviour>&) {}
ENGINE_REGISTER_COMPONENT(LiteConstraintBehaviour)

void LiteInputPlinth::Describe(engine::TypeInfo<LiteInputPlinth>& t) {
    t.Field("handlers", &LiteInputPlinth::handlers);
}
ENGINE_REGISTER_COMPONENT(LiteInputPlinth)

void LiteInputPlinth::Awake() {
    // Has to come before the loop: Init passes this pointer on, and LiteInputRigidbody moves
    // nothing while its own is null.
    input = std::make_shared<LiteInput>(GetWorld().Get<engine::Input>());
    for (size_t i = 0; i < handlers.size(); ++i) {
        if (LiteHandlerBehaviour* handler = handlers[i].Get()) {
            handler->Init(input);
        } else {
            // An empty entry costs only itself; the loop goes on to later handlers.
            engine::Log::Error("{}: LiteInputPlinth.handlers[{}] names no handler; skipped",
                               engine::ObjectPath(Object()), i);
        }
    }
}

}  // namespace Services::Input
