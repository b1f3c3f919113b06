#pragma once
// The OpenGL ES 3.0 (or GL 3.3 core) drawing backend. Needs a current GL context; the window
// makes one. Nothing here is used headless.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/result.h"

namespace engine {

class RenderBackend;
}  // namespace engine
struct ImDrawData;
namespace engine {

/// Asks Mesa to run the GL driver on a thread of its own (its threaded dispatch, `mesa_glthread`),
/// unless the environment already says either way. Mesa reads it when the video system opens
/// its display: call before the window is made. Other drivers ignore it.
void PreferThreadedGlDispatch();

/// Loads the GL functions of the current context and builds the shaders and meshes.
/// `glslEs` chooses "#version 300 es" shaders (else "#version 330 core"). Fails with a message
/// when the context lacks what the renderer needs.
Result<std::unique_ptr<RenderBackend>> CreateGlRenderer(bool glslEs);

/// "OpenGL ES 3.2 Mesa ... on llvmpipe ..." for the current context (empty before a renderer
/// was created).
std::string GlDescription();

/// Draw calls the 3D renderer has issued so far in this process (the UI's are ImGui's).
uint64_t GlDrawCallCount();
/// Triangles those draw calls have submitted so far (every instance counted).
uint64_t GlTriangleCount();

/// Uploads an RGBA8 image (rows top first) as a texture; returns its GL name (0 on failure).
/// Requires a loaded renderer (CreateGlRenderer) on the current context.
uint32_t CreateGlTexture(int width, int height, const unsigned char* rgba);
void DeleteGlTexture(uint32_t texture);

/// Draws ImGui's draw data on the current context without reading any GL state back (null data:
/// only makes its shaders and buffers). False (nothing drawn) before a renderer was created or
/// when its shaders do not build. Leaves blending, scissoring and culling off.
bool DrawGuiLists(const ImDrawData* data);
/// Frees what DrawGuiLists made; call while its context is still current, before it goes.
void ReleaseGuiDrawing();

/// Reads the back buffer (what the window is about to show) and writes it as a PNG file.
Result<void> SaveFramebufferPng(const std::string& path, int width, int height);

}  // namespace engine
