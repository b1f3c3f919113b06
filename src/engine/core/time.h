#pragma once
// Game time of one world. Durations in seconds; `deltaTime` is scaled by `timeScale`.

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0;           // scaled duration of the current frame
    float unscaledDeltaTime = 0;   // real duration of the current frame
    float fixedDeltaTime = 0.02f;  // duration of one physics step
    float timeScale = 1;           // 0 stops scaled time
    bool paused = false;           // the game is paused: scaled time stands still whatever timeScale says
    double time = 0;               // scaled time since the world started
    double unscaledTime = 0;       // unscaled time since the world started
    double fixedTime = 0;          // scaled time of the physics steps taken so far
    int64_t frameCount = 0;        // frames completed so far
    int targetFrameRate = -1;      // frames per second the game asks for; -1 means the platform default
    bool inFixedStep = false;      // true while FixedUpdate and the physics step run

    /// The frame time a headless run advances by: 1 / target frame rate, 1/60 s when unset.
    float FixedFrameTime() const { return targetFrameRate > 0 ? 1.0f / float(targetFrameRate) : 1.0f / 60.0f; }
};

}  // namespace engine
