#include "engine/ui/imgui_layer.h"

#include <imgui.h>
#include <GLES3/gl3.h>
#include <stb/stb_image.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <vector>

#include "engine/assets/content_file.h"
#include "engine/core/log.h"
#include "engine/render/gl_renderer.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// The UI font is baked once at the largest size the game draws it; smaller sizes are scaled
// down from it. The overlay font is baked at the overlays' size so that they stay crisp.
constexpr float kUiFontPixels = 128;
constexpr float kOverlayFontPixels = 32;
// ImGui's 16-bit indices address 65536 vertices per draw list on GLES: stay clear of that.
constexpr int kVertexBudget = 60000;

ImU32 ToU32(const Color& c) {
    auto b = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

}  // namespace

struct ImGuiLayer::Fonts {
    std::vector<char> ttf;                // the font file, while the atlas is built from it
    std::unique_ptr<ImFontAtlas> atlas;   // shared with the ImGui context, which does not own it
    ImFont* ui = nullptr;
    ImFont* overlay = nullptr;
    GLuint texture = 0;  // the atlas, one byte a pixel

    ImFont* For(float pixels) const { return pixels <= kOverlayFontPixels + 0.5f ? overlay : ui; }
};

namespace {

// ImGui asserts on font data that is no font: look before handing it over.
bool UsableFont(const std::vector<char>& ttf) {
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    if (ttf.size() < 12) return false;
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    stbtt_fontinfo info;
    return offset >= 0 && stbtt_InitFont(&info, data, offset) != 0;
}

}  // namespace

namespace {
// Latin-1 and the typographic punctuation (dashes, quotes, the ellipsis) the texts use.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0};
}  // namespace

struct ImGuiFontBake::Result {
    std::string fontFile;
    std::unique_ptr<ImGuiLayer::Fonts> fonts;
    std::string warning;  // logged on the main thread: the log's subscribers are not thread-safe
    std::string error;

    // Loads the font and rasterises its glyphs into the atlas. Touches no ImGui context.
    void Bake() {
        fonts = std::make_unique<ImGuiLayer::Fonts>();
        fonts->atlas = std::make_unique<ImFontAtlas>();
        ImFontAtlas& atlas = *fonts->atlas;
        std::ifstream in(fontFile, std::ios::binary);
        fonts->ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (fonts->ttf.empty()) {
            warning = fontFile + ": cannot read the UI font; texts use the built-in font";
        } else if (!UsableFont(fonts->ttf)) {
            warning = fontFile + ": not a usable TrueType font; texts use the built-in font";
        } else {
            ImFontConfig cfg;
            cfg.FontDataOwnedByAtlas = false;
            cfg.GlyphRanges = kGlyphRanges;
            cfg.OversampleH = 2;
            cfg.OversampleV = 1;
            auto* data = fonts->ttf.data();
            const int size = int(fonts->ttf.size());
            fonts->overlay = atlas.AddFontFromMemoryTTF(data, size, kOverlayFontPixels, &cfg);
            cfg.OversampleH = 1;  // large glyphs need no oversampling
            fonts->ui = atlas.AddFontFromMemoryTTF(data, size, kUiFontPixels, &cfg);
        }
        if (!fonts->overlay || !fonts->ui) {
            atlas.Clear();
            fonts->overlay = atlas.AddFontDefault();
            fonts->ui = fonts->overlay;
        }
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
        if (!pixels) {
            error = fontFile + ": the font atlas cannot be built";
            fonts.reset();
            return;
        }
        // The glyphs are in the atlas: the font file and the build's settings are not read again
        // (nothing adds fonts or rebuilds the atlas later), so they go now.
        atlas.ClearInputData();
        std::vector<char>().swap(fonts->ttf);
    }
};

ImGuiFontBake::ImGuiFontBake(std::string fontFile) : result_(std::make_unique<Result>()) {
    result_->fontFile = std::move(fontFile);
    // ImGui counts its allocations in the current context, if there is one: with a context
    // around, another thread would write to it.
    if (ImGui::GetCurrentContext()) {
        result_->Bake();
        return;
    }
    try {
        thread_ = std::thread([r = result_.get()] { r->Bake(); });
    } catch (const std::system_error&) {
        result_->Bake();  // no thread to be had: bake here
    }
}

