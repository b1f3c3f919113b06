#include "app/screen_sensor.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "flow/game_factory.h"
#include "game/arm/arm_elastic.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/level.h"
#include "game/player/player.h"
#include "game/props/bullet.h"
#include "game/props/default_prop.h"
#include "game/props/explosion_hit_prop.h"
#include "game/props/fracture_wall.h"

namespace app {

namespace {

// The union of the world boxes of the meshes drawn for `object` and its active descendants.
void AddDrawnBounds(const engine::SceneObject& object, engine::Vector3& lo, engine::Vector3& hi, bool& any) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components()) {
        auto* mesh = dynamic_cast<const engine::MeshRenderer*>(c.get());
        if (!mesh || !mesh->Enabled() || mesh->IsDestroying()) continue;
        engine::Vector3 a, b;
        mesh->WorldBounds(a, b);
        lo = any ? glm::min(lo, a) : a;
        hi = any ? glm::max(hi, b) : b;
        any = true;
    }
    for (const engine::Transform* child : object.GetTransform().Children()) AddDrawnBounds(child->Object(), lo, hi, any);
}

class Projector {
public:
    Projector(const engine::Camera& camera, ScreenView& view) : camera_(camera), view_(view) {}

    // Where `object` is drawn on the screen; false when nothing of it is drawn or its middle is
    // off the screen (behind the camera included).
    bool Project(const engine::SceneObject& object, engine::Vector2& at) const {
        engine::Vector3 lo, hi;
        bool any = false;
        AddDrawnBounds(object, lo, hi, any);
        if (!any) return false;
        const engine::Vector3 s = camera_.WorldToScreenPoint((lo + hi) * 0.5f);
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || s.z <= camera_.nearClipPlane) return false;
        if (s.x < 0 || s.y < 0 || s.x > view_.size.x || s.y > view_.size.y) return false;
        at = {s.x, s.y};
        return true;
    }

    void Add(DrawnKind kind, const engine::SceneObject& object) const {
        engine::Vector2 at;
        if (Project(object, at)) view_.things.push_back({kind, object.InstanceId(), at});
    }

private:
    const engine::Camera& camera_;
    ScreenView& view_;
};

template <class T, class F>
void ForEachIn(const engine::SceneObject& object, F&& f) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components()) {
        if (c->IsDestroying()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) f(*t);
    }
    for (const engine::Transform* child : object.GetTransform().Children()) ForEachIn<T>(child->Object(), f);
}

}  // namespace

bool LookAtScreen(engine::World& world, Game::Level& level, ScreenView& view) {
    view.things.clear();
    view.gloveShown = false;
    const engine::Camera* camera = engine::Camera::Main(world);
    Game::Player* player = level.GameFactory() ? level.GameFactory()->Player() : nullptr;
    if (!camera || !player) return false;
    view.size = camera->PixelSize();
    const Projector projector(*camera, view);

    // The glove is the one drawn at the end of the stretching arm.
    if (const auto* arm = player->Object().GetComponentInChildren<ArmElastic>(); arm && arm->_fakeGlove) {
        view.gloveShown = projector.Project(arm->_fakeGlove->Object(), view.glove);
    }
    // Knocked-out enemies fade to white and fall: they no longer look like a threat.
    for (const Game::Enemies::EnemyBehaviour* e : level.GetEnemies()) {
        if (e->IsEnemyAlive()) projector.Add(DrawnKind::Enemy, e->Object());
    }
    // A bullet sent back flies away from the character, which a person sees.
    world.GetScene().ForEachObjectOfType<Game::Props::Bullet>([&](const Game::Props::Bullet& b) {
        if (!b.IsPunched() && !b.IsReflect()) projector.Add(DrawnKind::Bullet, b.Object());
    });
    ForEachIn<Game::Props::ExplosionHitProp>(level.Object(), [&](const Game::Props::ExplosionHitProp& barrel) {
        if (barrel.CurrentState() != Game::Props::ExplosionHitProp::State::Explode) projector.Add(DrawnKind::Barrel, barrel.Object());
    });
    ForEachIn<FractureWall>(level.Object(), [&](const FractureWall& wall) {
        if (!wall.firstPunch) projector.Add(DrawnKind::Wall, wall.Object());
    });
    ForEachIn<Game::Props::DefaultProp>(level.Object(), [&](const Game::Props::DefaultProp& crate) {
        projector.Add(DrawnKind::Crate, crate.Object());
    });
    return true;
}

}  // namespace app
