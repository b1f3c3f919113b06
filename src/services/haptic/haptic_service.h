#pragma once
// Vibration feedback, gated by the vibration switch and throttled: after one vibration starts,
// every request in the next 0.05 seconds of game time is dropped.

#include "engine/haptics/haptics.h"
#include "engine/tween/tween.h"
#include "services/i_service.h"
#include "services/data/i_data_service.h"

namespace engine {
class World;
}
namespace Infrastructure {
class Progress;
}

namespace Services::Haptic {

class HapticService : public Infrastructure::IService {
public:
    /// Takes the switch from the progress record. Vibrates through the world's haptics and times
    /// the quiet period with its tweens; the world and the data service must outlive the service.
    HapticService(engine::World& world, Services::DataService::IDataService<Infrastructure::Progress>* dataService);
    ~HapticService() override;

    bool IsHaptic() const { return isHaptic; }
    /// Sets the switch, stores it in the progress record (which writes its key), then writes the
    /// whole record.
    void IsHaptic(bool value);

    /// Opens the world's vibration device now if it is not open yet. Play calls it as it starts,
    /// so that the first vibration of a run does not open the device in the middle of a level.
    void Prepare();

    void Selection();
    void Success();
    void Warning();
    void Failure();
    void LightImpact();
    void MediumImpact();
    void HeavyImpact();

private:
    void HapticPlay(engine::HapticKind kind);

    static constexpr float vibroDelay = 0.05f;  // seconds of the quiet period
    engine::World& world;
    Services::DataService::IDataService<Infrastructure::Progress>* const dataService;
    bool isHaptic;
    int hapticCounter = 0;     // vibrations whose quiet period has not ended (0 or 1)
    engine::Tween quietPeriod;  // the running quiet period, so the service can stop it when it goes
};

}  // namespace Services::Haptic
