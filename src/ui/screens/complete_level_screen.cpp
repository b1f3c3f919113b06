/*
 * Plays the level-won screen: enabling it fills in the texts, resets the stars and starts one long
 * sequence that ends by unlocking the button. The saved progress is expected to hold the new level
 * and the reward already, so the code works backwards from it to show the state before the win.
 * Init and SetStars must come before the object is enabled, since OnEnable reads both the data
 * service and the star count. The next level is only asked for through GameEvents.
 */
#include "ui/screens/complete_level_screen.h"

#include <algorithm>
#include <string>

#include "engine/scene/type_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/game_events.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "ui/ui_effector.h"

namespace UI::Screens {

using engine::Ease;

void CompleteLevelScreen::Describe(engine::TypeInfo<CompleteLevelScreen>& t) {
    t.Field("curtain", &CompleteLevelScreen::curtain);
    t.Field("level", &CompleteLevelScreen::level);
    t.Field("complete", &CompleteLevelScreen::complete);
    t.Field("scoreIcon", &CompleteLevelScreen::scoreIcon);
    t.Field("score", &CompleteLevelScreen::score);
    t.Field("bestTxt", &CompleteLevelScreen::bestTxt);
    t.Field("best", &CompleteLevelScreen::best);
    t.Field("button", &CompleteLevelScreen::button);
    t.Field("star1Off", &CompleteLevelScreen::star1Off);
    t.Field("star2Off", &CompleteLevelScreen::star2Off);
    t.Field("star3Off", &CompleteLevelScreen::star3Off);
    t.Field("star1On", &CompleteLevelScreen::star1On);
    t.Field("star2On", &CompleteLevelScreen::star2On);
    t.Field("star3On", &CompleteLevelScreen::star3On);
    t.Field("moneyBlock", &CompleteLevelScreen::moneyBlock);
    t.Field("money", &CompleteLevelScreen::money);
    t.Field("block", &CompleteLevelScreen::block);
    t.Field("label", &CompleteLevelScreen::label);
    t.Field("scoreTxt", &CompleteLevelScreen::scoreTxt);
    t.Method("OnClickNextLevel", &CompleteLevelScreen::OnClickNextLevel);
}
ENGINE_REGISTER_COMPONENT(CompleteLevelScreen)

void CompleteLevelScreen::Init(Services::DataService::IDataService<Infrastructure::Progress>* data,
                               Services::Audio::AudioService* audio) {
    dataService = data;
    audioService = audio;
}

// Two stars give 20, and an out-of-range 5 gives 30.
int CompleteLevelScreen::GetMoney(int s) { return std::clamp(s, 0, 3) * 10; }
// Integer division drops the remainder, so 25 gives 2 stars, while 47 is capped at 3.
int CompleteLevelScreen::GetStars(int money) { return std::clamp(money / 10, 0, 3); }

void CompleteLevelScreen::OnEnable() {
    const auto& progress = dataService->Data();
    // The saved level is already the next one: with 5 stored, the label reads LEVEL 4.
    level->text = "LEVEL " + std::to_string(progress.level() - 1);
    // Starts from the total before the reward: with 120 saved and two stars it shows 100, and the
    // sequence counts it up to 120.
    money->text = std::to_string(progress.money() - GetMoney(stars));
    score->text = "+0";
    // AnimStars leaves the earned stars lit and their dark versions hidden, so each showing sets
    // both rows back first.
    for (auto* on : {star1On.Get(), star2On.Get(), star3On.Get()}) on->Object().SetActive(false);
    for (auto* off : {star1Off.Get(), star2Off.Get(), star3Off.Get()}) off->Object().SetActive(true);
    EnableAnimation();
}

// Everything inserted at 0 arrives together, then the appended steps follow in turn: stars, earned
// score, money total, button. With two stars that is 0.5 + 0.6 + 0.5 + 0.5 + 0.5, or 2.6 seconds.
void CompleteLevelScreen::EnableAnimation() {
    lockButton = true;
    auto& tweens = GetWorld().Get<engine::Tweens>();
    // Bound to this screen because the completion callback below captures a bare `this`.
    auto seq = tweens.CreateSequence().BindTo(*this, engine::OnOwnerGone::Complete);
    sequence = seq;
    const float d = animDuration;
    seq.Insert(0, UIEffector::SlideInDownElement(*curtain, 1100, d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(level->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(complete->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInRightElement(*scoreIcon, 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInRightElement(score->Object(), 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInLeftElement(bestTxt->Object(), 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInLeftElement(best->Object(), 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInLeftElement(*moneyBlock, 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(star1Off->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(star2Off->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(star3Off->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInDownElement(*block, 1200, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInDownElement(*label, 700, d, Ease::OutBack));
    seq.Append(AnimStars(stars, starDuration));
    const int earned = GetMoney(stars);
    const int total = dataService->Data().money();
    seq.Append(UIEffector::IncrementScore(*score, 0, earned, "+{0}", d, Ease::OutQuad));
    // The start value must match the money text set in OnEnable, or the number would jump when the
    // count begins.
    seq.Append(UIEffector::IncrementScore(*money, total - earned, total, d, Ease::OutQuad));
    seq.Append(UIEffector::ZoomInElement(*button, d, Ease::OutBack));
    // The button is the last step, so clicks are accepted only once the whole sequence is done.
    seq.OnComplete([this] { lockButton = false; });
}

// Builds one sub-sequence per earned star and chains them, so the stars light from first to third.
// A count of 0 returns an empty sequence, which leaves the dark stars showing.
engine::Tween CompleteLevelScreen::AnimStars(int count, float duration) {
    auto& tweens = GetWorld().Get<engine::Tweens>();
    auto seq = tweens.CreateSequence();
    engine::Image* on[3] = {star1On.Get(), star2On.Get(), star3On.Get()};
    engine::Image* off[3] = {star1Off.Get(), star2Off.Get(), star3Off.Get()};
    // Keeps the loop inside the two arrays of three.
    const int n = std::clamp(count, 0, 3);
    for (int i = 0; i < n; ++i) {
        on[i]->Object().SetActive(true);
        auto sub = tweens.CreateSequence();
        sub.Append(UIEffector::ZoomInElement(on[i]->Object(), duration, Ease::OutBack));
        // Inserted at 0 so the fade runs alongside the zoom instead of after it.
        sub.Insert(0, UIEffector::FadeInImage(*on[i], duration, Ease::OutQuad));
        engine::Ref<engine::Image> dark(off[i]);
        // The dark star goes only when the lit one has finished growing over it. The Ref covers an
        // image destroyed before then.
        sub.OnComplete([dark] {
            if (dark) dark->Object().SetActive(false);
        });
        seq.Append(sub);
    }
    return seq;
}

void CompleteLevelScreen::OnClickNextLevel() {
    // Drops clicks made while the entrance is still playing.
    if (lockButton) return;
    audioService->PlayButtonClick();
    GetWorld().Get<::Game::GameEvents>().nextAsked.Invoke();
}

}  // namespace UI::Screens
