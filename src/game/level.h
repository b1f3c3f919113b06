#pragma once
// The level: hands the services to its entities, starts and stops them, reports progress, starts
// the final run when the way is clear, and reports a win or a failure (GameEvents), on which the
// game flow moves on.

#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "services/service_types.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Game::Enemies {
class EnemyBehaviour;
}

namespace Game {

class Finish;
class TriggerCounter;

class Level : public engine::Behaviour {
public:
    enum class GameState { Play = 0, Win = 1, Fail = 2, Leave = 3, Restart = 4 };

    // Camera
    engine::Vector3 cameraOffset{0, 9, -7};
    engine::Vector3 cameraRotation{40, 0, 0};  // Euler degrees
    // Player
    engine::Vector3 startPosition{0, 0, 0};  // only z is used
    // Props
    int explosionBufferSize = 64;
    engine::Ref<Finish> finish;
    engine::Ref<TriggerCounter> checkToFinish;
    float finishAcceleration = 2;
    float distanceAcceleration = 20;  // world units along z

    /// Stores the services, then initialises every active entity of the level.
    void Init(Infrastructure::IGameFactory* gameFactory, Services::Audio::AudioService* audioService,
              Services::Haptic::HapticService* hapticService,
              Services::DynamicObjects::IDynamicObjects* dynamicObjects, Services::Timer::ITimerService* timerService);
    void StartGame();
    void StopGame();
    /// Reports the progress from start to finish (GameEvents::progress; the in-game screen clamps it).
    void SendPosition(const engine::Vector3& position);
    /// 0 at `startPosition`, 1 at the finish, along z; unclamped.
    float Progress(const engine::Vector3& position) const;
    /// The enemies of the level on active objects, knocked out or not, in the order they woke
    /// (the hierarchy order of the level's copy). The list is the level's own buffer, refilled at
    /// each call from the level's registry without a walk of its tree: read it before the next
    /// call.
    const std::vector<Enemies::EnemyBehaviour*>& GetEnemies();
    /// The registry behind GetEnemies: an enemy joins the level above it as it wakes and leaves
    /// it as it is destroyed.
    void AddEnemy(Enemies::EnemyBehaviour& enemy);
    void RemoveEnemy(const Enemies::EnemyBehaviour& enemy);
    void Win();
    void Fail();
    /// A short stop on a knock-out: time runs at `kHitStopScale` for `kHitStopSeconds` of real
    /// time, then at its full rate again. A second knock-out during one restarts it.
    void HitStop();
    static constexpr float kHitStopScale = 0.1f;
    static constexpr double kHitStopSeconds = 0.06;
    void Restart();

    int Number() const { return number; }
    void SetNumber(int value) { number = value; }
    GameState State() const { return state; }
    bool IsPlay() const { return isPlay; }
    bool IsAccelerate() const { return isAccelerate; }

    Infrastructure::IGameFactory* GameFactory() const { return gameFactory; }
    Services::Audio::AudioService* AudioService() const { return audioService; }
    Services::Haptic::HapticService* HapticService() const { return hapticService; }
    Services::DynamicObjects::IDynamicObjects* DynamicObjects() const { return dynamicObjects; }
    Services::Timer::ITimerService* TimerService() const { return timerService; }

    void Update() override;
    void OnDestroy() override;

    static void Describe(engine::TypeInfo<Level>& t);

private:
    void InitEntities();
    void StartEntities();
    void StopEntities();
    bool DistanceChecker() const;
    void FinishChecker();
    void StartEvents();
    void EndEvents();
    /// Waits 1 second, then raises `report` (won or failed).
    void DelayedReport(engine::Event<>& report);
    void StoreWinOnQuit();

    Infrastructure::IGameFactory* gameFactory = nullptr;
    Services::Audio::AudioService* audioService = nullptr;
    Services::Haptic::HapticService* hapticService = nullptr;
    Services::DynamicObjects::IDynamicObjects* dynamicObjects = nullptr;
    Services::Timer::ITimerService* timerService = nullptr;
    int number = 0;
    bool isPlay = false;
    bool isAccelerate = false;
    double hitStopUntil = -1;  // unscaled time at which a running hit-stop ends
    GameState state = GameState::Play;
    engine::Tween tween;
    bool quitListened = false;
    bool _endEventsSended = false;
    bool _startEventsSended = false;
    int64_t _startLevelTime = 0;
    std::vector<engine::Ref<Enemies::EnemyBehaviour>> enemyRegistry;  // in waking order
    std::vector<Enemies::EnemyBehaviour*> enemies;  // GetEnemies' buffer, reused
};

}  // namespace Game
