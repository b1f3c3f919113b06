// The ImGui layer's fonts, baked on a thread of their own: the shipped font, and a missing font
// file or one that is no font (the built-in font and one warning naming the file).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/imgui_layer.h"
#include "offscreen_window.h"

using namespace engine;

TEST(ImGuiLayer, FontsBakedApartStartTheLayerAndABadFontFileFallsBackToTheBuiltInFont) {
    auto opened = OpenOffscreenWindow(64, 64);
    ASSERT_TRUE(opened) << opened.Error();
    std::unique_ptr<Platform> platform = std::move(opened.Value());
    // The layer's drawing is the renderer's: a renderer comes first.
    auto renderer = CreateGlRenderer(true);
    ASSERT_TRUE(renderer) << renderer.Error();

    std::vector<std::string> warnings;
    auto token = Log::MessageReceived().Subscribe([&](const std::string& text, const std::string&, LogType type) {
        if (type == LogType::Warning) warnings.push_back(text);
    });
    const std::string notAFont = ::testing::TempDir() + "springfist-not-a-font-" + std::to_string(getpid()) + ".ttf";
    std::ofstream(notAFont) << "these bytes are no TrueType font";
    const struct {
        std::string file;
        std::string warning;  // the start of the one warning expected, or empty for none
    } cases[] = {
        {Assets().ContentPath("fonts/DejaVuSans-Bold.ttf"), ""},
        {"/nonexistent/springfist/font.ttf", "/nonexistent/springfist/font.ttf: cannot read the UI font"},
        {notAFont, notAFont + ": not a usable TrueType font"},
    };
    for (const auto& c : cases) {
        warnings.clear();
        std::unique_ptr<ImGuiLayer> layer;
        {
            ImGuiFontBake bake(c.file);
            auto created = ImGuiLayer::Create(bake);
            ASSERT_TRUE(created) << c.file << ": " << created.Error();
            layer = std::move(created.Value());
        }
        if (!c.warning.empty()) {
            ASSERT_EQ(warnings.size(), 1u) << c.file;
            EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << c.file << ": " << warnings.front();
        }
        // A frame draws with the uploaded atlas although its CPU pixels are gone.
        layer->NewFrame(Vector2(64, 64), 1.0f / 60);
        layer->Render();
    }
    Log::MessageReceived().Unsubscribe(token);
    std::remove(notAFont.c_str());
}
