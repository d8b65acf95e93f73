#pragma once
// Places rich-text glyphs in a box: word wrap at spaces (a word longer than the line is cut), explicit
// line breaks, horizontal and vertical alignment. Units are the caller's (canvas units for labels, pixels
// for the overlay); the font size is the nominal line size in those units.
#include <vector>

#include "engine/scene/application.h"
#include "engine/ui/rich_text.h"

namespace engine {

struct TextStyle {
    float FontSize = 14.0f;
    float LineSpacing = 1.0f;  // multiplier of the font's line height
    bool WordWrap = true;
    TextAnchor Alignment = TextAnchor::UpperLeft;
};

struct PlacedGlyph {
    Rect Local;  // in the box's space
    Rect Uv;     // in the UI atlas
    Color Tint;  // tag colour (alpha multiplied by the label's at draw time)
    bool UseBaseColor = true;
    bool IsSprite = false;
};

class TextLayout {
public:
    // Lays out `glyphs` in `box` (origin bottom left, y up).
    void Build(const std::vector<RichGlyph>& glyphs, const TextStyle& style, const Rect& box);
    const std::vector<PlacedGlyph>& Glyphs() const { return m_placed; }
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    // Width of the widest line and height of all lines, as laid out.
    float Width() const { return m_width; }
    float Height() const { return m_height; }

    // Height of one line for a style.
    static float LineHeight(const TextStyle& style);
    // Advance of one glyph.
    static float Advance(const RichGlyph& glyph, float fontSize);

private:
    struct Line {
        size_t Begin, End;  // glyph range, End exclusive
        float Width;
    };
    void BreakLines(const std::vector<RichGlyph>& glyphs, const TextStyle& style, float maxWidth);

    std::vector<Line> m_lines;
    std::vector<PlacedGlyph> m_placed;
    float m_width = 0, m_height = 0;
};

}  // namespace engine
