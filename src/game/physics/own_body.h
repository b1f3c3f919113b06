#pragma once

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace Game {

/// The rigid body on `component`'s own object. When there is none, logs one error naming the
/// object and `typeName` and returns null: the component then does nothing.
inline engine::RigidBody* OwnBody(engine::Component& component, const char* typeName) {
    engine::RigidBody* body = component.GetComponent<engine::RigidBody>();
    if (!body) {
        engine::Log::Error("{}: {} needs a RigidBody on its object; it does nothing",
                           engine::ObjectPath(component.Object()), typeName);
    }
    return body;
}

}  // namespace Game
