#pragma once
// The one texture most of the UI draws from: the font's glyphs (DejaVu Sans Bold, printable ASCII 32..126,
// baked with stb_truetype), a white block for plain colour, a round disc for rounded rectangles, a soft
// dot for particles and the inline icons of rich text (<sprite=N>). Keeping them on one texture lets a
// whole screen come down to one or two screen batches. Built once per process and never changed.
#include <array>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/application.h"

namespace engine {

// Part of a texture: `Uv` is in 0..1 with v = 0 at the top row. A null texture means the UI atlas.
struct Sprite {
    const Texture* Image = nullptr;
    Rect Uv{0, 0, 1, 1};
    float Aspect = 1.0f;  // width / height of the picture, for preserve-aspect
    bool operator==(const Sprite&) const = default;
};

struct GlyphInfo {
    Rect Uv;                      // in the atlas, v down
    float OffsetX = 0;            // from the pen to the quad's left edge, baked pixels
    float OffsetY = 0;            // from the baseline to the quad's top edge, baked pixels, downward
    float Width = 0, Height = 0;  // quad size, baked pixels
    float Advance = 0;            // pen advance, baked pixels
};

class UiAtlas {
public:
    static constexpr int c_firstChar = 32;
    static constexpr int c_charCount = 95;      // 32..126
    static constexpr float c_bakeSize = 64.0f;  // pixel height the glyphs were baked at

    // Icons of rich text, by <sprite=N> index.
    enum Icon { Coin = 0, Star = 1, CoinStack = 2, Heart = 3, IconCount };

    // The process-wide atlas (baked on first use; thread-safe).
    static const UiAtlas& Get();

    const Texture& GetTexture() const { return m_texture; }
    bool HasFont() const { return m_hasFont; }
    // Glyph of a printable ASCII character; '?' for anything else.
    const GlyphInfo& Glyph(unsigned char c) const;
    // Font metrics in baked pixels (descent negative, as stb gives it).
    float Ascent() const { return m_ascent; }
    float Descent() const { return m_descent; }
    float LineGap() const { return m_lineGap; }

    Sprite WhiteSprite() const { return {&m_texture, m_white, 1.0f}; }
    Sprite DiscSprite() const { return {&m_texture, m_disc, 1.0f}; }
    Sprite DotSprite() const { return {&m_texture, m_dot, 1.0f}; }
    bool HasIcon(int index) const { return index >= 0 && index < IconCount; }
    // An inline icon; the white sprite for an unknown index.
    Sprite IconSprite(int index) const;

private:
    UiAtlas();
    void BakeFont();
    void DrawShapes();

    Texture m_texture;
    std::array<GlyphInfo, c_charCount> m_glyphs{};
    bool m_hasFont = false;
    float m_ascent = 0, m_descent = 0, m_lineGap = 0;
    Rect m_white, m_disc, m_dot;
    std::array<Rect, IconCount> m_icons{};
};

}  // namespace engine