ImGuiFontBake::~ImGuiFontBake() {
    if (thread_.joinable()) thread_.join();
}

Result<std::unique_ptr<ImGuiLayer>> ImGuiLayer::Create(ImGuiFontBake& bake) {
    if (bake.thread_.joinable()) bake.thread_.join();
    ImGuiFontBake::Result& baked = *bake.result_;
    if (!baked.warning.empty()) Log::Warning("{}", baked.warning);
    if (!baked.fonts) {
        return Result<std::unique_ptr<ImGuiLayer>>::Fail(baked.error.empty() ? "the UI fonts were taken already" : baked.error);
    }
    std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
    layer->fonts_ = std::move(baked.fonts);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(layer->fonts_->atlas.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    io.LogFilename = nullptr;
    // The UI is drawn by the renderer's own GUI drawing (DrawGuiLists), which must start here: there
    // is no other way to draw it. The atlas goes up as one byte a pixel, which that drawing reads
    // as white with that coverage (no texture swizzle: WebGL has none).
    io.BackendRendererName = "springfist";
    if (!DrawGuiLists(nullptr)) {
        ImGui::DestroyContext();
        layer->fonts_.reset();
        return Result<std::unique_ptr<ImGuiLayer>>::Fail("the UI's GL drawing does not start");
    }
    unsigned char* alpha = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&alpha, &w, &h);
    GLint bound = 0, unpack = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glGenTextures(1, &layer->fonts_->texture);
    glBindTexture(GL_TEXTURE_2D, layer->fonts_->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    io.Fonts->SetTexID(ImTextureID(intptr_t(layer->fonts_->texture)));
    // The pixels are in the GL texture now: the CPU copy is not needed again.
    io.Fonts->ClearTexData();
    return layer;
}

ImGuiLayer::~ImGuiLayer() {
    if (!fonts_) return;
    glDeleteTextures(1, &fonts_->texture);
    ReleaseGuiDrawing();
    ImGui::DestroyContext();
}

void ImGuiLayer::NewFrame(Vector2 displayPixels, float dt) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(displayPixels.x, displayPixels.y);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
}

void ImGuiLayer::Render() {
    ImGui::Render();
    DrawGuiLists(ImGui::GetDrawData());
}

// ---------------------------------------------------------------------------------------------
// The UI tree.

namespace {

class ImGuiUiPainter final : public UiPainter {
public:
    ImGuiUiPainter(const ImGuiLayer::Fonts* fonts, std::string contentDir)
        : fonts_(fonts), contentDir_(std::move(contentDir)) {}
    ~ImGuiUiPainter() override {
        for (auto& [path, tex] : textures_) DeleteGlTexture(tex.id);
    }

    void Paint(const std::vector<UiElement>& elements, Vector2 screen) override {
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        screenH_ = screen.y;
        // ImGui culls text against the clip rectangle before we move the vertices: open the
        // clip wide while emitting, then close it to the screen.
        dl->PushClipRect(ImVec2(-1e6f, -1e6f), ImVec2(1e6f, 1e6f), false);
        for (const UiElement& e : elements) {
            if (dl->VtxBuffer.Size > kVertexBudget) {
                if (!warnedBudget_) Log::Warning("UI: too much to draw in one frame; the rest of the UI is skipped");
                warnedBudget_ = true;
                break;
            }
            if (const auto* image = dynamic_cast<const Image*>(e.graphic)) {
                DrawImage(dl, e, *image);
            } else if (const auto* text = dynamic_cast<const Text*>(e.graphic)) {
                DrawText(dl, e, *text);
            }
        }
        dl->PopClipRect();
        for (ImDrawCmd& cmd : dl->CmdBuffer) cmd.ClipRect = ImVec4(0, 0, screen.x, screen.y);
    }

private:
    struct Texture {
        uint32_t id = 0;
        int w = 0, h = 0;
    };

