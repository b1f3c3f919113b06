/*
 * Poses a rig's bones from sine-driven clips. Awake records the rest pose of each bone that a
 * channel names, and Apply goes through those records alone, so a bone first named by a clip after
 * Awake stays untouched. SetBool only stores a value; the next Update picks the clip, moves the
 * blend and the shared phase on, then writes the rest pose combined with the clip pose to each
 * bone. Quaternions are kept per bone and worked out anew only when their inputs change.
 */
#include "engine/anim/animator.h"

#include <cmath>
#include <cstring>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void AnimChannel::Describe(TypeInfo<AnimChannel>& t) {
    t.Field("bone", &AnimChannel::bone);
    t.Field("rotation", &AnimChannel::rotation);
    t.Field("swing", &AnimChannel::swing);
    t.Field("bob", &AnimChannel::bob);
    t.Field("phase", &AnimChannel::phase);
    t.Field("bounce", &AnimChannel::bounce);
}
ENGINE_REGISTER_STRUCT(AnimChannel)

void AnimClip::Describe(TypeInfo<AnimClip>& t) {
    t.Field("name", &AnimClip::name);
    t.Field("parameter", &AnimClip::parameter);
    t.Field("cyclesPerSecond", &AnimClip::cyclesPerSecond);
    t.Field("channels", &AnimClip::channels);
}
ENGINE_REGISTER_STRUCT(AnimClip)

void Animator::Describe(TypeInfo<Animator>& t) {
    t.Field("clips", &Animator::clips);
    t.Field("speed", &Animator::speed);
    t.Field("blendSeconds", &Animator::blendSeconds);
}
ENGINE_REGISTER_COMPONENT(Animator)

void Animator::SetBool(const std::string& name, bool value) {
    for (auto& [n, v] : params_) {
        if (n == name) {
            v = value;
            return;
        }
    }
    params_.emplace_back(name, value);
}

bool Animator::GetBool(const std::string& name) const {
    for (const auto& [n, v] : params_) {
        if (n == name) return v;
    }
    return false;
}

// Reports the choice made by the last Apply: null before the first Update, and a value just given
// to SetBool shows here only after the next one.
const AnimClip* Animator::CurrentClip() const {
    return current_ >= 0 && current_ < int(clips.size()) ? &clips[size_t(current_)] : nullptr;
}

void Animator::Awake() {
    // Remember each animated bone's rest pose once: channels add to it.
    for (const auto& clip : clips) {
        for (const auto& ch : clip.channels) {
            Transform* b = ch.bone.Get();
            if (!b) continue;
            // A bone used by several clips or channels gets one record; a second would make Apply
            // pose it twice.
            bool known = false;
            for (const auto& r : rest_) known = known || r.bone.Get() == b;
            if (known) continue;
            Rest& r = rest_.emplace_back();
            r.bone = ch.bone;
            r.position = b->LocalPosition();
            r.rotation = b->LocalRotation();
        }
    }
}

namespace {
// Bit for bit: the same inputs give the same result, where -0 and 0 may not.
template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// The reference points into `memo` and changes with the next call on it, so the current and the
// previous pose each need a memo of their own.
const Quaternion& EulerOf(const Vector3& degrees, auto& memo) {
    if (!memo.valid || !SameBits(degrees, memo.degrees)) {
        memo.degrees = degrees;
        memo.rotation = Euler(degrees);
        memo.valid = true;
    }
    return memo.rotation;
}
}  // namespace

void Animator::Update() { Apply(GetWorld().GetTime().deltaTime); }

void Animator::Apply(float dt) {
    // The selected clip is the last whose parameter is true, else the default clip.
    int selected = -1;
    for (size_t i = 0; i < clips.size(); ++i) {
        // A clip without a parameter is taken only while nothing is selected, so it cannot
        // displace a match found earlier, and a later match replaces it. With {idle, run, jump}
        // and both parameters true, the result is 2.
        if (clips[i].parameter.empty() ? selected < 0 : GetBool(clips[i].parameter)) selected = int(i);
    }
    if (selected != current_) {
        previous_ = current_;
        current_ = selected;
        // With no previous clip there is nothing to fade from, so the new one starts at full
        // weight. Otherwise the fade starts this frame: with blendSeconds 0.2 and dt 0.05 the
        // weights are 0.25, 0.5, 0.75 and 1.
        blend_ = previous_ >= 0 && blendSeconds > 0 ? 0.0f : 1.0f;
    }
    if (current_ < 0) return;
    blend_ = blendSeconds > 0 ? std::min(1.0f, blend_ + dt / blendSeconds) : 1.0f;
    phase_ += dt * speed * clips[size_t(current_)].cyclesPerSecond;
    // Keeps the phase in one cycle, for negative speeds too: -0.25 becomes 0.75.
    phase_ -= std::floor(phase_);

    // All bones in one batch: a bone below several animated ones is marked moved once.
    const uint64_t batch = Transform::NewBatch();
    for (auto& r : rest_) {
        Transform* b = r.bone.Get();
        if (!b) continue;
        auto pose = [&](int clipIndex, Vector3& euler, Vector3& offset) {
            euler = Vector3(0);
            offset = Vector3(0);
            if (clipIndex < 0) return;
            for (const auto& ch : clips[size_t(clipIndex)].channels) {
                if (ch.bone.Get() != b) continue;
                const float s = std::sin(2.0f * glm::pi<float>() * (phase_ + ch.phase));
                euler += ch.rotation + ch.swing * s;
                offset += ch.bob * (ch.bounce ? std::abs(s) : s);
            }
        };
        Vector3 eNow, oNow, ePrev, oPrev;
        pose(current_, eNow, oNow);
        pose(previous_, ePrev, oPrev);
        const float w = previous_ >= 0 ? blend_ : 1.0f;
        const Quaternion& qNow = EulerOf(eNow, r.now);
        const Quaternion& qPrev = EulerOf(ePrev, r.previous);
        if (!r.blended || !SameBits(qPrev, r.blendedFrom) || !SameBits(qNow, r.blendedTo) ||
            !SameBits(w, r.blendedWeight)) {
            r.blendedFrom = qPrev;
            r.blendedTo = qNow;
            r.blendedWeight = w;
            r.local = r.rotation * Slerp(qPrev, qNow, w);
            r.blended = true;
        }
        b->SetLocalPositionAndRotation(r.position + LerpUnclamped(oPrev, oNow, w), r.local, batch);
    }
}

}  // namespace engine
