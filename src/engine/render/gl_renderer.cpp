// The GL backend: gradient sky, one directional light with hemisphere ambient and a soft
// shadow map, instanced meshes, transparent instances sorted back to front.
//
// Shaders are written for GLSL ES 3.00; a desktop GL 3.3 core context takes the same code with
// another #version line. GL functions are loaded through SDL from whatever context is current.

#include "engine/render/gl_renderer.h"

#include <SDL.h>
#include <imgui.h>

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <span>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/light.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

#define SPRINGFIST_GL_FUNCTIONS(X)                                                                           \
    X(GETSTRING, GetString) X(GETERROR, GetError) X(VIEWPORT, Viewport) X(CLEARCOLOR, ClearColor)             \
    X(CLEAR, Clear) X(CLEARDEPTHF, ClearDepthf) X(ENABLE, Enable) X(DISABLE, Disable) X(DEPTHMASK, DepthMask) \
    X(DEPTHFUNC, DepthFunc) X(BLENDFUNCSEPARATE, BlendFuncSeparate) X(CULLFACE, CullFace)                     \
    X(FRONTFACE, FrontFace) X(POLYGONOFFSET, PolygonOffset) X(COLORMASK, ColorMask)                           \
    X(CREATESHADER, CreateShader) X(SHADERSOURCE, ShaderSource) X(COMPILESHADER, CompileShader)               \
    X(GETSHADERIV, GetShaderiv) X(GETSHADERINFOLOG, GetShaderInfoLog) X(DELETESHADER, DeleteShader)           \
    X(CREATEPROGRAM, CreateProgram) X(ATTACHSHADER, AttachShader) X(DETACHSHADER, DetachShader) X(LINKPROGRAM, LinkProgram)                 \
    X(GETPROGRAMIV, GetProgramiv) X(GETPROGRAMINFOLOG, GetProgramInfoLog) X(DELETEPROGRAM, DeleteProgram)     \
    X(USEPROGRAM, UseProgram) X(GETUNIFORMLOCATION, GetUniformLocation) X(UNIFORM1I, Uniform1i)               \
    X(UNIFORM1F, Uniform1f) X(UNIFORM2F, Uniform2f) X(UNIFORM3F, Uniform3f) X(UNIFORM4F, Uniform4f)           \
    X(UNIFORMMATRIX4FV, UniformMatrix4fv) X(GENBUFFERS, GenBuffers) X(DELETEBUFFERS, DeleteBuffers)           \
    X(BINDBUFFER, BindBuffer) X(BUFFERDATA, BufferData) X(BUFFERSUBDATA, BufferSubData)                       \
    X(GENVERTEXARRAYS, GenVertexArrays) X(DELETEVERTEXARRAYS, DeleteVertexArrays)                             \
    X(BINDVERTEXARRAY, BindVertexArray) X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray)                   \
    X(VERTEXATTRIBPOINTER, VertexAttribPointer) X(VERTEXATTRIBDIVISOR, VertexAttribDivisor)                   \
    X(DRAWELEMENTSINSTANCED, DrawElementsInstanced) X(DRAWARRAYS, DrawArrays) X(GENTEXTURES, GenTextures)     \
    X(DELETETEXTURES, DeleteTextures) X(BINDTEXTURE, BindTexture) X(TEXIMAGE2D, TexImage2D)                   \
    X(TEXPARAMETERI, TexParameteri) X(ACTIVETEXTURE, ActiveTexture) X(GENFRAMEBUFFERS, GenFramebuffers)       \
    X(DELETEFRAMEBUFFERS, DeleteFramebuffers) X(BINDFRAMEBUFFER, BindFramebuffer)                             \
    X(FRAMEBUFFERTEXTURE2D, FramebufferTexture2D) X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus)           \
    X(DRAWBUFFERS, DrawBuffers) X(READBUFFER, ReadBuffer) X(READPIXELS, ReadPixels)                           \
    X(PIXELSTOREI, PixelStorei) X(GETINTEGERV, GetIntegerv) X(SCISSOR, Scissor) X(BLENDEQUATION, BlendEquation) X(DRAWELEMENTS, DrawElements)

// Expands the list twice: once into null pointers, once into the lookups that fill them. `Load`
// needs a current context and stops at the first name it cannot find, so after a failure the later
// members are still null. `g_glLoaded` is set only after a full load.
struct GlApi {
#define SPRINGFIST_GL_MEMBER(U, Name) PFNGL##U##PROC Name = nullptr;
    SPRINGFIST_GL_FUNCTIONS(SPRINGFIST_GL_MEMBER)
#undef SPRINGFIST_GL_MEMBER

    // Returns the name of the first function the context lacks, or null when all loaded.
    const char* Load() {
#define SPRINGFIST_GL_LOAD(U, Name)                                                       \
    Name = reinterpret_cast<PFNGL##U##PROC>(SDL_GL_GetProcAddress("gl" #Name));            \
    if (!Name) return "gl" #Name;
        SPRINGFIST_GL_FUNCTIONS(SPRINGFIST_GL_LOAD)
#undef SPRINGFIST_GL_LOAD
        return nullptr;
    }
};

// One set of loaded functions per process: every context of this program is the same kind.
GlApi g_gl;
// The gate for the free functions below, which return early while it is false instead of calling
// through null pointers. `CreateGlRenderer` sets it once and nothing here clears it, so it does
// not tell whether a context is still current.
bool g_glLoaded = false;
// Runs on from frame to frame and is never reset, so a per-frame figure is the difference between
// two readings. The shadow pass, the sky and the mesh draws add to it; `GuiDrawer` does not.
uint64_t g_drawCalls = 0;  // draw calls issued so far, for the benchmarks
uint64_t g_triangles = 0;  // triangles those draws submitted (the sky's one included)

