/*
 * Boots the game in a world of its own, puts a chosen level into the first start slot and steps it
 * frame by frame, with the automatic player's look kept apart from the world's frame. Level
 * changes go through the game's own state machine: the template is swapped, progress set to level
 * 1 and the reset state entered. Physics time comes from two probe systems that share one running
 * total with the clock. Apart from the list of level names, the level calls need a boot that
 * succeeded.
 */
#include "game_bench.h"

#include "engine/assets/assets.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "flow/game.h"
#include "flow/managers/prefab_manager.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/reset_state.h"
#include "app/game_access.h"
#include "engine/scene/template.h"
#include "game/level.h"
#include "services/data/progress.h"

namespace bench {

// Two systems around the physics system in the fixed-step phase: systems of equal order keep
// their creation order, so the first is made before physics and the second after it.
struct PhysicsClock::Probes {
    double seconds = 0;
    double started = 0;
};

namespace {
class ProbeBefore : public engine::System {
public:
    ProbeBefore(engine::World& w) : System(w) {}
    // Physics is requested before both probes, so their place around a system of order 0 rests on
    // the orders -1 and 1, not on creation order.
    int Order() const override { return -1; }
    void OnFixedStep(float) override { probes->started = CpuSeconds(); }
    std::shared_ptr<PhysicsClock::Probes> probes;
};
class ProbeAfter : public engine::System {
public:
    ProbeAfter(engine::World& w) : System(w) {}
    int Order() const override { return 1; }
    // Adds up over the steps, so a frame with several fixed steps counts them all; readers take
    // differences of the total.
    void OnFixedStep(float) override { probes->seconds += CpuSeconds() - probes->started; }
    std::shared_ptr<PhysicsClock::Probes> probes;
};
}  // namespace

// The probes share ownership of the totals, so they can keep writing after the clock is gone while
// the world runs on.
PhysicsClock::PhysicsClock(engine::World& world) : probes_(std::make_shared<Probes>()) {
    world.Get<engine::PhysicsWorld>();
    world.Get<ProbeBefore>().probes = probes_;
    world.Get<ProbeAfter>().probes = probes_;
}
double PhysicsClock::Seconds() const { return probes_->seconds; }

BootedGame::BootedGame(engine::WorldOptions options, std::function<bool(engine::World&)> beforeLoad) {
    world_ = std::make_unique<engine::World>(options);
    // Seeded before the hook and the scene load, so that random draws made there start from the
    // same state in each run.
    world_->GetRandom().InitState(1);
    if (beforeLoad && !beforeLoad(*world_)) return;
    ok_ = world_->LoadScene(world_->GetAssets().ContentPath("scene.json")) && app::FindGame(*world_);
    // Headless, the first frame runs here; a window runs it with its own frame around it.
    if (ok_ && options.headless) world_->Frame(world_->GetTime().FixedFrameTime());
}

// Reads the live lists: once a level has been played, the first entry is the name put there, so
// take the list beforehand.
std::vector<std::string> BootedGame::LevelNames() {
    std::vector<std::string> out;
    auto* prefabs = Infrastructure::Managers::PrefabManager::instance(*world_);
    if (!prefabs) return out;
    for (const auto& t : prefabs->StartLevels) out.push_back(t.name);
    for (const auto& t : prefabs->Levels) out.push_back(t.name);
    return out;
}

bool BootedGame::PlayLevel(const std::string& name) {
    auto loaded = world_->GetAssets().Load(name);
    return loaded && PlayLevelTemplate(loaded.Value(), name);
}

bool BootedGame::PlayLevelTemplate(std::shared_ptr<const engine::Template> level, const std::string& name) {
    auto* prefabs = Infrastructure::Managers::PrefabManager::instance(*world_);
    if (!level || !prefabs || prefabs->StartLevels.empty()) return false;
    // Read before the move below, which leaves `level` null.
    chosenRoot_ = level->root.name;
    prefabs->StartLevels[0].tmpl = std::move(level);
    prefabs->StartLevels[0].name = name;
    // The first start level is the one level 1 plays: after a win the progress has moved on.
    if (Infrastructure::Progress* progress = app::CurrentProgress(*world_)) progress->level(1);
    app::FindGame(*world_)->StateMachine->Enter<Infrastructure::States::ResetState>();
    world_->FlushDestructions();  // the old copies go now, as at the end of a frame
    playSeconds_ = 0;
    return app::CurrentLevel(*world_) != nullptr;
}

bool BootedGame::OnChosenLevel() {
    Game::Level* level = app::CurrentLevel(*world_);
    // Compares root names, so templates with equal root names count as the same level.
    return level && level->Object().Name() == chosenRoot_;
}

int BootedGame::Weight() {
    auto& physics = world_->Get<engine::PhysicsWorld>();
    return physics.BodyCount() + physics.ColliderCount() + int(world_->GetScene().Objects().size());
}

bool BootedGame::InPlay() {
    Infrastructure::Game* game = app::FindGame(*world_);
    return game && game->StateMachine->IsIn<Infrastructure::States::GamePlayState>();
}

void BootedGame::PlayerLooks() { autoplay.BeforeFrame(*world_); }

void BootedGame::WorldFrame() {
    const float dt = world_->GetTime().FixedFrameTime();
    world_->Frame(dt);
    // Checked after the frame, so the frame that enters play already counts as one `dt`.
    playSeconds_ = InPlay() ? playSeconds_ + dt : 0;
}

std::vector<std::string> HeaviestLevels(BootedGame& game) {
    std::vector<std::pair<int, std::string>> weighed;
    for (const std::string& name : game.LevelNames()) {
        if (game.PlayLevel(name)) weighed.emplace_back(game.Weight(), name);
    }
    // Stable, so equal weights keep the listed order: 300, 450, 300 gives second, first, third.
    std::stable_sort(weighed.begin(), weighed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (const auto& w : weighed) out.push_back(w.second);
    return out;
}

}  // namespace bench
