/*
 * Splits a glyph list into lines and then gives each visible glyph a rectangle in the box. Build
 * runs BreakLines first, because vertical alignment needs the line count and horizontal alignment
 * each line's width. Both passes take their pen steps from Advance, so measured widths match the
 * placed positions. Atlas metrics are in pixels at the bake size, hence the division by c_bakeSize
 * when they are scaled to the font size.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/ui/ui_atlas.h"

namespace engine {
namespace {
constexpr float c_wrapTolerance = 0.01f;  // so a width measured as preferred never wraps itself

// Icon box relative to the font size: a little shorter than a full line, sitting on the descender.
float IconSize(float fontSize) {
    const UiAtlas& a = UiAtlas::Get();
    return (a.Ascent() - a.Descent()) / UiAtlas::c_bakeSize * fontSize * 0.85f;
}
}  // namespace

float TextLayout::LineHeight(const TextStyle& style) {
    const UiAtlas& a = UiAtlas::Get();
    return (a.Ascent() - a.Descent() + a.LineGap()) / UiAtlas::c_bakeSize * style.FontSize *
           style.LineSpacing;
}

float TextLayout::Advance(const RichGlyph& g, float fontSize) {
    // The extra 8% is a gap to the right of the icon; Build draws the icon at IconSize alone.
    if (g.Sprite >= 0) return IconSize(fontSize) + fontSize * 0.08f;
    if (g.Char == '\n') return 0.0f;
    return UiAtlas::Get().Glyph(g.Char).Advance / UiAtlas::c_bakeSize * fontSize;
}

void TextLayout::BreakLines(const std::vector<RichGlyph>& glyphs, const TextStyle& style, float maxWidth) {
    m_lines.clear();
    // A box of zero width turns wrapping off; otherwise lines would be cut after single glyphs.
    const bool wrap = style.WordWrap && maxWidth > 0;
    size_t lineStart = 0;
    float x = 0;
    long lastSpace = -1;
    float widthAtSpace = 0, xAfterSpace = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const RichGlyph& g = glyphs[i];
        if (g.Sprite < 0 && g.Char == '\n') {
            m_lines.push_back({lineStart, i, x});
            lineStart = i + 1;
            x = 0;
            lastSpace = -1;
            continue;
        }
        const float advance = Advance(g, style.FontSize);
        // The i > lineStart test puts at least one glyph on a line, even one wider than the box.
        // Spaces may run past the edge and are trimmed below.
        if (wrap && !g.IsSpace() && i > lineStart && x + advance > maxWidth + c_wrapTolerance) {
            if (lastSpace >= static_cast<long>(lineStart)) {
                m_lines.push_back({lineStart, static_cast<size_t>(lastSpace), widthAtSpace});
                lineStart = static_cast<size_t>(lastSpace) + 1;
                // With advances of 10 and a limit of 40, "aa bb" overflows at the last b with x =
                // 40. The line ends at the space with width 20, and x becomes 40 - 30 = 10, the b
                // already carried to the new line.
                x -= xAfterSpace;
            } else {
                m_lines.push_back({lineStart, i, x});
                lineStart = i;
                x = 0;
            }
            lastSpace = -1;
        }
        if (g.IsSpace()) {
            lastSpace = static_cast<long>(i);
            widthAtSpace = x;
            xAfterSpace = x + advance;
        }
        x += advance;
    }
    // Pushed even when empty, so text ending in '\n' counts one more line.
    m_lines.push_back({lineStart, glyphs.size(), x});
    // Trailing spaces take no room for alignment.
    for (Line& line : m_lines) {
        size_t end = line.End;
        while (end > line.Begin && glyphs[end - 1].IsSpace()) {
            --end;
            line.Width -= Advance(glyphs[end], style.FontSize);
        }
        // Rounding in the subtractions could leave a tiny negative width.
        line.Width = std::max(line.Width, 0.0f);
    }
}

void TextLayout::Build(const std::vector<RichGlyph>& glyphs, const TextStyle& style, const Rect& box) {
    m_placed.clear();
    m_lines.clear();
    m_width = m_height = 0;
    if (glyphs.empty() || style.FontSize <= 0) return;
    BreakLines(glyphs, style, box.Width);

    const UiAtlas& atlas = UiAtlas::Get();
    const float scale = style.FontSize / UiAtlas::c_bakeSize;
    const float lineHeight = LineHeight(style);
    const float ascent = atlas.Ascent() * scale;
    const float iconSize = IconSize(style.FontSize);
    m_height = lineHeight * static_cast<float>(m_lines.size());
    for (const Line& line : m_lines)
        m_width = std::max(m_width, line.Width);

    // The anchor values must run row by row, left to right: 5 gives column 2 and row 1, the middle
    // right.
    const int anchor = static_cast<int>(style.Alignment);
    const int column = anchor % 3;  // 0 left, 1 centre, 2 right
    const int row = anchor / 3;     // 0 upper, 1 middle, 2 lower
    const float boxTop = box.Y + box.Height;
    float top = boxTop;
    // A block 40 high in a box from 0 to 100 starts at 50 + 20 = 70 and ends at 30.
    if (row == 1) top = box.Y + box.Height * 0.5f + m_height * 0.5f;
    if (row == 2) top = box.Y + m_height;

    for (size_t l = 0; l < m_lines.size(); ++l) {
        const Line& line = m_lines[l];
        float pen = box.X;
        if (column == 1) pen = box.X + (box.Width - line.Width) * 0.5f;
        if (column == 2) pen = box.X + box.Width - line.Width;
        const float baseline = top - ascent - lineHeight * static_cast<float>(l);
        for (size_t i = line.Begin; i < line.End; ++i) {
            const RichGlyph& g = glyphs[i];
            const float advance = Advance(g, style.FontSize);
            if (g.Sprite >= 0) {
                PlacedGlyph p;
                p.Local = {pen, baseline + atlas.Descent() * scale * 0.6f, iconSize, iconSize};
                p.Uv = atlas.IconSprite(g.Sprite).Uv;
                p.Tint = Color::White();
                p.UseBaseColor = false;
                p.IsSprite = true;
                m_placed.push_back(p);
            } else if (g.Char != ' ' && g.Char != '\n') {
                const GlyphInfo& info = atlas.Glyph(g.Char);
                if (info.Width > 0 && info.Height > 0) {
                    PlacedGlyph p;
                    const float h = info.Height * scale;
                    // OffsetY counts downwards from the baseline, so it is subtracted: -12 at
                    // scale 0.5 puts the top 6 above it.
                    const float yTop = baseline - info.OffsetY * scale;
                    p.Local = {pen + info.OffsetX * scale, yTop - h, info.Width * scale, h};
                    p.Uv = info.Uv;
                    p.UseBaseColor = !g.HasColor;
                    p.Tint = g.HasColor ? g.Tint : Color::White();
                    m_placed.push_back(p);
                }
            }
            // Spaces and glyphs without an image still move the pen.
            pen += advance;
        }
    }
}

}  // namespace engine
