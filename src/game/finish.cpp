#include "game/finish.h"

#include "engine/scene/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game/level.h"

namespace Game {

namespace {
// The finish lives on its own layer, which only the player's body collides with.
constexpr int kFinishLayer = 19;
}  // namespace

void Finish::Describe(engine::TypeInfo<Finish>&) {}
ENGINE_REGISTER_COMPONENT(Finish)

void Finish::Init() {
    Object().SetLayer(kFinishLayer);
    firstCollide = false;
}

void Finish::OnTriggerEnter(engine::Collider& other) {
    if (isPlay && other.Object().CompareTag("Player") && !firstCollide) {
        firstCollide = true;
        level->Win();
    }
}

}  // namespace Game
