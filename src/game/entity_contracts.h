#pragma once
// The contracts of a level's entities: receive the level, then start and stop with play.

#include "engine/scene/component.h"

namespace Game {

class Level;

/// An entity that receives the level that owns it.
class InitableBehaviour : public engine::Behaviour {
public:
    virtual void Init(Level* level) = 0;
};

/// An entity that acts only while the level is in play.
class StartableBehaviour : public InitableBehaviour {
public:
    virtual bool IsPlay() const = 0;
    virtual void StartGame() = 0;
    virtual void StopGame() = 0;
};

}  // namespace Game
