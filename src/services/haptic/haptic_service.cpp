#include "services/haptic/haptic_service.h"

#include "engine/scene/world.h"
#include "services/data/progress.h"

namespace Services::Haptic {

using engine::HapticKind;

HapticService::HapticService(engine::World& world,
                             Services::DataService::IDataService<Infrastructure::Progress>* dataService)
    : world(world), dataService(dataService), isHaptic(dataService->Data().isHaptic()) {}

HapticService::~HapticService() {
    // Its completion would touch this service.
    quietPeriod.Kill(false);
}

void HapticService::IsHaptic(bool value) {
    isHaptic = value;
    dataService->Data().isHaptic(value);
    dataService->Save();
}

void HapticService::Prepare() { world.Get<engine::HapticsSystem>(); }

void HapticService::Selection() { HapticPlay(HapticKind::Selection); }
void HapticService::Success() { HapticPlay(HapticKind::Success); }
void HapticService::Warning() { HapticPlay(HapticKind::Warning); }
void HapticService::Failure() { HapticPlay(HapticKind::Failure); }
void HapticService::LightImpact() { HapticPlay(HapticKind::LightImpact); }
void HapticService::MediumImpact() { HapticPlay(HapticKind::MediumImpact); }
void HapticService::HeavyImpact() { HapticPlay(HapticKind::HeavyImpact); }

void HapticService::HapticPlay(HapticKind kind) {
    // The switch comes first: requests while vibration is off start no quiet period.
    if (!isHaptic) return;
    // Inside the quiet period a request is dropped, never queued or upgraded.
    if (hapticCounter > 0) return;
    ++hapticCounter;
    world.Get<engine::HapticsSystem>().Play(kind);
    quietPeriod = world.Get<engine::Tweens>().CreateSequence().AppendInterval(vibroDelay).OnComplete([this] {
        --hapticCounter;
    });
}

}  // namespace Services::Haptic
