#pragma once
// The fist's motion probe: what every enemy, prop and bullet the fist touches reads to judge the
// blow (the length of `Velocity`) and where to fly (`Dir`).

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

class PunchArm : public engine::Behaviour {
public:
    /// Frame length the velocity is expressed in: one frame of the game's 120 fps target.
    static constexpr float kReferenceFrameSeconds = 1.0f / 120.0f;
    /// Distance (world units per frame of the 120 fps target) the fist must travel from its
    /// reference point before `Dir` follows its travel rather than its forward axis.
    static constexpr float kDirectionTravel = 0.1f;

    /// Unit direction of travel, or the fist's forward axis while it has barely moved.
    engine::Vector3 Dir{0, 0, 1};
    /// The fist's displacement over the last frame, in world units per frame of the 120 fps
    /// target (not per second): the same drag speed reads the same at any frame rate.
    engine::Vector3 Velocity{0, 0, 0};

    void OnEnable() override;
    void Update() override;

    static void Describe(engine::TypeInfo<PunchArm>& t);

private:
    engine::Vector3 lastPosition{0, 0, 0};
    engine::Vector3 lastPositionDir{0, 0, 0};
    float elapsed = 0;             // scaled seconds since the last measurement
    double lastFixedTime = -1;     // physics time at the last measurement
};
