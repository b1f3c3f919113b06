#include "engine/render/draw_list.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"

namespace engine {

void DrawList::Clear() {
    for (auto& v : opaque) v.clear();
    for (auto& v : casters) v.clear();
    transparent.clear();
    casterCount = 0;
    castersMin = castersMax = Vector3(0, 0, 0);
}

int DrawList::OpaqueCount() const {
    int n = 0;
    for (const auto& v : opaque) n += int(v.size());
    return n;
}

void BuildDrawList(const RenderSystem& scene, const Camera& camera, DrawList& out) {
    using SortBlock = DrawList::SortBlock;
    out.Clear();
    const Transform& ct = camera.GetTransform();
    const Vector3 camPos = ct.Position();
    const Vector3 camFwd = ct.Forward();
    const Quaternion camRot = ct.Rotation();

    auto addCaster = [&](const DrawInstance& d, const Vector3& mn, const Vector3& mx) {
        out.casters[size_t(d.mesh)].push_back(d);
        if (out.casterCount++ == 0) {
            out.castersMin = mn;
            out.castersMax = mx;
        } else {
            out.castersMin = glm::min(out.castersMin, mn);
            out.castersMax = glm::max(out.castersMax, mx);
        }
    };

    for (const MeshRenderer* r : scene.MeshRenderers()) {
        const Material& m = r->GetMaterial();
        if (m.color.a <= 0.001f) continue;  // faded out: nothing to draw, no shadow
        DrawInstance d;
        d.model = r->GetTransform().LocalToWorldMatrix();
        d.color = m.color;
        d.params = {r->receiveShadows ? 1.0f : 0.0f, m.unlit ? 1.0f : 0.0f, m.smoothness, 0};
        d.mesh = r->mesh;
        d.castShadows = r->castShadows && !m.IsTransparent();
        const Vector3 centre = Vector3(d.model[3]);
        d.depth = glm::dot(centre - camPos, camFwd);
        if (d.castShadows) {
            Vector3 mn, mx;
            r->WorldBounds(mn, mx);
            addCaster(d, mn, mx);
        }
        if (m.IsTransparent()) {
            out.transparent.push_back(d);
        } else {
            out.opaque[size_t(d.mesh)].push_back(d);
        }
    }

    // Transparent things are sorted as blocks: each mesh on its own, each effect's particles
    // together at the effect's depth (sorting thousands of sparks one by one costs far more than
    // it shows).
    auto& blocks = out.sortKeys;
    blocks.clear();
    for (size_t i = 0; i < out.transparent.size(); ++i) blocks.push_back({out.transparent[i].depth, uint32_t(i), 1});

    for (const ParticleEffect* fx : scene.ParticleEffects()) {
        const bool cubes = fx->shape == ParticleShape::Cube;
        const uint32_t first = uint32_t(out.transparent.size());
        for (const ParticleEffect::Particle& p : fx->Particles()) {
            const float size = fx->SizeOf(p);
            const Color c = fx->ColorOf(p);
            if (size <= 0 || c.a <= 0.001f) continue;
            DrawInstance d;
            const Vector3 pos = fx->WorldPosition(p);
            const Quaternion spin = cubes ? AngleAxis(p.spin, Vector3(1, 1, 0)) : camRot * AngleAxis(p.spin, Vec3::forward);
            // Translation × rotation × uniform scale, assembled directly.
            const glm::mat3 r = glm::mat3_cast(spin) * size;
            d.model = Matrix4(Vector4(r[0], 0), Vector4(r[1], 0), Vector4(r[2], 0), Vector4(pos, 1));
            d.color = c;
            d.params = {0, 1, 0, cubes ? 0.0f : 1.0f};  // glowing (no light, no shadow); quads are round sprites
            d.mesh = cubes ? BuiltInMesh::Cube : BuiltInMesh::Quad;
            d.castShadows = false;
            d.depth = glm::dot(pos - camPos, camFwd);
            if (c.a < 0.999f || !cubes) {
                out.transparent.push_back(d);
            } else {
                out.opaque[size_t(d.mesh)].push_back(d);
            }
        }
        const uint32_t count = uint32_t(out.transparent.size()) - first;
        if (count > 0) {
            const float depth = glm::dot(fx->GetTransform().Position() - camPos, camFwd);
            blocks.push_back({depth, first, count});
        }
    }

    // Back to front; equal depths keep their gathering order.
    std::sort(blocks.begin(), blocks.end(), [](const SortBlock& a, const SortBlock& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.first < b.first;
    });
    out.sorted.clear();
    for (const SortBlock& b : blocks) {
        out.sorted.insert(out.sorted.end(), out.transparent.begin() + b.first, out.transparent.begin() + b.first + b.count);
    }
    out.transparent.swap(out.sorted);
}

}  // namespace engine
