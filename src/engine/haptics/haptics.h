#pragma once
// Vibration: seven kinds of feedback. On desktop they rumble a connected game controller;
// where nothing can vibrate they do nothing; headless worlds record them.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/world.h"

namespace engine {

enum class HapticKind { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

/// The kind's name as written in logs ("MediumImpact").
const char* HapticKindName(HapticKind kind);

/// One rumble: the strengths of a controller's low- and high-frequency motors (0 to 1) and how
/// long they run.
struct RumblePattern {
    float lowStrength = 0;
    float highStrength = 0;
    float seconds = 0;
};
/// The rumble each kind plays.
RumblePattern RumbleFor(HapticKind kind);

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void Play(HapticKind kind) = 0;
};

struct HapticPlay {
    HapticKind kind;
    double time = 0;  // world time, seconds
    int64_t frame = 0;
};

class RecordingHaptics : public HapticsBackend {
public:
    // Room for the vibrations of a long headless run, so that recording one does not grow the list.
    explicit RecordingHaptics(const World& world) : world_(world) { plays_.reserve(1024); }
    void Play(HapticKind kind) override {
        plays_.push_back({kind, world_.GetTime().time, world_.GetTime().frameCount});
    }
    const std::vector<HapticPlay>& Plays() const { return plays_; }
    void Clear() { plays_.clear(); }

private:
    const World& world_;
    std::vector<HapticPlay> plays_;
};

class HapticsSystem : public System {
public:
    /// Headless worlds record; windowed ones rumble the first connected controller that can.
    explicit HapticsSystem(World& world);
    ~HapticsSystem() override;

    /// Plays one vibration of `kind` now (nothing when no device can vibrate).
    void Play(HapticKind kind) { backend_->Play(kind); }
    /// The recording backend, or null when a device backend is in use.
    RecordingHaptics* Recorder() { return recorder_; }
    void SetBackend(std::unique_ptr<HapticsBackend> backend);

private:
    std::unique_ptr<HapticsBackend> backend_;
    RecordingHaptics* recorder_ = nullptr;
};

/// Controller rumble through SDL; plays nothing while no controller with rumble is connected.
std::unique_ptr<HapticsBackend> OpenRumbleBackend();

}  // namespace engine
