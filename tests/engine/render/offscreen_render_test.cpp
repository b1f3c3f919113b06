// Draws a fixed scene through the real GL renderer and UI painter on Mesa's software renderer,
// with SDL's offscreen video driver (no display needed), and checks chosen pixels.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "offscreen_window.h"
#include "test_world.h"

using namespace engine;

namespace {

// Renders two small scenes into an offscreen window, saves each frame as a PNG, reads it back and
// compares single pixels with expected colours. In the first test those colours and the pixel
// positions come from the same camera, light and material objects that were drawn, so a changed
// default moves both sides together. A frame needs a fixed order: attach the platform to the
// world, BeginFrame, step the world, EndFrame, save the screenshot, Present. The world lives in an
// inner block, so it is gone before the platform closes.
constexpr int kW = 360, kH = 640;

// Holds the picture as stb_image delivers it: four bytes a pixel, rows from the top down. A failed
// load leaves rgba empty.
struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Colour at a screen point (pixels, origin bottom-left).
    Color At(Vector2 screen) const {
        const int x = std::clamp(int(screen.x), 0, w - 1);
        // Screen y counts up from the bottom while rows count down from the top: in a picture 640
        // high, y = 638 reads row 1. The clamp keeps a point on the edge, such as y = 640, inside
        // the buffer.
        const int y = std::clamp(h - 1 - int(screen.y), 0, h - 1);
        const unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

Png Load(const std::string& path) {
    Png png;
    int n = 0;
    // The final 4 makes stb_image expand the file to RGBA whatever it stores, which is what the
    // fixed stride in At relies on; n only receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &png.w, &png.h, &n, 4);
    if (data) {
        png.rgba.assign(data, data + size_t(png.w) * size_t(png.h) * 4);
        stbi_image_free(data);
    }
    return png;
}

// Alpha is left out because At reports 1 for it in any case. The tolerance is on the 0 to 1 scale,
// so 0.02 allows about 5 of 255 steps.
void ExpectColor(const Color& got, const Color& want, float tol, const char* what) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

}  // namespace

TEST(OffscreenRender, LitCubeOnAPlaneWithItsShadowUnderAButtonWithText) {
    auto opened = OpenOffscreenWindow(kW, kH);
    ASSERT_TRUE(opened) << opened.Error();
    std::unique_ptr<Platform> platform = std::move(opened.Value());
    ASSERT_EQ(platform->DrawableSize(), Vector2(kW, kH));
    {
        // The world is told the same size as the window, because the camera and canvas positions
        // worked out below are used directly as pixel positions in the screenshot.
        WorldOptions wo;
        wo.windowWidth = kW;
        wo.windowHeight = kH;
        TestWorld tw(wo);
        const engine::Result<void> attached = platform->Attach(tw.World());
        ASSERT_TRUE(attached) << attached.Error();

        SceneObject& camObj = tw.Create("Camera");
        camObj.SetTag("MainCamera");
        camObj.GetTransform().SetPositionAndRotation({0, 4, -6}, Euler({25, 0, 0}));
        auto& cam = camObj.AddComponent<Camera>();
        cam.skyTopColor = {0.1f, 0.3f, 0.9f, 1};
        cam.skyHorizonColor = {0.7f, 0.85f, 1.0f, 1};

        SceneObject& sun = tw.Create("Sun");
        sun.GetTransform().SetRotation(Euler({55, -150, 0}));
        auto& light = sun.AddComponent<Light>();

        SceneObject& plane = tw.Create("Plane");
        plane.GetTransform().SetLocalScale({3, 1, 3});
        auto& planeR = plane.AddComponent<MeshRenderer>();
        planeR.mesh = BuiltInMesh::Plane;
        planeR.SetColor({0.6f, 0.6f, 0.6f, 1});
        // Both surfaces get zero smoothness because the shade function below has no term for a
        // highlight.
        planeR.GetMaterial().smoothness = 0;
        SceneObject& cube = tw.Create("Cube");
        cube.GetTransform().SetPosition({0, 0.5f, 0});
        auto& cubeR = cube.AddComponent<MeshRenderer>();
        cubeR.SetColor({0.9f, 0.1f, 0.1f, 1});
        cubeR.GetMaterial().smoothness = 0;

        SceneObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();  // 720 × 1280 onto 360 × 640: half scale
        SceneObject& button = tw.Create("Button", &canvas.GetTransform());
        auto& brt = button.AddComponent<RectTransform>();
        brt.anchoredPosition = {0, -500};
        brt.sizeDelta = {400, 220};
        auto& bimg = button.AddComponent<Image>();
        bimg.shape = ImageShape::RoundedRectangle;
        bimg.color = {0.1f, 0.3f, 0.95f, 1};
        button.AddComponent<Button>();
        SceneObject& label = tw.Create("Label", &button.GetTransform());
        auto& lrt = label.AddComponent<RectTransform>();
        // Anchors on the parent's opposite corners with no extra size stretch the label over the
        // whole button, so that the letter sits at the point sampled as the button's centre.
        lrt.anchorMin = {0, 0};
        lrt.anchorMax = {1, 1};
        lrt.sizeDelta = {0, 0};
        auto& text = label.AddComponent<Text>();
        text.text = "I";
        text.fontSize = 180;

        // The process id in the name keeps test runs going on at the same time from overwriting
        // each other's picture.
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("springfist-render-" + std::to_string(getpid()) + ".png")).string();
        platform->BeginFrame(1.0f / 60);
        tw.Step();
        platform->EndFrame();
        // The picture is taken before Present, since the contents of a GL back buffer are not
        // defined after a swap.
        const engine::Result<void> saved = platform->SaveScreenshot(path);
        ASSERT_TRUE(saved) << saved.Error();
        platform->Present();
        const Png png = Load(path);
        // A failed load is also caught here, before any pixel is read.
        ASSERT_EQ(png.w, kW);
        ASSERT_EQ(png.h, kH);

        // What the lighting model gives a matte surface: hemisphere ambient, the sun (through
        // the shadow), and the faint rim.
        const Vector3 toLight = -light.Direction();
        const Color sunColor = light.color * light.intensity;
        // Takes a unit normal n, a world point p and a shadow of 0 for open sun or 1 for full
        // shade. Shadow dims only the sun's part; ambient and rim stay.
        auto shade = [&](Color base, Vector3 n, Vector3 p, float shadow) {
            // A normal pointing straight up takes the sky colour alone, one pointing straight down
            // the ground colour, and an upright wall half of each.
            const Color ambient = Lerp(light.ambientGroundColor, light.ambientSkyColor, n.y * 0.5f + 0.5f);
            const float ndotl = std::max(glm::dot(n, toLight), 0.0f);
            const float lit = 1 - light.shadowStrength * shadow;
            const Vector3 v = Normalized(cam.GetTransform().Position() - p);
            // The rim is zero where the surface faces the camera and grows to at most 0.12 at a
            // grazing angle. On the cube's front the cosine is about 0.84, which leaves less than
            // 0.001.
            const float rim = std::pow(1 - std::max(glm::dot(n, v), 0.0f), 3.0f) * 0.12f;
            const Color c = base * (ambient + sunColor * (ndotl * lit)) + Color(rim, rim, rim, 0);
            return glm::clamp(c, Color(0), Color(1));
        };

        // Sky: the top row looks 5° above the horizon.
        const Vector2 skyPx{kW * 0.5f, kH - 2.0f};
        // The depth of 0 does not matter here, only the ray's direction. Its y is the sine of the
        // angle above the horizon: near 5° that is about 0.085, and the power of 0.55 lifts it to
        // about 0.26, a quarter of the way to the top colour.
        const float e = cam.ScreenPointToRay({skyPx.x, skyPx.y, 0}).direction.y;
        ASSERT_GT(e, 0);
        ExpectColor(png.At(skyPx), Lerp(cam.skyHorizonColor, cam.skyTopColor, std::pow(e, 0.55f)), 0.03f, "sky");

        // The cube's front face, lit from the side.
        const Vector3 front{0, 0.5f, -0.5f};
        const Vector3 fs = cam.WorldToScreenPoint(front);
        // The sun shines towards -Z, so this face points away from it: ndotl clamps to 0 and the
        // expected colour is only ambient and rim.
        ExpectColor(png.At(fs), shade(cubeR.GetColor(), {0, 0, -1}, front, 0), 0.05f, "cube front");

        // The plane in the cube's shadow and out in the sun.
        const Vector3 shaded{-0.3f, 0, -0.85f};
        const Vector3 sunny{1.8f, 0, -1.2f};
        // From the shaded point the line back to the sun has risen about 0.58 when it reaches the
        // cube's front at z = -0.5, well below the top at 1, so the cube blocks it. From the sunny
        // point it passes beside and above the cube.
        const Color inShadow = png.At(cam.WorldToScreenPoint(shaded));
        const Color inSun = png.At(cam.WorldToScreenPoint(sunny));
        ExpectColor(inShadow, shade(planeR.GetColor(), {0, 1, 0}, shaded, 1), 0.05f, "plane in shadow");
        ExpectColor(inSun, shade(planeR.GetColor(), {0, 1, 0}, sunny, 0), 0.05f, "plane in sun");
        // Compares the two samples directly, so the shadow must be plainly visible whatever light
        // strength the expected colours were computed from.
        EXPECT_LT(inShadow.r, inSun.r - 0.1f);

        // The button (beside its label) and the white stroke of the "I" at its centre.
        const Vector2 centre = ApplyAffine(brt.LocalToScreen(), {0, 0});
        // At half scale the button is 200 pixels wide, so 70 pixels left of the centre is still
        // inside it and clear of the narrow letter.
        ExpectColor(png.At(centre + Vector2(-70, 0)), bimg.color, 0.02f, "button");
        ExpectColor(png.At(centre), {1, 1, 1, 1}, 0.02f, "text");

        // Keep the picture of a failed run for a look.
        if (HasFailure()) {
            // Only failed EXPECTs get this far; a failed ASSERT has already left the test, and the
            // file then stays too.
            ADD_FAILURE() << "the rendered picture is " << path;
        } else {
            std::filesystem::remove(path);
        }
    }
}

