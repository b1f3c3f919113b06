#pragma once
// The game flow's state machine: one state object per state class, entered by type.

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "flow/states/state_interfaces.h"

namespace engine {
class World;
}
namespace Infrastructure {
class AllServices;
}
namespace Infrastructure::Managers {
class PrefabManager;
class UIManager;
class AudioManager;
}  // namespace Infrastructure::Managers

namespace Infrastructure::States {

class GameStateMachine {
public:
    /// Builds the state table: BootState first (it registers every service), then the others,
    /// which take their services from the registry. Then listens to what the level and the
    /// screens report (Game::GameEvents) and decides: a win or a failure enters its state, the
    /// screens' requests start, restart or move on, and the progress goes to the in-game screen.
    GameStateMachine(AllServices& services, Managers::PrefabManager* prefabManager, Managers::UIManager* uiManager,
                     Managers::AudioManager* audioManager);
    ~GameStateMachine();

    /// Exits the current state, makes `TState` current, then enters it (which may enter the next
    /// state in turn). `TState` must be in the table: another asserts, and where assertions only
    /// log, the machine stays in its current state.
    template <class TState>
    void Enter() {
        if (auto* state = dynamic_cast<TState*>(ChangeState(std::type_index(typeid(TState))))) {
            static_cast<Interfaces::IState*>(state)->Enter();
        }
    }
    template <class TState, class TPayload>
    void Enter(TPayload payload) {
        if (auto* state = dynamic_cast<TState*>(ChangeState(std::type_index(typeid(TState))))) {
            static_cast<Interfaces::IPayloadedState<TPayload>*>(state)->Enter(payload);
        }
    }

    /// The current state, or null before the first Enter.
    Interfaces::IExitableState* CurrentState() const { return currentState; }
    template <class TState> bool IsIn() const { return dynamic_cast<TState*>(currentState) != nullptr; }
    /// How many times the state `TState` has been exited (for the diagnostics and the tests).
    template <class TState> int ExitCount() const {
        const auto it = exitCounts.find(std::type_index(typeid(TState)));
        return it == exitCounts.end() ? 0 : it->second;
    }

private:
    // Exits the current state and makes `type` current; null (and no exit) when it is not in the table.
    Interfaces::IExitableState* ChangeState(std::type_index type);
    // Subscribes to the game's events; the destructor ends the subscriptions.
    void ListenToTheGame(AllServices& services, engine::World& world);
    std::vector<std::function<void()>> unsubscribe;
    std::unordered_map<std::type_index, std::unique_ptr<Interfaces::IExitableState>> states;
    Interfaces::IExitableState* currentState = nullptr;
    std::unordered_map<std::type_index, int> exitCounts;
};

}  // namespace Infrastructure::States
