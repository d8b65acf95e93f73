#include "engine/ui/ui_atlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/base/color.h"
#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/ui/font_file.h"

// The implementation is compiled here with every function static, so it cannot clash with a libstb
// linked elsewhere in the program.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {
namespace {

constexpr int c_atlasWidth = 1024;
constexpr int c_atlasHeight = 768;
constexpr int c_fontHeight = 512;  // rows 0..511 hold the glyphs
constexpr int c_shapeRow = 520;    // top row of the shapes and icons
constexpr int c_iconSize = 128;

// Colour of a shape at a point in -1..1 (y up); alpha 0 outside.
using ShapeFn = std::function<Color(float x, float y)>;

Rect PixelRect(int x, int y, int w, int h) {
    return {static_cast<float>(x) / c_atlasWidth, static_cast<float>(y) / c_atlasHeight,
            static_cast<float>(w) / c_atlasWidth, static_cast<float>(h) / c_atlasHeight};
}

// Renders a shape into a square of the atlas with 4x4 supersampling (premultiplied while averaging so the
// anti-aliased edges do not darken).
void DrawShape(Texture& tex, int left, int top, int size, const ShapeFn& shape) {
    constexpr int c_samples = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < c_samples; ++sy) {
                for (int sx = 0; sx < c_samples; ++sx) {
                    const float x = ((px + (sx + 0.5f) / c_samples) / size) * 2.0f - 1.0f;
                    const float y = 1.0f - ((py + (sy + 0.5f) / c_samples) / size) * 2.0f;
                    const Color c = shape(x, y);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const float n = c_samples * c_samples;
            uint8_t* out = &tex.Rgba[(static_cast<size_t>(top + py) * tex.Width + left + px) * 4];
            const float alpha = a / n;
            const auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(Math::Clamp01(v) * 255.0f));
            };
            out[0] = byte(a > 0 ? r / a : 1.0f);
            out[1] = byte(a > 0 ? g / a : 1.0f);
            out[2] = byte(a > 0 ? b / a : 1.0f);
            out[3] = byte(alpha);
        }
    }
}

Color CoinAt(float x, float y, float cx, float cy, float radius) {
    const float dx = (x - cx) / radius, dy = (y - cy) / radius;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 1.0f) return Color::Clear();
    if (d > 0.8f) return {0.78f, 0.50f, 0.04f, 1.0f};  // rim
    // A raised bar in the middle and a highlight on the upper left.
    if (std::fabs(dx) < 0.14f && std::fabs(dy) < 0.48f) return {0.86f, 0.58f, 0.06f, 1.0f};
    if (dx < -0.2f && dy > 0.2f && d > 0.55f && d < 0.72f) return {1.0f, 0.95f, 0.6f, 1.0f};
    return {1.0f, 0.80f, 0.12f, 1.0f};
}

bool InsideStar(float x, float y) {
    // Five points, the first straight up; inner radius 0.42 of the outer one.
    constexpr int c_points = 10;
    float px[c_points], py[c_points];
    for (int i = 0; i < c_points; ++i) {
        const float angle = Math::Pi * 0.5f + i * Math::Pi / 5.0f;
        const float radius = (i % 2 == 0) ? 0.95f : 0.40f;
        px[i] = std::cos(angle) * radius;
        py[i] = std::sin(angle) * radius - 0.05f;
    }
    bool inside = false;
    for (int i = 0, j = c_points - 1; i < c_points; j = i++) {
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
            inside = !inside;
    }
    return inside;
}

}  // namespace

const UiAtlas& UiAtlas::Get() {
    static const UiAtlas atlas;
    return atlas;
}

UiAtlas::UiAtlas() {
    m_texture.Name = "ui_atlas";
    m_texture.Width = c_atlasWidth;
    m_texture.Height = c_atlasHeight;
    m_texture.Rgba.assign(static_cast<size_t>(c_atlasWidth) * c_atlasHeight * 4, 0);
    // Transparent pixels are white so that filtering at glyph edges never pulls in black.
    for (size_t i = 0; i < m_texture.Rgba.size(); i += 4)
        m_texture.Rgba[i] = m_texture.Rgba[i + 1] = m_texture.Rgba[i + 2] = 255;
    BakeFont();
    DrawShapes();
}

