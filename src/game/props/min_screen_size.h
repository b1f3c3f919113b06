#pragma once
// Keeps a small object readable from afar: its look is never drawn smaller than a given number of
// pixels across, and its bright core stays in front of its dark outline from wherever it is seen.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
}  // namespace engine

namespace Game::Props {

class MinScreenSize : public engine::Behaviour {
public:
    float minPixels = 26;  // smallest diameter drawn, in pixels of a screen 960 pixels high (scales with it)
    float diameter = 1;    // the look's diameter at scale 1, in its own units (the built-in sphere: 1)
    engine::Ref<engine::Transform> core;  // drawn over the rest of the look; none: nothing is moved
    float coreLift = 0.3f;                // how far the core sits towards the camera, in the look's units

    /// The scale the look is drawn at now (1 when it is large enough on screen by itself).
    float Scale() const { return scale; }

    void LateUpdate() override;
    static void Describe(engine::TypeInfo<MinScreenSize>& t);

private:
    float scale = 1;
};

}  // namespace Game::Props
