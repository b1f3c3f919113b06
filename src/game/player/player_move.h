#pragma once

#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

/// A stand-alone mover: pushes its object forward and keeps the main camera behind it.
class PlayerMove : public engine::Behaviour {
public:
    float speed = 5;         // units per second
    float camOffsetZ = -7;   // along the object's forward axis; negative is behind
    float camOffsetY = 9;    // height above the object

    void Update() override;

    static void Describe(engine::TypeInfo<PlayerMove>& t);
};
