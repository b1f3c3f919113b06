#pragma once
// The factory's interface: creates the level and player copies and picks the level template for a
// level number. The level, the player and the screens see only this; the game flow builds it.

#include "services/i_service.h"

namespace engine {
class SceneObject;
}
namespace Game {
class Level;
class Player;
class CameraFollow;
}  // namespace Game

namespace Infrastructure {

class IGameFactory : public IService {
public:
    /// The level component of the last level copy (null before the first load or once destroyed).
    virtual ::Game::Level* Level() = 0;
    /// The player component of the last player copy.
    virtual ::Game::Player* Player() = 0;
    /// The camera follower on the main camera or its parents, looked up once and cached.
    virtual ::Game::CameraFollow* CameraFollow() = 0;
    /// Creates a player copy at the template's own pose.
    virtual engine::SceneObject* LoadPlayer() = 0;
    /// Creates the level copy for `level` (1 and up); null below 1, and when the level's template
    /// will not load (reported; the game then quits with exit code 1).
    virtual engine::SceneObject* LoadLevel(int level) = 0;
};

}  // namespace Infrastructure
