#include "ui/show_fps.h"

#include <string>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

void ShowFPS::Describe(engine::TypeInfo<ShowFPS>&) {}
ENGINE_REGISTER_COMPONENT(ShowFPS)

void ShowFPS::Start() {
    style.textColor = engine::Color(1, 1, 1, 1);
    style.fontSize = 32;
    style.fontStyle = engine::FontStyle::Bold;
}

void ShowFPS::Update() {
    // Real frame time: the counter tells how fast frames come, whatever the game's time scale.
    accumulator += 1;
    timer += GetWorld().GetTime().unscaledDeltaTime;
    if (timer >= 1) {
        // What lies beyond the second is dropped: each period is at least a second long and the
        // number is the frames it held.
        counter = accumulator;
        accumulator = 0;
        timer = 0;
    }
}

void ShowFPS::OnGui() {
    GetWorld().Get<engine::Gui>().Label(engine::GuiRect{10, 10, 100, 34}, "FPS: " + std::to_string(counter), style);
}
