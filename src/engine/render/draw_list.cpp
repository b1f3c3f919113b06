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
    for (auto& lods : opaque) {
        for (auto& v : lods) v.clear();
    }
    for (auto& lods : casters) {
        for (auto& v : lods) v.clear();
    }
    transparent.clear();
    casterCount = 0;
    castersNearZ = 0;
    shadedMin = shadedMax = Vector2(0);
}

int DrawList::OpaqueCount() const {
    int n = 0;
    for (size_t i = 0; i < size_t(BuiltInMesh::Count); ++i) n += OpaqueCount(BuiltInMesh(i));
    return n;
}

int DrawList::OpaqueCount(BuiltInMesh mesh) const {
    int n = 0;
    for (const auto& v : opaque[size_t(mesh)]) n += int(v.size());
    return n;
}

ShadowRegion ShadowRegion::Around(const Camera& cam, const Vector3& lightDir, float distance, int mapSize) {
    ShadowRegion r;
    r.mapSize = std::max(mapSize, 1);
    r.distance = distance;
    const Quaternion lightRot = LookRotation(lightDir, std::abs(lightDir.y) > 0.99f ? Vec3::forward : Vec3::up);
    r.lightView = glm::mat4_cast(glm::inverse(lightRot));
    // A sphere around the shadowed part of the view: its size does not change as the camera
    // turns, and snapping its centre to whole texels keeps shadow edges from crawling.
    const float nearD = cam.orthographic ? cam.nearClipPlane : std::max(cam.nearClipPlane, 0.01f);
    const float farD = std::max(std::min(cam.farClipPlane, distance), nearD);
    Vector3 corners[8];
    int k = 0;
    for (float d : {nearD, farD}) {
        for (float vy : {0.0f, 1.0f}) {
            for (float vx : {0.0f, 1.0f}) corners[k++] = cam.ViewportToWorldPoint({vx, vy, d});
        }
    }
    Vector3 centre(0);
    for (const Vector3& c : corners) centre += c;
    centre /= 8.0f;
    float radius = 0;
    for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - centre));
    r.radius = std::max(std::ceil(radius), 1.0f);
    Vector3 lc = Vector3(r.lightView * Vector4(centre, 1));
    const float texel = 2 * r.radius / float(r.mapSize);
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    r.centre = lc;
    return r;
}

namespace {

// The six planes of a view-projection's frustum (GL clip space), normals pointing inwards.
struct Frustum {
    Vector4 planes[6];

    explicit Frustum(const Matrix4& m) {
        const Vector4 row0{m[0][0], m[1][0], m[2][0], m[3][0]}, row1{m[0][1], m[1][1], m[2][1], m[3][1]},
            row2{m[0][2], m[1][2], m[2][2], m[3][2]}, row3{m[0][3], m[1][3], m[2][3], m[3][3]};
        planes[0] = row3 + row0;
        planes[1] = row3 - row0;
        planes[2] = row3 + row1;
        planes[3] = row3 - row1;
        planes[4] = row3 + row2;
        planes[5] = row3 - row2;
    }

    // Whether a box (centre, half extents) may be seen: false only when wholly outside a plane.
    bool MayContain(const Vector3& centre, const Vector3& extent) const {
        for (const Vector4& p : planes) {
            const Vector3 n(p);
            if (glm::dot(n, centre) + p.w + glm::dot(glm::abs(n), extent) < 0) return false;
        }
        return true;
    }
};

// Half the widest extent of a round mesh under a model matrix: the radius its outline has.
float RoundRadius(const Matrix4& model) {
    const float sx = glm::length(Vector3(model[0])), sy = glm::length(Vector3(model[1])), sz = glm::length(Vector3(model[2]));
    return 0.5f * std::max(sx, std::max(sy, sz));
}

// The light-space footprint (x, y) of the part of the view, up to `distance`, that lies between
// the heights `y0` and `y1`: where drawn things can receive a shadow. False when that part is
// empty. The vertices of a frustum cut by a horizontal slab lie on the frustum's edges, so
// clipping the twelve edges to the slab finds them all.
bool ShadowedFootprint(const Camera& cam, float distance, float y0, float y1, const Matrix4& lightView, Vector2& min,
                       Vector2& max) {
    const float nearD = std::max(cam.nearClipPlane, 0.01f);
    const float farD = std::max(std::min(cam.farClipPlane, distance), nearD);
    Vector3 c[8];
    int k = 0;
    for (float d : {nearD, farD}) {
        for (float vy : {0.0f, 1.0f}) {
            for (float vx : {0.0f, 1.0f}) c[k++] = cam.ViewportToWorldPoint({vx, vy, d});
        }
    }
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    bool any = false;
    auto add = [&](const Vector3& p) {
        const Vector2 l = Vector2(lightView * Vector4(p, 1));
        min = any ? glm::min(min, l) : l;
        max = any ? glm::max(max, l) : l;
        any = true;
    };
    for (const auto& e : kEdges) {
        const Vector3 a = c[e[0]], b = c[e[1]];
        float t0 = 0, t1 = 1;
        const float dy = b.y - a.y;
        if (std::abs(dy) < 1e-6f) {
            if (a.y < y0 || a.y > y1) continue;
        } else {
            float ta = (y0 - a.y) / dy, tb = (y1 - a.y) / dy;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) continue;
        }
        add(a + (b - a) * t0);
        add(a + (b - a) * t1);
    }
    return any;
}

