#pragma once

#include "game/entity_contracts.h"
#include "services/service_types.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Game {

/// The finish trigger: the player entering it while armed wins the level, once.
class Finish : public StartableBehaviour {
public:
    /// Moves the finish to layer 19 and clears the first-entry flag.
    void Init();
    void Init(Level* level) override { this->level = level; }
    bool IsPlay() const override { return isPlay; }
    void StartGame() override { isPlay = true; }
    void StopGame() override { isPlay = false; }
    void OnTriggerEnter(engine::Collider& other) override;

    static void Describe(engine::TypeInfo<Finish>& t);

private:
    bool isPlay = false;
    bool firstCollide = false;
    Level* level = nullptr;
};

}  // namespace Game