// The shadow map covers only the part of the view that can receive a shadow (a square some 45
// units wide on a level): 1024 texels make it finer than a texel a screen pixel near the camera.
constexpr int kShadowMapSize = 1024;
constexpr float kShadowDistance = 60;   // world units of the view that receive shadows
constexpr float kShadowSideStep = 4;    // world units the covered square's side grows by
constexpr float kShadowTapStep = 0.05f;  // world units from the shadow lookup's centre to a tap, along x and y
// 16 + 4 + 4 floats, or 96 bytes. The copy offsets in `Append`, the six vec4 attributes in
// `DrawRuns` and locations 2 to 7 of the mesh shader all depend on this layout and have to change
// with it.
constexpr int kFloatsPerInstance = 24; // model matrix, colour, params
// Under a threaded GL dispatch (Mesa's glthread) an upload larger than one queued command
// (8 KiB there) stops the caller until everything queued before it has run, and then the caller
// runs the rest of the queue itself. Instance data goes up in pieces that fit in the queue.
constexpr size_t kUploadPieceBytes = 4096;

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec3 vShadowPos;
out vec4 vParams;
out vec2 vLocal;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vLocal = aPos.xy;
    vec4 wp = model * vec4(aPos, 1.0);
    vWorldPos = wp.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vColor = iColor;
    vParams = iParams;
    vShadowPos = (uLightViewProj * wp).xyz;
    gl_Position = uViewProj * wp;
}
)";

const char* kMeshFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec3 vShadowPos;
in vec4 vParams;
in vec2 vLocal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowStrength;
uniform int uShadowsOn;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStep;  // one step of the taps' square, in map coordinates
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

// Four taps of the map, each a filtered comparison of the 2 by 2 texels around it, on a rotated
// square about two texels wide (no two taps share a row or a column, so that stair-stepped
// edges of thin casters blur out): a soft penumbra for under half the lookups of a 3 by 3
// grid (the software rasteriser pays for every lookup of every pixel).
float Tap(vec3 p, float x, float y) {
    return textureLod(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowStep, p.z), 0.0);
}
float ShadowAt(vec3 n) {
    vec3 p = vShadowPos * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0);
    p.z -= 0.0006 + 0.0025 * slope;
    return (Tap(p, -0.4, -1.2) + Tap(p, 1.2, -0.4) + Tap(p, 0.4, 1.2) + Tap(p, -1.2, 0.4)) * 0.25;
}

void main() {
    vec3 base = vColor.rgb;
#ifdef UNLIT
    vec3 color = base;
    float alpha = vColor.a;
    // Particle sprites are round and soft-edged within their quads.
    if (vParams.w > 0.5) alpha *= 1.0 - smoothstep(0.25, 0.5, length(vLocal));
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndotl = max(dot(n, -uLightDir), 0.0);
    float lit = 1.0;
    if (uShadowsOn == 1 && vParams.x > 0.5) lit = 1.0 - uShadowStrength * (1.0 - ShadowAt(n));
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 viewDir = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(viewDir - uLightDir);
    float gloss = vParams.z;
    float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss)) * gloss * 0.6 * lit * step(0.0001, ndotl);
    // A soft rim keeps the silhouettes of the toy-like figures readable against the ground.
    float facing = 1.0 - max(dot(n, viewDir), 0.0);
    float rim = facing * facing * facing * 0.12;
    vec3 color = base * (ambient + uLightColor * ndotl * lit) + uLightColor * specular + rim;
    float alpha = vColor.a;
#endif
    if (alpha <= 0.002) discard;
    float dist = length(vWorldPos - uCameraPos);
    float fog = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 0.85);
    fragColor = vec4(mix(color, uFogColor, fog), alpha);
}
)";

// Uses the same locations as the mesh shader for position and model matrix, so the same vertex
// arrays and `DrawRuns` serve both passes. The normal, colour and params attributes stay enabled
// but go unread here.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
}
)";

// Empty because the shadow framebuffer has no colour target; the rasteriser writes the depth by
// itself.
const char* kDepthFragment = R"(
precision mediump float;
void main() {}
)";

// The sky is drawn after the opaque meshes, at the far plane, where nothing has been drawn: on a
// level seen from above that is a sliver of the screen. The view ray's direction is affine across
// the screen (the near and far planes' points are), so the vertices compute it and the pixels
// only normalise it.
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
precision highp float;
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
    float e = normalize(vDir).y;
    vec3 c = e >= 0.0 ? mix(uHorizon, uTop, pow(clamp(e, 0.0, 1.0), 0.55))
                      : mix(uHorizon, uBottom, pow(clamp(-e, 0.0, 1.0), 0.45));
    fragColor = vec4(c, 1.0);
}
)";

