/*
 * Maps each kind of feedback to a log name and a rumble pattern, and chooses the backend that
 * plays it. The system owns one backend at a time and forwards every Play call to it.
 */
#include "engine/haptics/haptics.h"

namespace engine {

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection: return "Selection";
        case HapticKind::Success: return "Success";
        case HapticKind::Warning: return "Warning";
        case HapticKind::Failure: return "Failure";
        case HapticKind::LightImpact: return "LightImpact";
        case HapticKind::MediumImpact: return "MediumImpact";
        case HapticKind::HeavyImpact: return "HeavyImpact";
    }
    return "?";
}

RumblePattern RumbleFor(HapticKind kind) {
    // Impacts grow in strength and length; the notifications lean on the low motor, which
    // reads as "weightier", and last longer than any impact.
    switch (kind) {
        case HapticKind::Selection: return {0.0f, 0.25f, 0.03f};
        case HapticKind::LightImpact: return {0.2f, 0.4f, 0.05f};
        case HapticKind::MediumImpact: return {0.5f, 0.6f, 0.08f};
        case HapticKind::HeavyImpact: return {1.0f, 0.8f, 0.12f};
        case HapticKind::Success: return {0.3f, 0.6f, 0.15f};
        case HapticKind::Warning: return {0.55f, 0.45f, 0.2f};
        case HapticKind::Failure: return {0.85f, 0.35f, 0.35f};
    }
    return {};
}

// OpenRumbleBackend returns null when SDL's joystick subsystem fails to start; the recorder then
// steps in, so backend_ is set once construction ends. Play relies on that, as it calls through
// the pointer unchecked.
HapticsSystem::HapticsSystem(World& world) : System(world) {
    if (!world.Options().headless) SetBackend(OpenRumbleBackend());
    if (!backend_) SetBackend(std::make_unique<RecordingHaptics>(world));
}

HapticsSystem::~HapticsSystem() = default;

// recorder_ is looked up again on each change, so it never points into the backend just destroyed.
void HapticsSystem::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    backend_ = std::move(backend);
    recorder_ = dynamic_cast<RecordingHaptics*>(backend_.get());
}

}  // namespace engine
