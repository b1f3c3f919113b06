#include "services/utils/transform_ex.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

engine::Transform& TransformEx::Clear(engine::Transform& transform) {
    // Destruction is deferred, so the child list stays as it is while we walk it.
    for (engine::Transform* child : transform.Children()) engine::Destroy(&child->Object());
    return transform;
}