// The vertex array remembers the index buffer and the two per-vertex attributes, so binding `vao`
// is enough to select a mesh. Only its instance attributes are pointed anew before each draw.
struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// A program from the two stages, each after the version line; 0 and `error` naming `label` and
// the stage when either does not compile or they do not link.
GLuint CompileProgram(const char* version, const char* vs, const char* fs, const char* label, std::string& error) {
    GlApi& gl = g_gl;
    auto stage = [&](GLenum kind, const char* src) -> GLuint {
        const GLuint s = gl.CreateShader(kind);
        const char* parts[] = {version, src};
        gl.ShaderSource(s, 2, parts, nullptr);
        gl.CompileShader(s);
        GLint ok = 0;
        gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string(label) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                    " shader does not compile: " + log;
            gl.DeleteShader(s);
            return 0;
        }
        return s;
    };
    const GLuint v = stage(GL_VERTEX_SHADER, vs);
    if (!v) return 0;
    const GLuint f = stage(GL_FRAGMENT_SHADER, fs);
    if (!f) {
        gl.DeleteShader(v);
        return 0;
    }
    const GLuint p = gl.CreateProgram();
    gl.AttachShader(p, v);
    gl.AttachShader(p, f);
    gl.LinkProgram(p);
    // Detached, the stages are deleted now: an attached shader lives as long as its program,
    // and with it the compiler's whole tree of it, which the linked program no longer needs.
    gl.DetachShader(p, v);
    gl.DetachShader(p, f);
    gl.DeleteShader(v);
    gl.DeleteShader(f);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string(label) + " shaders do not link: " + log;
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

class GlRenderer final : public RenderBackend {
public:
    ~GlRenderer() override;
    bool Init(bool glslEs, std::string& error);
    void Render(RenderSystem& scene) override;

private:
    struct Run {
        BuiltInMesh mesh;
        uint8_t lod;
        size_t first, count;  // instances in the uploaded buffer
        bool unlit;           // drawn with the unlit program (glowing particles)
    };
    struct InstanceBuffer {
        GLuint name = 0;
        // What the GL storage can hold, not what it holds now. `Upload` only ever raises it.
        size_t capacity = 0;  // instances
    };
    // Adds a range of instances to the staging buffer as one draw.
    void Append(const std::vector<DrawInstance>& list, size_t first, size_t count, std::vector<Run>& runs);
    void Upload(InstanceBuffer& buffer);
    // Draws the runs; `choosePrograms` switches between the lit and the unlit mesh programs.
    void DrawRuns(const InstanceBuffer& buffer, std::span<const Run> runs, bool choosePrograms = true);
    // The light's view and projection onto the shadow map, and the side of the square it covers.
    Matrix4 ShadowMatrix(const ShadowRegion& region, float& side) const;

    GlApi& gl = g_gl;
    GLuint meshProgram_ = 0, unlitProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0, skyVao_ = 0;
    // The shadow pass and the main pass each have their own buffer, so that filling the second
    // never waits for the first to be drawn.
    InstanceBuffer shadowInstances_, mainInstances_;
    std::vector<Run> shadowRuns_, mainRuns_, transparentRuns_;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    MeshBuffers meshes_[size_t(BuiltInMesh::Count)][kMeshLodCount];
    DrawList list_;
    std::vector<float> staging_;
    // Uniform locations of the mesh program.
    GLint uViewProj_ = -1, uLightViewProj_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbientSky_ = -1,
          uAmbientGround_ = -1, uShadowStrength_ = -1, uShadowsOn_ = -1, uShadowMap_ = -1, uShadowStep_ = -1,
          uCameraPos_ = -1, uFogColor_ = -1, uFogRange_ = -1;
    GLint uUnlitViewProj_ = -1, uUnlitCameraPos_ = -1, uUnlitFogColor_ = -1, uUnlitFogRange_ = -1;
    GLint uDepthLightViewProj_ = -1, uSkyInv_ = -1, uSkyTop_ = -1, uSkyHorizon_ = -1, uSkyBottom_ = -1;
};

GlRenderer::~GlRenderer() {
    for (auto& lods : meshes_) {
        for (MeshBuffers& m : lods) {
            gl.DeleteVertexArrays(1, &m.vao);
            gl.DeleteBuffers(1, &m.vbo);
            gl.DeleteBuffers(1, &m.ibo);
        }
    }
    gl.DeleteBuffers(1, &shadowInstances_.name);
    gl.DeleteBuffers(1, &mainInstances_.name);
    gl.DeleteVertexArrays(1, &skyVao_);
    gl.DeleteFramebuffers(1, &shadowFbo_);
    gl.DeleteTextures(1, &shadowTex_);
    gl.DeleteProgram(meshProgram_);
    gl.DeleteProgram(unlitProgram_);
    gl.DeleteProgram(depthProgram_);
    gl.DeleteProgram(skyProgram_);
}

