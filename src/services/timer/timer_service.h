#pragma once
// Named count-down timers, each on its own object under the root object "Timers".

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/scene/ref.h"
#include "services/timer/i_timer_service.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine

namespace Services::Timer {

class TimerService : public ITimerService {
public:
    static constexpr const char* MainObjectName = "Timers";

    /// Creates the root object "Timers" in `world`, which must outlive the service.
    explicit TimerService(engine::World& world);

    Timer* Get(const std::string& key) override;
    Timer* Create(const std::string& key, float time, bool hard, bool isOpen) override;
    Timer* Create(float time, bool hard, bool isOpen) override;
    void Remove(const std::string& key) override;
    void Remove(Timer* timer) override;
    void RemoveAll() override;
    void RemoveUnnamed() override;

    /// The root under which every timer object lives.
    engine::SceneObject* Root() const { return MainObject.Get(); }

private:
    void Forget(std::map<std::string, engine::Ref<Timer>>::iterator it);

    engine::World& world_;
    uint32_t NoNameTimerNumber = 0;
    engine::Ref<engine::SceneObject> MainObject;
    std::map<std::string, engine::Ref<Timer>> timers;
    std::set<std::string> unnamed_;  // keys whose timer the unnamed Create made
};

}  // namespace Services::Timer
