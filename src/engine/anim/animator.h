#pragma once
// Procedural animation of a rig's bones: clips are sine-driven bone rotations and offsets defined
// in templates, selected by bool parameters and blended when the selection changes.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

class Transform;

/// One bone's motion within a clip: local rotation = `rotation` + `swing` · sin(2π(cycles · t + phase))
/// in Euler degrees, local position = rest + `bob` · |sin(...)| (a bounce twice per cycle when
/// `bounce`, else a plain sine).
struct AnimChannel {
    Ref<Transform> bone;
    Vector3 rotation{0, 0, 0};  // Euler degrees added to the bone's rest rotation
    Vector3 swing{0, 0, 0};     // Euler degrees of amplitude
    Vector3 bob{0, 0, 0};       // local offset amplitude, world units
    float phase = 0;            // fraction of a cycle
    bool bounce = false;        // bob follows |sin|: up twice per cycle, as a running body does

    static void Describe(TypeInfo<AnimChannel>& t);
};

/// A named pose or cycle. A clip with a `parameter` plays while that bool parameter is true; the
/// clip without one is the default (idle).
struct AnimClip {
    std::string name;
    std::string parameter;       // bool parameter that selects this clip; empty: the default clip
    float cyclesPerSecond = 1;   // at playback speed 1
    std::vector<AnimChannel> channels;

    static void Describe(TypeInfo<AnimClip>& t);
};

class Animator : public Behaviour {
public:
    std::vector<AnimClip> clips;
    float speed = 1;           // playback speed multiplier
    float blendSeconds = 0.2f; // cross-fade time when the selected clip changes

    /// Sets a bool parameter (created on first use).
    void SetBool(const std::string& name, bool value);
    /// Value of a bool parameter; false when never set.
    bool GetBool(const std::string& name) const;
    /// The clip now selected by the parameters (null when there are no clips).
    const AnimClip* CurrentClip() const;
    /// Weight of the current clip in the blend, 0 to 1.
    float BlendWeight() const { return blend_; }

    void Awake() override;
    void Update() override;

    static void Describe(TypeInfo<Animator>& t);

private:
    void Apply(float dt);
    // The last quaternion worked out from Euler angles, and the angles (compared bit for bit).
    struct EulerMemo {
        Vector3 degrees{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool valid = false;
    };
    struct Rest {
        Ref<Transform> bone;
        Vector3 position;
        Quaternion rotation;
        // A bone's angles often stay put from frame to frame (a channel without swing, no
        // previous clip): then its rotation is the one worked out last time.
        EulerMemo now, previous;
        Quaternion blendedFrom{1.0f, 0.0f, 0.0f, 0.0f}, blendedTo{1.0f, 0.0f, 0.0f, 0.0f};
        float blendedWeight = 0;
        Quaternion local{1.0f, 0.0f, 0.0f, 0.0f};  // rotation * Slerp(blendedFrom, blendedTo, weight)
        bool blended = false;
    };
    std::vector<std::pair<std::string, bool>> params_;
    std::vector<Rest> rest_;
    int current_ = -1;
    int previous_ = -1;
    float blend_ = 1;
    float phase_ = 0;  // cycles played, at the current speed
};

}  // namespace engine
