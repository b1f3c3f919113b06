#pragma once
// The rendering facility of a world: knows every camera, mesh renderer, light and particle
// effect that is enabled, and hands them to a drawing backend once per frame. Without a backend
// (headless) nothing is drawn and every component keeps its state as usual.

#include <memory>
#include <vector>

#include "engine/scene/world.h"

namespace engine {

class Camera;
class MeshRenderer;
class Light;
class ParticleEffect;
class RenderSystem;

/// Draws the 3D view of a frame.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Render(RenderSystem& scene) = 0;
};

class RenderSystem : public System {
public:
    explicit RenderSystem(World& world) : System(world) {}
    ~RenderSystem() override;

    int Order() const override { return 100; }
    void OnRender() override;

    /// Installs the drawing backend (null: draw nothing).
    void SetBackend(std::unique_ptr<RenderBackend> backend) { backend_ = std::move(backend); }
    RenderBackend* Backend() const { return backend_.get(); }

    /// Enabled components, in no particular order.
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<MeshRenderer*>& MeshRenderers() const { return meshes_; }
    const std::vector<Light*>& Lights() const { return lights_; }
    const std::vector<ParticleEffect*>& ParticleEffects() const { return particles_; }
    /// The main camera (see `Camera::Main`), or null.
    Camera* MainCamera() const;
    /// The first-created enabled light, or null.
    Light* MainLight() const;
    /// A fresh seed for a particle effect's own generator, so that effects do not draw on the
    /// game's shared generator and the same world gives the same particles.
    int NextParticleSeed() { return ++particleSeeds_; }

    // Registration, by the components themselves as they are enabled and disabled.
    template <class T> void Add(std::vector<T*>& list, T* c, int& index) {
        if (index >= 0) return;
        index = int(list.size());
        list.push_back(c);
    }
    template <class T> void Remove(std::vector<T*>& list, T*, int& index) {
        if (index < 0) return;
        const int at = index;
        list[size_t(at)] = list.back();
        list.back()->registryIndex_ = at;  // the moved one (or the removed one itself when last)
        list.pop_back();
        index = -1;
    }
    std::vector<Camera*>& CameraList() { return cameras_; }
    std::vector<MeshRenderer*>& MeshList() { return meshes_; }
    std::vector<Light*>& LightList() { return lights_; }
    std::vector<ParticleEffect*>& ParticleList() { return particles_; }

private:
    std::unique_ptr<RenderBackend> backend_;
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<Light*> lights_;
    std::vector<ParticleEffect*> particles_;
    int particleSeeds_ = 0;
};

}  // namespace engine