bool GlRenderer::Init(bool glslEs, std::string& error) {
    const char* version = glslEs ? "#version 300 es\n" : "#version 330 core\n";
    meshProgram_ = CompileProgram(version, kMeshVertex, kMeshFragment, "mesh", error);
    // The same stages without light or shadows, for what glows (particles): drawn with the lit
    // program, they would pay for its lighting and shadow lookups in every pixel.
    const std::string unlitVersion = std::string(version) + "#define UNLIT 1\n";
    unlitProgram_ = meshProgram_ ? CompileProgram(unlitVersion.c_str(), kMeshVertex, kMeshFragment, "unlit mesh", error) : 0;
    depthProgram_ = unlitProgram_ ? CompileProgram(version, kDepthVertex, kDepthFragment, "shadow", error) : 0;
    skyProgram_ = depthProgram_ ? CompileProgram(version, kSkyVertex, kSkyFragment, "sky", error) : 0;
    if (!skyProgram_) return false;

    auto loc = [&](GLuint p, const char* n) { return gl.GetUniformLocation(p, n); };
    uViewProj_ = loc(meshProgram_, "uViewProj");
    uLightViewProj_ = loc(meshProgram_, "uLightViewProj");
    uLightDir_ = loc(meshProgram_, "uLightDir");
    uLightColor_ = loc(meshProgram_, "uLightColor");
    uAmbientSky_ = loc(meshProgram_, "uAmbientSky");
    uAmbientGround_ = loc(meshProgram_, "uAmbientGround");
    uShadowStrength_ = loc(meshProgram_, "uShadowStrength");
    uShadowsOn_ = loc(meshProgram_, "uShadowsOn");
    uShadowMap_ = loc(meshProgram_, "uShadowMap");
    uShadowStep_ = loc(meshProgram_, "uShadowStep");
    uCameraPos_ = loc(meshProgram_, "uCameraPos");
    uFogColor_ = loc(meshProgram_, "uFogColor");
    uFogRange_ = loc(meshProgram_, "uFogRange");
    uUnlitViewProj_ = loc(unlitProgram_, "uViewProj");
    uUnlitCameraPos_ = loc(unlitProgram_, "uCameraPos");
    uUnlitFogColor_ = loc(unlitProgram_, "uFogColor");
    uUnlitFogRange_ = loc(unlitProgram_, "uFogRange");
    uDepthLightViewProj_ = loc(depthProgram_, "uLightViewProj");
    uSkyInv_ = loc(skyProgram_, "uInvViewProj");
    uSkyTop_ = loc(skyProgram_, "uTop");
    uSkyHorizon_ = loc(skyProgram_, "uHorizon");
    uSkyBottom_ = loc(skyProgram_, "uBottom");

    gl.GenBuffers(1, &shadowInstances_.name);
    gl.GenBuffers(1, &mainInstances_.name);
    for (size_t i = 0; i < size_t(BuiltInMesh::Count) * kMeshLodCount; ++i) {
        const BuiltInMesh mesh = BuiltInMesh(i / kMeshLodCount);
        const int lod = int(i % kMeshLodCount);
        const MeshData& data = GetBuiltInMesh(mesh, lod);
        MeshBuffers& m = meshes_[size_t(mesh)][lod];
        gl.GenVertexArrays(1, &m.vao);
        gl.BindVertexArray(m.vao);
        gl.GenBuffers(1, &m.vbo);
        gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                      GL_STATIC_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                               reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        gl.GenBuffers(1, &m.ibo);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
                      GL_STATIC_DRAW);
        m.indexCount = GLsizei(data.indices.size());
        for (GLuint a = 2; a <= 7; ++a) {
            gl.EnableVertexAttribArray(a);
            gl.VertexAttribDivisor(a, 1);
        }
    }
    gl.BindVertexArray(0);
    gl.GenVertexArrays(1, &skyVao_);

    gl.GenTextures(1, &shadowTex_);
    gl.BindTexture(GL_TEXTURE_2D, shadowTex_);
    // 16-bit depth: half the memory of 24 bits (which drivers keep in 32), and over the map's
    // depth range its steps stay far below the bias the lookup already allows.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                  GL_UNSIGNED_SHORT, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl.GenFramebuffers(1, &shadowFbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    gl.DrawBuffers(1, &none);
    gl.ReadBuffer(GL_NONE);
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map framebuffer is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void GlRenderer::Append(const std::vector<DrawInstance>& list, size_t first, size_t count, std::vector<Run>& runs) {
    const size_t at = staging_.size();
    staging_.resize(at + count * kFloatsPerInstance);
    float* out = staging_.data() + at;
    for (size_t i = 0; i < count; ++i) {
        const DrawInstance& d = list[first + i];
        // Lit and unlit instances go in runs of their own, each drawn by its program.
        const bool unlit = d.params.y > 0.5f;
        const size_t index = (at / kFloatsPerInstance) + i;
        if (i == 0 || runs.back().unlit != unlit) {
            runs.push_back({d.mesh, d.lod, index, 0, unlit});
        }
        ++runs.back().count;
        std::copy_n(glm::value_ptr(d.model), 16, out);
        std::copy_n(glm::value_ptr(d.color), 4, out + 16);
        std::copy_n(glm::value_ptr(d.params), 4, out + 20);
        out += kFloatsPerInstance;
    }
}

void GlRenderer::Upload(InstanceBuffer& buffer) {
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer.name);
    const size_t count = staging_.size() / kFloatsPerInstance;
    if (count > buffer.capacity) {
        // At least doubles, so that slowly rising counts seldom reallocate: with room for 100, a
        // need of 120 gives 200 and a need of 250 gives 250. The new storage starts without
        // contents, which is fine because the whole staging buffer is written next.
        buffer.capacity = std::max(count, buffer.capacity * 2);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(buffer.capacity * kFloatsPerInstance * sizeof(float)), nullptr,
                      GL_DYNAMIC_DRAW);
    }
    const size_t bytes = staging_.size() * sizeof(float);
    const auto* data = reinterpret_cast<const unsigned char*>(staging_.data());
    // 100 instances are 9600 bytes and go up as 4096, 4096 and 1408. With nothing staged the loop
    // does not run.
    for (size_t at = 0; at < bytes; at += kUploadPieceBytes) {
        gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(std::min(kUploadPieceBytes, bytes - at)), data + at);
    }
}

void GlRenderer::DrawRuns(const InstanceBuffer& buffer, std::span<const Run> runs, bool choosePrograms) {
    const GLsizei stride = kFloatsPerInstance * sizeof(float);
    int current = -1;  // the program in use: 0 lit, 1 unlit
    for (const Run& r : runs) {
        if (choosePrograms && int(r.unlit) != current) {
            current = int(r.unlit);
            gl.UseProgram(r.unlit ? unlitProgram_ : meshProgram_);
        }
        const MeshBuffers& m = meshes_[size_t(r.mesh)][r.lod];
        gl.BindVertexArray(m.vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffer.name);
        const size_t base = r.first * size_t(stride);
        for (GLuint a = 0; a < 6; ++a) {
            gl.VertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + size_t(a) * 16));
        }
        gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, GLsizei(r.count));
        ++g_drawCalls;
        g_triangles += uint64_t(m.indexCount / 3) * r.count;
    }
}

