#include "game/props/min_screen_size.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Game::Props {

void MinScreenSize::Describe(engine::TypeInfo<MinScreenSize>& t) {
    t.Field("minPixels", &MinScreenSize::minPixels);
    t.Field("diameter", &MinScreenSize::diameter);
    t.Field("core", &MinScreenSize::core);
    t.Field("coreLift", &MinScreenSize::coreLift);
}
ENGINE_REGISTER_COMPONENT(MinScreenSize)

// Runs after everything has moved, so the size fits the frame about to be drawn.
void MinScreenSize::LateUpdate() {
    engine::Camera* camera = engine::Camera::Main(GetWorld());
    if (!camera) return;
    engine::Transform& t = GetTransform();
    const engine::Vector3 toCamera = camera->GetTransform().Position() - t.Position();
    const float distance = glm::length(toCamera);
    const float screenHeight = float(GetWorld().Get<engine::Input>().ScreenHeight());
    if (!(distance > 1e-4f) || !(screenHeight > 0)) return;

    // Pixels per world unit at this distance: the screen's height over the height of the view there.
    const float viewHeight = camera->orthographic
                                 ? 2 * camera->orthographicSize
                                 : 2 * distance * std::tan(0.5f * camera->fieldOfView * engine::kDeg2Rad);
    const engine::Transform* parent = t.Parent();
    const float parentScale = parent ? std::abs(parent->LossyScale().x) : 1.0f;
    const float drawnPixels = diameter * parentScale * screenHeight / std::max(viewHeight, 1e-4f);
    const float wantedPixels = minPixels * screenHeight / 960.0f;
    scale = drawnPixels > 0 ? std::max(1.0f, wantedPixels / drawnPixels) : 1.0f;
    t.SetLocalScale(engine::Vector3(scale));

    if (engine::Transform* c = core.Get()) {
        // The core's centre moves towards the camera, so that the outline around it is seen only at
        // its rim, whatever the direction it is seen from.
        const engine::Vector3 local = t.InverseTransformDirection(toCamera / distance);
        c->SetLocalPosition(local * coreLift);
    }
}

}  // namespace Game::Props