    // Emission space: the element's own space in pixels at its average scale, y down, so that
    // ImGui's anti-aliasing fringe and glyph sizes come out at about one screen pixel.
    struct Frame {
        float s = 1;     // emission pixels per canvas unit
        Affine2 toImGui; // emission space to ImGui screen space
        ImVec2 E(Vector2 local) const { return ImVec2(local.x * s, -local.y * s); }
    };

    bool MakeFrame(const UiElement& e, Frame& f) const {
        const float det = e.toScreen[0][0] * e.toScreen[1][1] - e.toScreen[1][0] * e.toScreen[0][1];
        f.s = std::sqrt(std::abs(det));
        if (f.s < 1e-4f || !std::isfinite(f.s)) return false;
        Affine2 fromE(1.0f);  // emission → own space
        fromE[0][0] = 1.0f / f.s;
        fromE[1][1] = -1.0f / f.s;
        Affine2 flip(1.0f);   // screen (y up) → ImGui (y down)
        flip[1][1] = -1;
        flip[2][1] = screenH_;
        f.toImGui = flip * e.toScreen * fromE;
        return true;
    }

    static void Transform(ImDrawList* dl, int from, const Affine2& m) {
        for (int i = from; i < dl->VtxBuffer.Size; ++i) {
            ImVec2& p = dl->VtxBuffer[i].pos;
            const Vector2 q = ApplyAffine(m, {p.x, p.y});
            p = ImVec2(q.x, q.y);
        }
    }

    const Texture* TextureFor(const std::string& name) {
        auto it = textures_.find(name);
        if (it != textures_.end()) return it->second.id ? &it->second : nullptr;
        Texture t;
        const std::string path = contentDir_ + "/" + name;
        int n = 0;
        // Content names images inside its own folder only; anything else is never opened.
        const bool inside = IsContentRelativePath(name);
        unsigned char* pixels = inside ? stbi_load(path.c_str(), &t.w, &t.h, &n, 4) : nullptr;
        if (!inside) {
            Log::Warning("{}: an image must be a file under content/; the shape is drawn without it", name);
        } else if (!pixels) {
            Log::Warning("{}: cannot load the image ({}); the shape is drawn without it", path, stbi_failure_reason());
        } else {
            t.id = CreateGlTexture(t.w, t.h, pixels);
            stbi_image_free(pixels);
        }
        auto& slot = textures_[name] = t;
        return slot.id ? &slot : nullptr;
    }

    // `grow` (emission pixels) enlarges the shape on every side, rounding its corners as much.
    void Shape(ImDrawList* dl, const Image& img, ImVec2 a, ImVec2 b, ImU32 col, float s, const Texture* tex,
               float grow = 0) {
        a = ImVec2(a.x - grow, a.y - grow);
        b = ImVec2(b.x + grow, b.y + grow);
        const float w = b.x - a.x, h = b.y - a.y;
        switch (img.shape) {
            case ImageShape::Rectangle:
            case ImageShape::RoundedRectangle: {
                const float r = img.shape == ImageShape::Rectangle
                                    ? grow
                                    : std::clamp(img.cornerRadius * s + grow, 0.0f, 0.5f * std::min(w, h));
                if (tex) {
                    dl->AddImageRounded(ImTextureID(intptr_t(tex->id)), a, b, ImVec2(0, 0), ImVec2(1, 1), col, r);
                } else {
                    dl->AddRectFilled(a, b, col, r);
                }
                break;
            }
            case ImageShape::Circle: {
                // A circle in a square, stretched to the rectangle afterwards.
                const float radius = 0.5f * std::max(w, h);
                const int from = dl->VtxBuffer.Size;
                if (tex) {
                    dl->AddImageRounded(ImTextureID(intptr_t(tex->id)), ImVec2(-radius, -radius), ImVec2(radius, radius),
                                        ImVec2(0, 0), ImVec2(1, 1), col, radius);
                } else {
                    dl->AddCircleFilled(ImVec2(0, 0), radius, col, std::clamp(int(radius * 0.6f), 24, 96));
                }
                Affine2 m(1.0f);
                m[0][0] = 0.5f * w / radius;
                m[1][1] = 0.5f * h / radius;
                m[2] = Vector3(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 1);
                Transform(dl, from, m);
                break;
            }
            case ImageShape::Star: {
                const int points = std::clamp(img.starPoints, 3, 32);
                const ImVec2 c(0.5f * (a.x + b.x), 0.5f * (a.y + b.y));
                const float rx = 0.5f * w, ry = 0.5f * h, inner = std::clamp(img.starInnerRatio, 0.05f, 1.0f);
                ImVec2 outline[64];
                const int n = points * 2;
                for (int i = 0; i < n; ++i) {
                    // First tip straight up (ImGui's y grows downwards).
                    const float ang = -1.5707963f + 3.14159265f * float(i) / float(points);
                    const float k = (i % 2 == 0) ? 1.0f : inner;
                    outline[i] = ImVec2(c.x + std::cos(ang) * rx * k, c.y + std::sin(ang) * ry * k);
                }
                // A star is not convex, but every point sees the centre: fill it as a fan and
                // smooth its edge with a thin line of the same colour.
                const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
                dl->PrimReserve(n * 3, n + 1);
                const ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
                dl->PrimWriteVtx(c, uv, col);
                for (int i = 0; i < n; ++i) dl->PrimWriteVtx(outline[i], uv, col);
                for (int i = 0; i < n; ++i) {
                    dl->PrimWriteIdx(base);
                    dl->PrimWriteIdx(ImDrawIdx(base + 1 + i));
                    dl->PrimWriteIdx(ImDrawIdx(base + 1 + (i + 1) % n));
                }
                dl->AddPolyline(outline, n, col, ImDrawFlags_Closed, 1.0f);
                break;
            }
        }
    }