Matrix4 GlRenderer::ShadowMatrix(const ShadowRegion& region, float& side) const {
    const Vector3& lc = region.centre;
    const float radius = region.radius;
    // The map covers the square around the part of the view that can receive a shadow. Its
    // side grows in whole steps and its centre moves in whole texels, so that shadow edges do
    // not crawl as the camera moves.
    const Vector2 extent = list_.shadedMax - list_.shadedMin;
    side = std::max(std::ceil((std::max(extent.x, extent.y) + 1) / kShadowSideStep) * kShadowSideStep, kShadowSideStep);
    const float texel = side / float(kShadowMapSize);
    const Vector2 centre = glm::floor((list_.shadedMin + list_.shadedMax) * 0.5f / texel) * texel;
    // Casters behind the view (towards the light) must still land in the map.
    float zMin = lc.z - radius;
    if (list_.casterCount > 0) zMin = std::min(zMin, list_.castersNearZ);
    zMin = std::max(zMin, lc.z - radius - 200.0f);
    const float h = side * 0.5f;
    const Matrix4 proj = glm::orthoLH_NO(centre.x - h, centre.x + h, centre.y - h, centre.y + h, zMin - 1, lc.z + radius);
    return proj * region.lightView;
}

void GlRenderer::Render(RenderSystem& scene) {
    const Vector2 screen = scene.GetWorld().Get<Input>().ScreenSize();
    const GLsizei w = GLsizei(screen.x), h = GLsizei(screen.y);
    Camera* cam = scene.MainCamera();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, w, h);
    gl.DepthMask(GL_TRUE);
    if (!cam) {
        gl.ClearColor(0.12f, 0.12f, 0.14f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const float aspect = screen.x / screen.y;
    const Matrix4 viewProj = cam->ProjectionMatrix(aspect) * cam->ViewMatrix();
    Light* light = scene.MainLight();
    ShadowRegion region;
    const bool shadowing = light && light->shadows;
    if (shadowing) region = ShadowRegion::Around(*cam, light->Direction(), kShadowDistance, kShadowMapSize);
    BuildDrawList(scene, *cam, list_, shadowing ? &region : nullptr);

    // Shadow map.
    Matrix4 lightViewProj(1.0f);
    float shadowStep = 0;
    const bool shadows = shadowing && list_.casterCount > 0;
    if (shadows) {
        float side = 0;
        lightViewProj = ShadowMatrix(region, side);
        shadowStep = kShadowTapStep / side;
        gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        gl.Viewport(0, 0, kShadowMapSize, kShadowMapSize);
        gl.ClearDepthf(1);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LESS);
        // Closed meshes draw only their faces towards the light: the nearest surface of one
        // always is such a face, so the map is the same and the rasteriser sets up half the
        // triangles. Flat planes and quads cast from either side.
        gl.CullFace(GL_BACK);
        gl.FrontFace(GL_CW);
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonOffset(2.0f, 4.0f);
        gl.UseProgram(depthProgram_);
        gl.UniformMatrix4fv(uDepthLightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        staging_.clear();
        shadowRuns_.clear();
        for (const auto& lods : list_.casters) {
            for (const auto& v : lods) Append(v, 0, v.size(), shadowRuns_);
        }
        Upload(shadowInstances_);
        auto flat = [](const Run& r) { return r.mesh == BuiltInMesh::Plane || r.mesh == BuiltInMesh::Quad; };
        for (const bool twoSided : {false, true}) {
            if (twoSided) {
                gl.Disable(GL_CULL_FACE);
            } else {
                gl.Enable(GL_CULL_FACE);
            }
            for (const Run& r : shadowRuns_) {
                if (flat(r) == twoSided) DrawRuns(shadowInstances_, {&r, 1}, false);
            }
        }
        gl.Disable(GL_POLYGON_OFFSET_FILL);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, w, h);
    }

    gl.ClearColor(cam->skyHorizonColor.r, cam->skyHorizonColor.g, cam->skyHorizonColor.b, 1);
    gl.ClearDepthf(1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_BLEND);

    // Meshes.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_TRUE);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    // Triangles wind counter-clockwise about their outward normal; seen through a projection
    // that keeps +Z going into the screen, front faces appear clockwise.
    gl.FrontFace(GL_CW);
    gl.UseProgram(meshProgram_);
    gl.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl.UniformMatrix4fv(uLightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    const Vector3 ld = light ? light->Direction() : Normalized(Vector3(0.3f, -1, 0.4f));
    const Color lc = light ? light->color * light->intensity : Color(1, 1, 1, 1);
    const Color as = light ? light->ambientSkyColor : Color(0.6f, 0.65f, 0.75f, 1);
    const Color ag = light ? light->ambientGroundColor : Color(0.3f, 0.28f, 0.26f, 1);
    gl.Uniform3f(uLightDir_, ld.x, ld.y, ld.z);
    gl.Uniform3f(uLightColor_, lc.r, lc.g, lc.b);
    gl.Uniform3f(uAmbientSky_, as.r, as.g, as.b);
    gl.Uniform3f(uAmbientGround_, ag.r, ag.g, ag.b);
    gl.Uniform1f(uShadowStrength_, light ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
    gl.Uniform1i(uShadowsOn_, shadows ? 1 : 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, shadowTex_);
    gl.Uniform1i(uShadowMap_, 0);
    gl.Uniform1f(uShadowStep_, shadowStep);
    const Vector3 cp = cam->GetTransform().Position();
    gl.Uniform3f(uCameraPos_, cp.x, cp.y, cp.z);
    gl.Uniform3f(uFogColor_, cam->skyHorizonColor.r, cam->skyHorizonColor.g, cam->skyHorizonColor.b);
    gl.Uniform2f(uFogRange_, 80.0f, 300.0f);
    gl.UseProgram(unlitProgram_);
    gl.UniformMatrix4fv(uUnlitViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl.Uniform3f(uUnlitCameraPos_, cp.x, cp.y, cp.z);
    gl.Uniform3f(uUnlitFogColor_, cam->skyHorizonColor.r, cam->skyHorizonColor.g, cam->skyHorizonColor.b);
    gl.Uniform2f(uUnlitFogRange_, 80.0f, 300.0f);
    staging_.clear();
    mainRuns_.clear();
    transparentRuns_.clear();
    for (const auto& lods : list_.opaque) {
        for (const auto& v : lods) Append(v, 0, v.size(), mainRuns_);
    }
    // Transparent instances, back to front; runs of one mesh still go in one draw.
    const auto& t = list_.transparent;
    for (size_t i = 0; i < t.size();) {
        size_t j = i + 1;
        while (j < t.size() && t[j].mesh == t[i].mesh && t[j].lod == t[i].lod) ++j;
        Append(t, i, j - i, transparentRuns_);
        i = j;
    }
    Upload(mainInstances_);
    DrawRuns(mainInstances_, mainRuns_);
    // Sky, where no opaque mesh is: at the far plane, depth tested and not written.
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(GL_FALSE);
    gl.UseProgram(skyProgram_);
    const Matrix4 inv = glm::inverse(viewProj);
    gl.UniformMatrix4fv(uSkyInv_, 1, GL_FALSE, glm::value_ptr(inv));
    gl.Uniform3f(uSkyTop_, cam->skyTopColor.r, cam->skyTopColor.g, cam->skyTopColor.b);
    gl.Uniform3f(uSkyHorizon_, cam->skyHorizonColor.r, cam->skyHorizonColor.g, cam->skyHorizonColor.b);
    gl.Uniform3f(uSkyBottom_, cam->skyBottomColor.r, cam->skyBottomColor.g, cam->skyBottomColor.b);
    gl.BindVertexArray(skyVao_);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    ++g_drawCalls;
    ++g_triangles;
    gl.Enable(GL_CULL_FACE);
    if (!transparentRuns_.empty()) {
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        DrawRuns(mainInstances_, transparentRuns_);
        gl.Disable(GL_BLEND);
    }
    gl.DepthMask(GL_TRUE);
    gl.BindVertexArray(0);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DEPTH_TEST);
}

// ImGui's draw lists, drawn with state set from scratch and never read back: a threaded GL
// dispatch stops for every glGet and glIsEnabled, and then runs what it had queued on the
// caller's thread. Leaves blending, scissoring and culling off.
class GuiDrawer {
public:
    explicit GuiDrawer(bool glslEs) : glslEs_(glslEs) {}
    ~GuiDrawer() {
        gl.DeleteVertexArrays(1, &vao_);
        gl.DeleteBuffers(1, &vbo_);
        gl.DeleteBuffers(1, &ibo_);
        gl.DeleteProgram(program_);
    }

    // Creates the program, one vertex array and two empty buffers; `Upload` gives the buffers
    // storage at the first draw. On failure the names not yet made stay 0, so the destructor can
    // still run.
    bool Init(std::string& error) {
        const char* version = glslEs_ ? "#version 300 es\n" : "#version 330 core\n";
        const char* vs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";
        const char* fs = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform bool uCoverage;  // the font atlas: one byte a pixel, the coverage of white
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = vColor * (uCoverage ? vec4(1.0, 1.0, 1.0, t.r) : t);
}
)";
        program_ = CompileProgram(version, vs, fs, "UI", error);
        if (!program_) return false;
        uProj_ = gl.GetUniformLocation(program_, "uProj");
        uTexture_ = gl.GetUniformLocation(program_, "uTexture");
        uCoverage_ = gl.GetUniformLocation(program_, "uCoverage");
        gl.GenVertexArrays(1, &vao_);
        gl.GenBuffers(1, &vbo_);
        gl.GenBuffers(1, &ibo_);
        gl.BindVertexArray(vao_);
        gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        PointAttributes(0);
        gl.BindVertexArray(0);
        return true;
    }

    void Draw(const ImDrawData& data) {
        const int fbW = int(data.DisplaySize.x * data.FramebufferScale.x);
        const int fbH = int(data.DisplaySize.y * data.FramebufferScale.y);
        if (fbW <= 0 || fbH <= 0 || data.CmdListsCount == 0) return;
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, fbW, fbH);
        gl.Enable(GL_BLEND);
        gl.BlendEquation(GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_DEPTH_TEST);
        gl.DepthMask(GL_FALSE);
        gl.Enable(GL_SCISSOR_TEST);
        gl.UseProgram(program_);
        const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
        const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
        const float proj[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
        gl.UniformMatrix4fv(uProj_, 1, GL_FALSE, proj);
        gl.Uniform1i(uTexture_, 0);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindVertexArray(vao_);
        gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
        const ImVec2 clipOff = data.DisplayPos, clipScale = data.FramebufferScale;
        const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
        ImTextureID bound = ImTextureID(intptr_t(-1));
        for (int n = 0; n < data.CmdListsCount; ++n) {
            const ImDrawList& list = *data.CmdLists[n];
            Upload(GL_ARRAY_BUFFER, vertexBytes_, list.VtxBuffer.Data, size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert));
            Upload(GL_ELEMENT_ARRAY_BUFFER, indexBytes_, list.IdxBuffer.Data, size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
            unsigned int vtxOffset = 0;
            PointAttributes(0);
            for (const ImDrawCmd& cmd : list.CmdBuffer) {
                if (cmd.UserCallback) {
                    // No callbacks are used but the one that asks for the state to be set again.
                    if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
                    continue;
                }
                const float x0 = (cmd.ClipRect.x - clipOff.x) * clipScale.x, y0 = (cmd.ClipRect.y - clipOff.y) * clipScale.y;
                const float x1 = (cmd.ClipRect.z - clipOff.x) * clipScale.x, y1 = (cmd.ClipRect.w - clipOff.y) * clipScale.y;
                if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
                if (cmd.VtxOffset != vtxOffset) {
                    vtxOffset = cmd.VtxOffset;
                    PointAttributes(vtxOffset);
                }
                gl.Scissor(GLint(x0), GLint(float(fbH) - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
                const ImTextureID texture = cmd.GetTexID();
                if (texture != bound) {
                    bound = texture;
                    gl.BindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(texture)));
                    gl.Uniform1i(uCoverage_, texture == atlas ? 1 : 0);
                }
                gl.DrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)));
            }
        }
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_BLEND);
        gl.DepthMask(GL_TRUE);
        gl.BindVertexArray(0);
    }

