/*
 * Declares a screen that is set up from outside in a fixed order: Init with the services, SetStars
 * with the result, then activation, which starts the animation by itself.
 */
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "services/service_types.h"

namespace engine {
template <class T> class TypeInfo;
class SceneObject;
class Text;
class Image;
}  // namespace engine

namespace UI::Screens {

/// The level-complete curtain: the level just won, its stars and the money.
class CompleteLevelScreen : public engine::Behaviour {
public:
    // Seconds for each entrance step and each number count.
    static constexpr float animDuration = 0.5f;
    // Seconds for each earned star, played one after another.
    static constexpr float starDuration = 0.3f;

    engine::Ref<engine::SceneObject> curtain;
    engine::Ref<engine::Text> level;
    engine::Ref<engine::Text> complete;
    engine::Ref<engine::SceneObject> scoreIcon;
    // Counts from +0 up to the money earned by the stars.
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> bestTxt;
    engine::Ref<engine::Text> best;
    engine::Ref<engine::SceneObject> button;
    // The dark stars, all shown at the start; an earned one is hidden once its lit twin is in.
    engine::Ref<engine::Image> star1Off, star2Off, star3Off;
    // The lit stars, hidden until their turn in the sequence.
    engine::Ref<engine::Image> star1On, star2On, star3On;
    engine::Ref<engine::SceneObject> moneyBlock;
    engine::Ref<engine::Text> money;
    engine::Ref<engine::SceneObject> block;
    engine::Ref<engine::SceneObject> label;
    engine::Ref<engine::Text> scoreTxt;  // laid out; not driven by code

    int Stars() const { return stars; }
    // Takes effect at the next enabling; it does not redraw a screen already showing.
    void SetStars(int value) { stars = value; }
    bool LockButton() const { return lockButton; }

    void Init(Services::DataService::IDataService<Infrastructure::Progress>* dataService,
              Services::Audio::AudioService* audioService);
    /// The stars clamped to [0, 3], times 10.
    static int GetMoney(int stars);
    /// The stars whose amount is `money` (0 to 3): the inverse of GetMoney.
    static int GetStars(int money);
    void OnClickNextLevel();
    void EnableAnimation();
    void Reset() {}

    void OnEnable() override;

    static void Describe(engine::TypeInfo<CompleteLevelScreen>& t);

private:
    engine::Tween AnimStars(int count, float duration);

    // Both services are borrowed: Init stores the pointers and this class does not delete them.
    Services::DataService::IDataService<Infrastructure::Progress>* dataService = nullptr;
    Services::Audio::AudioService* audioService = nullptr;
    int stars = 0;
    engine::Tween sequence;
    // True from the start of the entrance until its sequence completes.
    bool lockButton = false;
};

}  // namespace UI::Screens
