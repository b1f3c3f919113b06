#pragma once
// Building scene objects from checked templates (the loader in engine/assets parses and checks
// them; this turns them into object trees).

#include <vector>

namespace engine {

struct Template;
class World;
class SceneObject;
class Transform;

/// Builds a template's tree inside `world` with callbacks held back; `World::Instantiate` calls
/// this and then delivers Awake and OnEnable.
SceneObject& BuildTemplate(World& world, const Template& tmpl, Transform* parent);
/// Builds every root object of a scene template, callbacks held back likewise.
std::vector<SceneObject*> BuildScene(World& world, const Template& scene);

}  // namespace engine