private:
    void PointAttributes(unsigned int firstVertex) {
        const size_t base = size_t(firstVertex) * sizeof(ImDrawVert);
        auto at = [&](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
    }

    // Fresh storage when the data outgrows it (half as much again, so that growth is rare), then
    // the data in pieces that a threaded dispatch can queue.
    void Upload(GLenum target, size_t& capacity, const void* data, size_t bytes) {
        if (bytes > capacity) {
            capacity = bytes + bytes / 2;
            gl.BufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
        }
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t at = 0; at < bytes; at += kUploadPieceBytes) {
            gl.BufferSubData(target, GLintptr(at), GLsizeiptr(std::min(kUploadPieceBytes, bytes - at)), p + at);
        }
    }

    GlApi& gl = g_gl;
    bool glslEs_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint uProj_ = -1, uTexture_ = -1, uCoverage_ = -1;
    size_t vertexBytes_ = 0, indexBytes_ = 0;
};

std::unique_ptr<GuiDrawer> g_guiDrawer;
// Remembers a failed start, so that the shaders are not compiled and the warning not logged again
// every frame. `ReleaseGuiDrawing` clears it for a new attempt.
bool g_guiDrawerFailed = false;
// Set by `CreateGlRenderer` and read when the drawer is first made, so that the UI shaders get the
// same GLSL version as the scene's. A drawer that already exists keeps the version it was made
// with.
bool g_glslEs = true;

}  // namespace

