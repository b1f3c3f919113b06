/*
 * Passes each frame to the backend, if there is one, and picks the main camera and light. Removal
 * reorders the lists of enabled components, so both picks compare creation order instead of
 * relying on list position.
 */
#include "engine/render/render_system.h"

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/scene_object.h"

namespace engine {

RenderSystem::~RenderSystem() = default;

void RenderSystem::OnRender() {
    if (backend_) backend_->Render(*this);
}

Camera* RenderSystem::MainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        // Untagged cameras never stand in, so the result can be null while cameras are enabled.
        if (!c->Object().CompareTag("MainCamera")) continue;
        if (!best || c->Object().CreationOrder() < best->Object().CreationOrder()) best = c;
    }
    return best;
}

Light* RenderSystem::MainLight() const {
    Light* best = nullptr;
    for (Light* l : lights_) {
        if (!best || l->Object().CreationOrder() < best->Object().CreationOrder()) best = l;
    }
    return best;
}

}  // namespace engine
