#pragma once
// A frame-rate counter in the top-left corner, drawn by the immediate-mode GUI pass.

#include "engine/scene/component.h"
#include "engine/ui/gui.h"

namespace engine {
template <class T> class TypeInfo;
}

class ShowFPS : public engine::Behaviour {
public:
    engine::GuiStyle style;  // white, 32 pixels, bold (set when started)
    int accumulator = 0;     // frames counted in the current period
    int counter = 0;         // frames of the last complete period: the number shown
    float timer = 0;         // seconds into the current period

    static void Describe(engine::TypeInfo<ShowFPS>& t);

    void Start() override;
    void Update() override;
    void OnGui() override;
};