void PreferThreadedGlDispatch() {
    // The renderer and the UI drawing queue without stopping (no state read back, uploads in
    // pieces), so the driver's vertex work and triangle setup leave the game's thread.
    setenv("mesa_glthread", "true", 0);
}

bool DrawGuiLists(const ImDrawData* data) {
    if (!g_glLoaded || g_guiDrawerFailed) return false;
    if (!g_guiDrawer) {
        g_guiDrawer = std::make_unique<GuiDrawer>(g_glslEs);
        std::string error;
        if (!g_guiDrawer->Init(error)) {
            g_guiDrawer.reset();
            g_guiDrawerFailed = true;
            Log::Warning("the UI's GL drawing does not start ({})", error);
            return false;
        }
    }
    if (data) g_guiDrawer->Draw(*data);
    return true;
}

// Deletes GL objects when a drawer exists, so it belongs before the context goes away. The next
// `DrawGuiLists` then builds a new drawer.
void ReleaseGuiDrawing() {
    g_guiDrawer.reset();
    g_guiDrawerFailed = false;
}

Result<std::unique_ptr<RenderBackend>> CreateGlRenderer(bool glslEs) {
    g_glslEs = glslEs;
    if (!g_glLoaded) {
        if (const char* missing = g_gl.Load()) {
            return Result<std::unique_ptr<RenderBackend>>::Fail(std::string("the GL context lacks ") + missing);
        }
        g_glLoaded = true;
    }
    auto r = std::make_unique<GlRenderer>();
    if (std::string error; !r->Init(glslEs, error)) return Result<std::unique_ptr<RenderBackend>>::Fail(error);
    return std::unique_ptr<RenderBackend>(std::move(r));
}

uint64_t GlDrawCallCount() { return g_drawCalls; }

uint64_t GlTriangleCount() { return g_triangles; }