    void DrawImage(ImDrawList* dl, const UiElement& e, const Image& img) {
        Frame f;
        if (!MakeFrame(e, f)) return;
        const Color c = img.color * e.tint;
        const ImVec2 a = f.E({e.rect.min.x, e.rect.max.y}), b = f.E({e.rect.max.x, e.rect.min.y});
        const int from = dl->VtxBuffer.Size;
        if (img.shadowColor.a > 0 && c.a > 0) {
            const ImVec2 o(img.shadowOffset.x * f.s, -img.shadowOffset.y * f.s);
            const ImVec2 sa(a.x + o.x, a.y + o.y), sb(b.x + o.x, b.y + o.y);
            Color sc = img.shadowColor;
            sc.a *= c.a;  // a fading element takes its shadow with it
            const float soft = std::max(0.0f, img.shadowSoftness) * f.s;
            if (soft <= 0.5f || img.shape == ImageShape::Star) {
                Shape(dl, img, sa, sb, ToU32(sc), f.s, nullptr);
            } else {
                // Layers growing outwards, each faint: dense under the shape, fading at the rim.
                constexpr int kLayers = 5;
                sc.a /= float(kLayers);
                for (int k = kLayers - 1; k >= 0; --k) {
                    Shape(dl, img, sa, sb, ToU32(sc), f.s, nullptr, soft * float(k) / float(kLayers - 1) - soft * 0.5f);
                }
            }
        }
        if (c.a > 0) {
            const Texture* tex = img.texture.empty() ? nullptr : TextureFor(img.texture);
            Shape(dl, img, a, b, ToU32(c), f.s, tex);
        }
        Transform(dl, from, f.toImGui);
    }

