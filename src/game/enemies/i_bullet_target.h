#pragma once
// What a returned bullet remembers it is flying at, so that two bullets never chase one enemy.

namespace Game::Props {
class Bullet;
}

namespace Game::Enemies {

/// A target a punched-back bullet can be sent at.
class IBulletTarget {
public:
    virtual ~IBulletTarget() = default;
    /// Remembers the bullet sent at this target (non-owning; a destroyed bullet counts as absent).
    virtual void SetBullet(Props::Bullet* bullet) = 0;
    /// True while the remembered bullet still exists.
    virtual bool IsBullet() const = 0;
};

}  // namespace Game::Enemies