bool IsRound(BuiltInMesh mesh) {
    return mesh == BuiltInMesh::Sphere || mesh == BuiltInMesh::Capsule || mesh == BuiltInMesh::Cylinder;
}

}  // namespace

void BuildDrawList(const RenderSystem& scene, const Camera& camera, DrawList& out, const ShadowRegion* shadow) {
    using SortBlock = DrawList::SortBlock;
    out.Clear();
    const Transform& ct = camera.GetTransform();
    const Vector3 camPos = ct.Position();
    const Vector3 camFwd = ct.Forward();
    const Quaternion camRot = ct.Rotation();
    const Frustum frustum(camera.ProjectionMatrix() * camera.ViewMatrix());
    // Pixels one world unit covers at unit depth (perspective) or at any depth (orthographic).
    const float screenHeight = camera.PixelSize().y;
    const float pixelsPerUnit =
        camera.orthographic
            ? screenHeight / (2 * std::max(camera.orthographicSize, 1e-4f))
            : screenHeight / (2 * std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) * 0.5f));
    const float nearD = std::max(camera.nearClipPlane, 1e-4f);
    // Light space and texels of the shadow map, for the casters.
    Matrix4 lightView(1.0f);
    float texelsPerUnit = 0, regionFarZ = 0;
    Vector2 regionMin(0), regionMax(0);
    if (shadow) {
        lightView = shadow->lightView;
        texelsPerUnit = float(shadow->mapSize) / (2 * shadow->radius);
        regionMin = Vector2(shadow->centre) - shadow->radius;
        regionMax = Vector2(shadow->centre) + shadow->radius;
        regionFarZ = shadow->centre.z + shadow->radius;
    }

    out.candidates.clear();
    bool receivers = false;  // whether anything drawn receives shadows, and between which heights
    float receiversY0 = 0, receiversY1 = 0;
    for (const MeshRenderer* r : scene.MeshRenderers()) {
        const Material& m = r->GetMaterial();
        if (m.color.a <= 0.001f) continue;  // faded out: nothing to draw, no shadow
        DrawInstance d;
        d.model = r->GetTransform().LocalToWorldMatrix();
        d.color = m.color;
        d.params = {r->receiveShadows ? 1.0f : 0.0f, m.unlit ? 1.0f : 0.0f, m.smoothness, 0};
        d.mesh = r->mesh;
        d.castShadows = shadow && r->castShadows && !m.IsTransparent();
        const Vector3 centre = Vector3(d.model[3]);
        d.depth = glm::dot(centre - camPos, camFwd);
        Vector3 mn, mx;
        r->WorldBounds(mn, mx);
        const Vector3 boxCentre = (mn + mx) * 0.5f, boxExtent = (mx - mn) * 0.5f;
        const bool round = IsRound(d.mesh);
        const float radius = round ? RoundRadius(d.model) : 0;
        if (d.castShadows) {
            // The box in light space: a caster whose box misses the region's square, or lies
            // wholly beyond it, shades nothing that is drawn.
            const Vector3 lc = Vector3(lightView * Vector4(boxCentre, 1));
            const Vector3 le = glm::abs(Vector3(lightView[0])) * boxExtent.x + glm::abs(Vector3(lightView[1])) * boxExtent.y +
                               glm::abs(Vector3(lightView[2])) * boxExtent.z;
            const bool inside = lc.x + le.x >= regionMin.x && lc.x - le.x <= regionMax.x && lc.y + le.y >= regionMin.y &&
                                lc.y - le.y <= regionMax.y && lc.z - le.z <= regionFarZ;
            if (inside) {
                DrawInstance c = d;
                c.lod = uint8_t(round ? MeshLodForRadius(radius * texelsPerUnit) : 0);
                out.candidates.push_back({c, Vector2(lc - le), Vector2(lc + le), lc.z - le.z});
            }
        }
        const bool seen = frustum.MayContain(boxCentre, boxExtent);
        if (seen && r->receiveShadows) {
            receiversY0 = receivers ? std::min(receiversY0, mn.y) : mn.y;
            receiversY1 = receivers ? std::max(receiversY1, mx.y) : mx.y;
            receivers = true;
        }
        if (!seen) continue;
        if (round) {
            const float depth = camera.orthographic ? 1.0f : std::max(d.depth - radius, nearD);
            d.lod = uint8_t(MeshLodForRadius(radius * pixelsPerUnit / depth));
        }
        if (m.IsTransparent()) {
            out.transparent.push_back(d);
        } else {
            out.opaque[size_t(d.mesh)][d.lod].push_back(d);
        }
    }

    // A shadow travels along light-space z: a caster matters only where its footprint meets
    // the footprint of the drawn part of the view that can receive one.
    Vector2 shadedMin(0), shadedMax(0);
    if (shadow && receivers &&
        ShadowedFootprint(camera, shadow->distance, receiversY0, receiversY1, lightView, shadedMin, shadedMax)) {
        out.shadedMin = shadedMin;
        out.shadedMax = shadedMax;
        for (const DrawList::Candidate& c : out.candidates) {
            if (c.lightMax.x < shadedMin.x || c.lightMin.x > shadedMax.x || c.lightMax.y < shadedMin.y ||
                c.lightMin.y > shadedMax.y) {
                continue;
            }
            out.casters[size_t(c.instance.mesh)][c.instance.lod].push_back(c.instance);
            out.castersNearZ = out.casterCount++ == 0 ? c.nearZ : std::min(out.castersNearZ, c.nearZ);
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
                out.opaque[size_t(d.mesh)][0].push_back(d);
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