void UiAtlas::BakeFont() {
    const std::optional<std::filesystem::path>& fontFile = UiFontFile();
    std::vector<unsigned char> data;
    if (fontFile) {
        std::ifstream file(*fontFile, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const std::string path =
        fontFile ? fontFile->string() : "font " + FontRequest{}.Describe() + " (fontconfig)";
    // Fallback metrics so that layout still gives sizes without a font.
    m_ascent = c_bakeSize * 0.76f;
    m_descent = -c_bakeSize * 0.24f;
    m_lineGap = 0.0f;
    for (auto& g : m_glyphs)
        g.Advance = c_bakeSize * 0.6f;
    if (data.empty()) {
        Log::Error("[UiAtlas] Font file not found or empty: " + path + "; texts will not be drawn");
        return;
    }
    if (stbtt_GetFontOffsetForIndex(data.data(), 0) < 0) {
        Log::Error("[UiAtlas] Not a TrueType font: " + path);
        return;
    }
    std::vector<unsigned char> bitmap(static_cast<size_t>(c_atlasWidth) * c_fontHeight, 0);
    stbtt_bakedchar baked[c_charCount];
    const int result = stbtt_BakeFontBitmap(data.data(), 0, c_bakeSize, bitmap.data(), c_atlasWidth,
                                            c_fontHeight, c_firstChar, c_charCount, baked);
    if (result <= 0) {
        Log::Warning("[UiAtlas] Only " + std::to_string(-result) + " of 95 glyphs fit the font atlas");
    }
    for (int y = 0; y < c_fontHeight; ++y) {
        for (int x = 0; x < c_atlasWidth; ++x) {
            m_texture.Rgba[(static_cast<size_t>(y) * c_atlasWidth + x) * 4 + 3] =
                bitmap[static_cast<size_t>(y) * c_atlasWidth + x];
        }
    }
    for (int i = 0; i < c_charCount; ++i) {
        const stbtt_bakedchar& b = baked[i];
        GlyphInfo& g = m_glyphs[i];
        g.Uv = PixelRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        g.OffsetX = b.xoff;
        g.OffsetY = b.yoff;
        g.Width = static_cast<float>(b.x1 - b.x0);
        g.Height = static_cast<float>(b.y1 - b.y0);
        g.Advance = b.xadvance;
    }
    float ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetScaledFontVMetrics(data.data(), 0, c_bakeSize, &ascent, &descent, &lineGap);
    m_ascent = ascent;
    m_descent = descent;
    m_lineGap = lineGap;
    m_hasFont = true;
}

void UiAtlas::DrawShapes() {
    // White block: sampled at its centre only, so filtering never reaches its border.
    DrawShape(m_texture, 0, c_shapeRow, 16, [](float, float) { return Color::White(); });
    m_white = PixelRect(6, c_shapeRow + 6, 4, 4);

    // Disc for rounded corners: opaque white inside the unit circle, one pixel of anti-aliasing.
    DrawShape(m_texture, 32, c_shapeRow, c_iconSize,
              [](float x, float y) { return (x * x + y * y <= 1.0f) ? Color::White() : Color::Clear(); });
    m_disc = PixelRect(32, c_shapeRow, c_iconSize, c_iconSize);

    // Soft dot for particles: alpha falls off smoothly to the edge.
    DrawShape(m_texture, 176, c_shapeRow, 64, [](float x, float y) {
        const float d = std::sqrt(x * x + y * y);
        const float a = Math::Clamp01(1.0f - d);
        return Color(1, 1, 1, a * a * (3.0f - 2.0f * a));
    });
    m_dot = PixelRect(176, c_shapeRow, 64, 64);

    const std::array<ShapeFn, IconCount> icons = {
        [](float x, float y) { return CoinAt(x, y, 0, 0, 0.96f); },
        [](float x, float y) { return InsideStar(x, y) ? Color(1.0f, 0.84f, 0.1f, 1.0f) : Color::Clear(); },
        [](float x, float y) {
            const Color front = CoinAt(x, y, 0.18f, -0.18f, 0.76f);
            return front.a > 0 ? front : CoinAt(x, y, -0.2f, 0.2f, 0.76f);
        },
        [](float x, float y) {
            const float hx = x * 1.15f, hy = y * 1.15f + 0.15f;
            const float a = hx * hx + hy * hy - 1.0f;
            return (a * a * a - hx * hx * hy * hy * hy <= 0.0f) ? Color(0.92f, 0.16f, 0.22f, 1.0f)
                                                                : Color::Clear();
        },
    };
    for (int i = 0; i < IconCount; ++i) {
        const int left = 256 + i * (c_iconSize + 8);
        DrawShape(m_texture, left, c_shapeRow, c_iconSize, icons[i]);
        m_icons[i] = PixelRect(left, c_shapeRow, c_iconSize, c_iconSize);
    }
}

const GlyphInfo& UiAtlas::Glyph(unsigned char c) const {
    if (c < c_firstChar || c >= c_firstChar + c_charCount) c = '?';
    return m_glyphs[c - c_firstChar];
}

Sprite UiAtlas::IconSprite(int index) const {
    if (!HasIcon(index)) return WhiteSprite();
    return {&m_texture, m_icons[index], 1.0f};
}

}  // namespace engine