    void DrawText(ImDrawList* dl, const UiElement& e, const Text& t) {
        if (t.text.empty()) return;
        Frame f;
        if (!MakeFrame(e, f)) return;
        const Color c = t.color * e.tint;
        if (c.a <= 0) return;
        ImFont* font = fonts_->For(t.fontSize * f.s);
        const float size = t.fontSize * f.s;
        const ImVec2 a = f.E({e.rect.min.x, e.rect.max.y}), b = f.E({e.rect.max.x, e.rect.min.y});
        const float width = b.x - a.x;

        // Break into lines: at newlines, and at the rectangle's width when wrapping.
        lines_.clear();
        const char* p = t.text.c_str();
        const char* end = p + t.text.size();
        while (p <= end) {
            const char* nl = std::find(p, end, '\n');
            const char* s = p;
            while (true) {
                const char* cut = nl;
                if (t.wrap && width > 0 && s < nl) {
                    cut = font->CalcWordWrapPositionA(size / font->FontSize, s, nl, width);
                    if (cut == s) cut = std::min(nl, s + 1);
                }
                lines_.emplace_back(s, cut);
                s = cut;
                while (s < nl && *s == ' ') ++s;
                if (s >= nl) break;
            }
            p = nl + 1;
        }

        const int col = int(t.alignment) % 3, row = int(t.alignment) / 3;
        const float total = size * float(lines_.size());
        float y = row == 0 ? a.y : row == 1 ? 0.5f * (a.y + b.y - total) : b.y - total;
        const int from = dl->VtxBuffer.Size;
        const ImU32 main = ToU32(c);
        Color oc = t.outlineColor;
        oc.a *= c.a;
        const float ow = t.outlineWidth * f.s;
        const bool outline = oc.a > 0 && ow > 0;
        for (const auto& [s, e2] : lines_) {
            const float lw = font->CalcTextSizeA(size, FLT_MAX, 0, s, e2).x;
            const float x = col == 0 ? a.x : col == 1 ? 0.5f * (a.x + b.x - lw) : b.x - lw;
            if (outline) {
                const ImU32 ocol = ToU32(oc);
                for (int k = 0; k < 8; ++k) {
                    const float ang = 0.785398f * float(k);
                    dl->AddText(font, size, ImVec2(x + std::cos(ang) * ow, y + std::sin(ang) * ow), ocol, s, e2);
                }
            }
            dl->AddText(font, size, ImVec2(x, y), main, s, e2);
            y += size;
        }
        Transform(dl, from, f.toImGui);
    }

    const ImGuiLayer::Fonts* fonts_;
    std::string contentDir_;
    std::map<std::string, Texture> textures_;
    std::vector<std::pair<const char*, const char*>> lines_;
    float screenH_ = 0;
    bool warnedBudget_ = false;
};

// ---------------------------------------------------------------------------------------------
// The GUI pass.

class ImGuiGuiPainter final : public GuiPainter {
public:
    explicit ImGuiGuiPainter(const ImGuiLayer::Fonts* fonts) : fonts_(fonts) {}

    void Paint(std::span<const GuiLabel> labels) override {
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const ImVec4 screenClip(0, 0, display.x, display.y);
        for (const GuiLabel& l : labels) {
            const float size = float(l.style.EffectiveFontSize());
            ImFont* font = fonts_->For(size);
            const ImVec4 clip = l.style.clip ? ImVec4(l.rect.x, l.rect.y, l.rect.x + l.rect.width, l.rect.y + l.rect.height)
                                       : screenClip;
            const char* b = l.text.c_str();
            const char* e = b + l.text.size();
            // A soft dark copy underneath keeps white overlay text readable on a bright sky.
            Color shadow(0, 0, 0, 0.6f * l.style.textColor.a);
            const float o = std::max(1.0f, size / 16.0f);
            dl->AddText(font, size, ImVec2(l.rect.x + o, l.rect.y + o), ToU32(shadow), b, e, 0, &clip);
            dl->AddText(font, size, ImVec2(l.rect.x, l.rect.y), ToU32(l.style.textColor), b, e, 0, &clip);
            if (dl->VtxBuffer.Size > kVertexBudget) break;
        }
    }

    Vector2 Measure(std::string_view text, int fontSize) override {
        const float size = float(std::max(1, fontSize));
        const ImVec2 s = fonts_->For(size)->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
        return {s.x, s.y};
    }

private:
    const ImGuiLayer::Fonts* fonts_;
};

}  // namespace

std::unique_ptr<UiPainter> ImGuiLayer::MakeUiPainter(const std::string& contentDir) {
    return std::make_unique<ImGuiUiPainter>(fonts_.get(), contentDir);
}

std::unique_ptr<GuiPainter> ImGuiLayer::MakeGuiPainter() { return std::make_unique<ImGuiGuiPainter>(fonts_.get()); }

}  // namespace engine