// Empty before the GL functions are loaded. A string that the driver does not supply shows as "?",
// since building a std::string from null is not allowed.
std::string GlDescription() {
    if (!g_glLoaded) return {};
    auto str = [](GLenum what) {
        const GLubyte* s = g_gl.GetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

// Returns 0, which is never a valid texture name, when GL is not loaded or the input is empty. The
// first row of `rgba` lands at v = 0. The new texture stays bound on the active unit, and the
// caller owns it until `DeleteGlTexture`.
uint32_t CreateGlTexture(int width, int height, const unsigned char* rgba) {
    if (!g_glLoaded || width <= 0 || height <= 0 || !rgba) return 0;
    GLuint tex = 0;
    g_gl.GenTextures(1, &tex);
    g_gl.BindTexture(GL_TEXTURE_2D, tex);
    g_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g_gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Only one level is uploaded, so the filter must be one that needs no mipmaps; GL's default
    // would leave the texture incomplete.
    g_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

void DeleteGlTexture(uint32_t texture) {
    if (g_glLoaded && texture) {
        GLuint t = texture;
        g_gl.DeleteTextures(1, &t);
    }
}

namespace {

// A PNG written as it is read, a band of rows at a time, so that a screenshot holds a few rows
// and not the picture (and an encoder's copies of it) in memory. Its pixel data is stored
// uncompressed: the file is as large as the pixels, and any PNG reader takes it.
class PngStream {
public:
    PngStream(std::FILE* file, int width, int height) : file_(file), rowBytes_(1 + size_t(width) * 3) {
        static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::fwrite(signature, 1, sizeof signature, file_);
        unsigned char header[13] = {};
        Put32(header, uint32_t(width));
        Put32(header + 4, uint32_t(height));
        header[8] = 8;   // bits per channel
        header[9] = 2;   // RGB
        Chunk("IHDR", header, sizeof header);
        // The zlib stream's header (deflate, 32K window, no dictionary) opens the first band.
        band_ = {0x78, 0x01};
    }

    // One row of RGB pixels, top row first; `last` closes the zlib stream after it.
    void Row(const unsigned char* rgb, bool last) {
        // Each row is one stored deflate block (at most 65535 bytes: a row of up to 21844 pixels).
        const uint16_t n = uint16_t(rowBytes_);
        const unsigned char block[5] = {uint8_t(last ? 1 : 0), uint8_t(n & 0xff), uint8_t(n >> 8),
                                        uint8_t(~n & 0xff), uint8_t((~n >> 8) & 0xff)};
        band_.insert(band_.end(), block, block + 5);
        const unsigned char filter = 0;
        Adler(&filter, 1);
        band_.push_back(filter);
        Adler(rgb, rowBytes_ - 1);
        band_.insert(band_.end(), rgb, rgb + rowBytes_ - 1);
        if (last) {
            unsigned char adler[4];
            Put32(adler, (b_ << 16) | a_);
            band_.insert(band_.end(), adler, adler + 4);
        }
    }
    // Writes the rows added since the last band as one IDAT chunk.
    void EndBand() {
        Chunk("IDAT", band_.data(), band_.size());
        band_.clear();
    }
    bool Finish() {
        Chunk("IEND", nullptr, 0);
        return std::ferror(file_) == 0;
    }
    static bool Fits(int width) { return 1 + size_t(width) * 3 <= 65535; }

private:
    static void Put32(unsigned char* at, uint32_t v) {
        at[0] = uint8_t(v >> 24);
        at[1] = uint8_t(v >> 16);
        at[2] = uint8_t(v >> 8);
        at[3] = uint8_t(v);
    }
    void Adler(const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            a_ = (a_ + p[i]) % 65521;
            b_ = (b_ + a_) % 65521;
        }
    }
    static uint32_t Crc(uint32_t crc, const unsigned char* p, size_t n) {
        static const auto table = [] {
            std::array<uint32_t, 256> t{};
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[i] = c;
            }
            return t;
        }();
        for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
        return crc;
    }
    void Chunk(const char* type, const unsigned char* data, size_t n) {
        unsigned char length[4];
        Put32(length, uint32_t(n));
        std::fwrite(length, 1, 4, file_);
        const auto* t = reinterpret_cast<const unsigned char*>(type);
        std::fwrite(t, 1, 4, file_);
        if (n) std::fwrite(data, 1, n, file_);
        uint32_t crc = Crc(0xffffffffu, t, 4);
        crc = Crc(crc, data, n) ^ 0xffffffffu;
        unsigned char tail[4];
        Put32(tail, crc);
        std::fwrite(tail, 1, 4, file_);
    }

    std::FILE* file_;
    size_t rowBytes_;
    std::vector<unsigned char> band_;
    uint32_t a_ = 1, b_ = 0;  // the zlib stream's Adler-32 sums
};

}  // namespace

Result<void> SaveFramebufferPng(const std::string& path, int width, int height) {
    if (!g_glLoaded) {
        return Result<void>::Fail("no GL context to read from");
    }
    if (width <= 0 || height <= 0 || !PngStream::Fits(width)) {
        return Result<void>::Fail("cannot write a " + std::to_string(width) + "x" + std::to_string(height) + " screenshot");
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return Result<void>::Fail("cannot write " + path);
    }
    // Bands of rows from the top: GL rows start at the bottom, PNG rows at the top. Each band is
    // read as RGBA (what every GL reads back) and packed to RGB in place: the window is opaque,
    // and blending leaves stray alpha in the back buffer.
    constexpr int kBandRows = 32;
    std::vector<unsigned char> band(size_t(width) * kBandRows * 4);
    PngStream png(file, width, height);
    g_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g_gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        g_gl.ReadPixels(0, height - top - rows, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
        for (int r = rows - 1; r >= 0; --r) {
            unsigned char* row = band.data() + size_t(r) * size_t(width) * 4;
            for (int x = 0; x < width; ++x) {
                row[x * 3] = row[x * 4];
                row[x * 3 + 1] = row[x * 4 + 1];
                row[x * 3 + 2] = row[x * 4 + 2];
            }
            png.Row(row, top + (rows - 1 - r) == height - 1);
        }
        png.EndBand();
    }
    const bool written = png.Finish();
    if (std::fclose(file) != 0 || !written) {
        return Result<void>::Fail("cannot write " + path);
    }
    return {};
}

}  // namespace engine