TEST(OffscreenRender, ImageTextureIsDrawnTintedInsideItsShape) {
    // A content folder of this test: the font, and a 2 × 2 texture, left half green, right half
    // white.
    namespace fs = std::filesystem;
    const fs::path content = fs::temp_directory_path() / ("springfist-texture-" + std::to_string(getpid()));
    fs::create_directories(content / "fonts");
    // Overwriting lets the copy succeed when a folder with the same process id was left behind.
    fs::copy_file(std::string(SPRINGFIST_SOURCE_DIR) + "/content/fonts/DejaVuSans-Bold.ttf",
                  content / "fonts/DejaVuSans-Bold.ttf", fs::copy_options::overwrite_existing);
    // Both rows are the same, green then white, so the result does not depend on which way up the
    // texture is loaded. The stride of 8 below is two texels of four bytes.
    const unsigned char texels[] = {0, 255, 0, 255, 255, 255, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    ASSERT_TRUE(stbi_write_png((content / "halves.png").c_str(), 2, 2, 4, texels, 8));

    auto opened = OpenOffscreenWindow(kW, kH);
    ASSERT_TRUE(opened) << opened.Error();
    std::unique_ptr<Platform> platform = std::move(opened.Value());
    {
        WorldOptions wo;
        wo.windowWidth = kW;
        wo.windowHeight = kH;
        wo.contentDir = content.string();
        TestWorld tw(wo);
        const engine::Result<void> attached = platform->Attach(tw.World());
        ASSERT_TRUE(attached) << attached.Error();
        SceneObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& picture = tw.Create("Picture", &canvas.GetTransform());
        auto& rt = picture.AddComponent<RectTransform>();
        rt.sizeDelta = {400, 400};
        auto& image = picture.AddComponent<Image>();
        image.texture = "halves.png";
        image.color = {1, 0, 0, 1};  // the tint multiplies: green × red is black, white × red is red

        platform->BeginFrame(1.0f / 60);
        tw.Step();
        platform->EndFrame();
        // The screenshot goes into the content folder so that one remove_all clears everything.
        const std::string path = (content / "shot.png").string();
        const engine::Result<void> saved = platform->SaveScreenshot(path);
        ASSERT_TRUE(saved) << saved.Error();
        platform->Present();
        const Png png = Load(path);
        const Vector2 c = ApplyAffine(rt.LocalToScreen(), {0, 0});
        // The picture is 200 pixels wide on screen, which puts the two texel centres 50 pixels
        // from the middle. Sampling at 60 stays outside the stretch where a linear filter would
        // blend them.
        ExpectColor(png.At(c + Vector2(-60, 0)), {0, 0, 0, 1}, 0.02f, "left half");
        ExpectColor(png.At(c + Vector2(60, 0)), {1, 0, 0, 1}, 0.02f, "right half");
    }
    fs::remove_all(content);
}
