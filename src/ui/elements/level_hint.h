#pragma once
// A short line that introduces what a level brings (a barrel to punch into the enemies, a bullet
// to send back): it pops in when the in-game screen shows on its level and goes a few seconds later.

#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace engine {
template <class T> class TypeInfo;
}  // namespace engine

namespace UI::Elements {

class LevelHint : public engine::Behaviour {
public:
    int showOnLevel = 2;     // the level number that shows the hint
    float showSeconds = 4;   // seconds it stays, unscaled

    /// Shows the hint for `showSeconds` when `level` is `showOnLevel`; hides it otherwise.
    /// Called when the in-game screen shows.
    void ShowFor(int level);

    void Update() override;

    static void Describe(engine::TypeInfo<LevelHint>& t);

private:
    float left = 0;
    engine::Tween pop;
};

}  // namespace UI::Elements
