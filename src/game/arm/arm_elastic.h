#pragma once
// The visible arm's stretch: while a finger is down and the drag target is beyond the arm's
// reach, the fake arm slides out towards it and the forearm thins; afterwards both spring back.
// The glove keeps its size however the forearm is scaled.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
}  // namespace engine

class Stabilizer;

class ArmElastic : public engine::Behaviour {
public:
    /// Degrees a stabilizer may stand off square to the flex arm and still let the arm stretch.
    static constexpr float kSquareTolerance = 3;

    engine::Ref<engine::Transform> _fakeArm;      // slides along its parent's up axis
    engine::Ref<engine::Transform> _fakeForeArm;  // thins
    engine::Ref<engine::Transform> _fakeGlove;    // keeps a world scale of one
    float _maxDistance = 1;        // shoulder-to-target distance beyond which the arm extends
    float _maxDistanceScale = 1;   // and beyond which the forearm thins
    float elasticSpeedUp = 3;      // per second: stretching, and the forearm's return
    float elasticSpeedBack = 6;    // per second: the arm sliding back
    float _maxDistanceTease = 1;   // largest extension, in the fake arm's parent's units
    engine::Vector3 _elasticMinSize{1, 0.3f, 0.3f};  // the forearm's scale at full stretch
    engine::Ref<engine::Transform> _target;       // the drag target
    engine::Ref<engine::Transform> _startPoint;   // the shoulder
    float stabilizerWeight = 0.5f;  // mass given to every stabilizer under the arm
    engine::Ref<engine::Transform> _flexArm;      // the segment the stabilizers stand square to

    /// True when every stabilizer but the first stands within 3 degrees of square to the flex arm.
    bool IsCanTease() const;
    /// Between a finger down and a finger up.
    bool IsTease() const { return _tease; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    static void Describe(engine::TypeInfo<ArmElastic>& t);

private:
    void FingerUpdate();
    void SlideBack(float dt);
    void ScaleForeArmTowards(const engine::Vector3& goal, float dt);

    std::vector<engine::Ref<Stabilizer>> _stabilizers;
    engine::Vector3 _prevPos{0, 0, 0};
    engine::Vector3 _startPos{0, 0, 0};
    bool _tease = false;
    bool started = false;
};
