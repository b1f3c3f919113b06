#include "game/level.h"

#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/quit_notice.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/wall_clock.h"
#include "engine/scene/world.h"
#include "game/camera/camera_follow.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/entity_contracts.h"
#include "game/finish.h"
#include "game/game_events.h"
#include "game/player/player.h"
#include "game/player/speed_controller.h"
#include "game/trigger_counter.h"
#include "services/i_game_factory.h"
#include "services/project_manager.h"

namespace Game {

using Infrastructure::Managers::EventParameters;
using Infrastructure::Managers::ProjectManager;

void Level::Describe(engine::TypeInfo<Level>& t) {
    t.Field("cameraOffset", &Level::cameraOffset);
    t.Field("cameraRotation", &Level::cameraRotation);
    t.Field("startPosition", &Level::startPosition);
    t.Field("explosionBufferSize", &Level::explosionBufferSize);
    t.Field("finish", &Level::finish);
    t.Field("checkToFinish", &Level::checkToFinish);
    t.Field("finishAcceleration", &Level::finishAcceleration);
    t.Field("distanceAcceleration", &Level::distanceAcceleration);
}
ENGINE_REGISTER_COMPONENT(Level)

namespace {
constexpr float kTransitionDelaySeconds = 1.0f;
// The game runs in its one scene, the first and only one it loads.
constexpr int kSceneBuildIndex = 0;


// Calls `fn` on the behaviours of type T of every active object of the level, in hierarchy order.
template <class T, class F>
void ForEachEntity(engine::SceneObject& root, F&& fn) {
    for (T* entity : root.GetComponentsInChildren<T>(false)) fn(entity);
}
}  // namespace

void Level::Init(Infrastructure::IGameFactory* gameFactory, Services::Audio::AudioService* audioService,
                 Services::Haptic::HapticService* hapticService,
                 Services::DynamicObjects::IDynamicObjects* dynamicObjects, Services::Timer::ITimerService* timerService) {
    this->gameFactory = gameFactory;
    this->audioService = audioService;
    this->hapticService = hapticService;
    this->dynamicObjects = dynamicObjects;
    this->timerService = timerService;
    InitEntities();
    // A win waits a second before the flow stores it; a quit inside that second stores it first.
    if (!quitListened) {
        quitListened = true;
        Listen(GetWorld().Get<engine::QuitNotice>().Quitting(), [this] { StoreWinOnQuit(); }, engine::BoundUntil::Destroyed);
    }
}

void Level::StoreWinOnQuit() {
    // Completing the wait runs its transition now (a finished one is left alone).
    if (state == GameState::Win) tween.Kill(true);
}

void Level::InitEntities() {
    finish->Init();
    ForEachEntity<InitableBehaviour>(Object(), [this](InitableBehaviour* e) { e->Init(this); });
}

void Level::StartEntities() {
    ForEachEntity<StartableBehaviour>(Object(), [](StartableBehaviour* e) { e->StartGame(); });
}

void Level::StopEntities() {
    ForEachEntity<StartableBehaviour>(Object(), [](StartableBehaviour* e) { e->StopGame(); });
}

void Level::StartGame() {
    isPlay = true;
    finish->StartGame();
    StartEntities();
    StartEvents();
}

void Level::StopGame() {
    isPlay = false;
    finish->StopGame();
    StopEntities();
}

void Level::HitStop() {
    engine::Time& time = GetWorld().GetTime();
    time.timeScale = kHitStopScale;
    hitStopUntil = time.unscaledTime + kHitStopSeconds;
}

void Level::Update() {
    // The hit-stop is counted in real time, frame by frame: the same frames give the same stop.
    if (hitStopUntil >= 0 && GetWorld().GetTime().unscaledTime >= hitStopUntil) {
        GetWorld().GetTime().timeScale = 1;
        hitStopUntil = -1;
    }
    if (GetWorld().Get<engine::Input>().GetKeyUp(engine::Key::A)) Win();
    if (isPlay) {
        SendPosition(gameFactory->Player()->GetTransform().Position());
        FinishChecker();
    }
}

void Level::SendPosition(const engine::Vector3& position) {
    GetWorld().Get<GameEvents>().progress.Invoke(Progress(position));
}

// With the start at z 0 and the finish at z 200, a player at z 50 gives 50 / 200 = 0.25. The two z
// values must differ, since their difference is the divisor.
float Level::Progress(const engine::Vector3& position) const {
    const float finishZ = finish->GetTransform().Position().z;
    return (position.z - startPosition.z) / (finishZ - startPosition.z);
}

bool Level::DistanceChecker() const {
    const float finishZ = finish->GetTransform().Position().z;
    // The range reaches to both sides of the finish: with a distance of 20, a finish at z 200
    // accepts z 180 to 220.
    return std::abs(finishZ - gameFactory->Player()->GetTransform().Position().z) <= distanceAcceleration;
}

void Level::FinishChecker() {
    if (!DistanceChecker()) return;
    Player* player = gameFactory->Player();
    // Nothing sets isAccelerate back to false, so this runs once per level object. The count
    // belongs to the volume as earlier frames left it, because the stretching comes afterwards.
    if (!isAccelerate && checkToFinish->Count() == 0) {
        gameFactory->CameraFollow()->Unfollow();
        isAccelerate = true;
        // The final run takes the speed over from the character's speed controller, which would
        // otherwise set its own multiplier again at the next physics step.
        if (auto* controller = player->GetComponent<SpeedController>()) controller->SetEnabled(false);
        player->Speed(finishAcceleration);
    }
    // Stretch the clear-way volume over the remaining way, for the count of the next steps.
    const engine::Vector3 p = player->GetTransform().Position();
    const engine::Vector3 f = finish->GetTransform().Position();
    engine::Transform& volume = checkToFinish->GetTransform();
    // A player at z 180 and a finish at z 200 put the centre at z 190 and the z scale at 20.
    volume.SetPosition(p + 0.5f * (f - p));
    const engine::Vector3 world = volume.LossyScale();
    volume.SetLocalScale(engine::Vector3(world.x, world.y, f.z - p.z));
}

void Level::AddEnemy(Enemies::EnemyBehaviour& enemy) {
    for (const auto& e : enemyRegistry) {
        if (e.Get() == &enemy) return;
    }
    enemyRegistry.emplace_back(enemy);
}

void Level::RemoveEnemy(const Enemies::EnemyBehaviour& enemy) {
    std::erase_if(enemyRegistry, [&](const auto& e) { return !e || e.Get() == &enemy; });
}

const std::vector<Enemies::EnemyBehaviour*>& Level::GetEnemies() {
    enemies.clear();
    for (const auto& ref : enemyRegistry) {
        Enemies::EnemyBehaviour* e = ref.Get();  // null once destroyed
        if (e && !e->IsDestroying() && e->Object().ActiveInHierarchy()) enemies.push_back(e);
    }
    return enemies;
}

void Level::DelayedReport(engine::Event<>& report) {
    tween = GetWorld().Get<engine::Tweens>().CreateSequence().AppendInterval(kTransitionDelaySeconds).AppendCallback(
        [&report] { report.Invoke(); });
}

void Level::Win() {
    if (state == GameState::Win) return;
    tween.Kill(false);
    state = GameState::Win;
    DelayedReport(GetWorld().Get<GameEvents>().won);
    EndEvents();
}

void Level::Fail() {
    if (state != GameState::Play) return;
    tween.Kill(false);
    state = GameState::Fail;
    DelayedReport(GetWorld().Get<GameEvents>().failed);
    EndEvents();
}

void Level::Restart() {
    tween.Kill(false);
    // Restart lasts just long enough for EndEvents to read it as the result. With the state back
    // at Play, a later OnDestroy calls EndEvents again, but the sent flag stops a second report.
    state = GameState::Restart;
    EndEvents();
    state = GameState::Play;
}

void Level::OnDestroy() {
    if (hitStopUntil >= 0) GetWorld().GetTime().timeScale = 1;
    // A copy destroyed while still in play (a reset from the main screen, the game quitting)
    // reports that it was left.
    if (state == GameState::Play) {
        state = GameState::Leave;
        EndEvents();
    }
    tween.Kill(false);
}

void Level::StartEvents() {
    if (_startEventsSended) return;
    _startEventsSended = true;
    try {
        _startLevelTime = GetWorld().Get<engine::WallClock>().UnixSeconds();
        if (!ProjectManager::AnalyticsAvailable(GetWorld())) return;
        EventParameters dic;
        dic.emplace_back("level_loop", int32_t(ProjectManager::GetLoop(GetWorld())));
        dic.emplace_back("level_count", int32_t(ProjectManager::GetLevelCount(GetWorld())));
        dic.emplace_back("level_number", int32_t(kSceneBuildIndex));
        dic.emplace_back("level_name", GetWorld().SceneName());
        ProjectManager::SendEvent(GetWorld(), "level_start", dic, true);
    } catch (...) {
        // Analytics never disturbs play, whatever the failure.
    }
}

void Level::EndEvents() {
    if (_endEventsSended) return;
    _endEventsSended = true;
    try {
        EventParameters dic;
        dic.emplace_back("level_loop", int32_t(ProjectManager::GetLoop(GetWorld())));
        // A level that never began (left on the main screen) has played for no time at all.
        const int64_t played = _startEventsSended ? GetWorld().Get<engine::WallClock>().UnixSeconds() - _startLevelTime : 0;
        dic.emplace_back("time", float(played));
        dic.emplace_back("level_count", int32_t(ProjectManager::GetLevelCount(GetWorld())));
        dic.emplace_back("level_number", int32_t(kSceneBuildIndex));
        dic.emplace_back("level_name", GetWorld().SceneName());
        const char* word = "win";
        switch (state) {
            case GameState::Win: word = "win"; break;
            case GameState::Fail: word = "lose"; break;
            case GameState::Leave: word = "leave"; break;
            case GameState::Restart: word = "restart"; break;
            case GameState::Play: word = "play"; break;
        }
        dic.emplace_back("result", std::string(word));
        engine::Log::Info("result: {}", word);
        ProjectManager::SendEvent(GetWorld(), "level_finish", dic, true);
    } catch (...) {
        // Analytics never disturbs play, whatever the failure.
    }
}

}  // namespace Game
