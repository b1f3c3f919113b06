// The window's GL context: which renderers count as software, and what a window on Mesa's
// software renderer (SDL's offscreen driver) is made with.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/platform.h"
#include "offscreen_window.h"

using namespace engine;

TEST(Platform, SoftwareRenderersAreToldApartFromGpus) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"Google SwiftShader", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {"Mali-G78", false},
        {"Adreno (TM) 650", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST(Platform, OnTheSoftwareRendererTheWindowHasNoMultisamplingAndFramesCanBeShownInARow) {
    auto opened = OpenOffscreenWindow(64, 96);
    ASSERT_TRUE(opened) << opened.Error();
    std::unique_ptr<Platform> platform = std::move(opened.Value());
    ASSERT_TRUE(IsSoftwareRenderer(platform->Renderer())) << platform->Renderer();
    EXPECT_EQ(platform->Samples(), 0);
    EXPECT_EQ(platform->DrawableSize(), Vector2(64, 96));
    // Each frame waits for the one before it; none may block for good.
    for (int i = 0; i < 3; ++i) platform->Present();
    platform.reset();
    // The driver and the video subsystem were let go: a second window opens the same way.
    opened = OpenOffscreenWindow(64, 96);
    ASSERT_TRUE(opened) << opened.Error();
    platform = std::move(opened.Value());
    EXPECT_EQ(platform->Samples(), 0);
}
