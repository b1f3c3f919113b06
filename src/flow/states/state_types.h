#pragma once
// Forward declaration of the game flow's state machine, for the level, the player and the screens,
// which enter states by type.

namespace Infrastructure::States {
class GameStateMachine;
}
