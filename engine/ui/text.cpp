/*
 * Keeps a label's settings and turns them into quads in two cached steps, parsing to glyphs and
 * then placing them in a box. Setters drop only the caches their value feeds, and the const
 * getters and Populate rebuild them on demand. A separate unwrapped layout serves the preferred
 * width, so asking for it leaves the drawn layout intact. The label's colour and its effects are
 * applied while quads are emitted, so changing them rebuilds nothing.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_atlas.h"

namespace engine {

void Text::SetText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    m_parsed = m_layoutValid = m_measureValid = false;
}
void Text::SetFontSize(int size) {
    size = std::max(size, 1);
    if (size == m_fontSize) return;
    m_fontSize = size;
    // Parsed glyphs carry no size, so they stay valid.
    m_layoutValid = m_measureValid = false;
}
void Text::SetAlignment(TextAnchor alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    m_layoutValid = false;
}
void Text::SetRichText(bool rich) {
    if (rich == m_richText) return;
    m_richText = rich;
    m_parsed = m_layoutValid = m_measureValid = false;
}
void Text::SetWordWrap(bool wrap) {
    if (wrap == m_wordWrap) return;
    m_wordWrap = wrap;
    // The measuring layout is built unwrapped in any case, so it survives this change.
    m_layoutValid = false;
}
void Text::SetLineSpacing(float spacing) {
    // A NaN would also defeat the equality test below, as it never equals itself.
    if (!std::isfinite(spacing) || spacing <= 0) spacing = 1.0f;
    if (spacing == m_lineSpacing) return;
    m_lineSpacing = spacing;
    m_layoutValid = m_measureValid = false;
}
void Text::SetOutline(bool enabled, const Color& color, float width) {
    m_outline = enabled;
    m_outlineColor = color;
    m_outlineWidth = width;
}
void Text::SetShadow(bool enabled, const Color& color, const Vector2& offset) {
    m_shadow = enabled;
    m_shadowColor = color;
    m_shadowOffset = offset;
}

TextStyle Text::Style() const {
    TextStyle s;
    s.FontSize = static_cast<float>(m_fontSize);
    s.LineSpacing = m_lineSpacing;
    s.WordWrap = m_wordWrap;
    s.Alignment = m_alignment;
    return s;
}

const std::vector<RichGlyph>& Text::Parsed() const {
    if (!m_parsed) {
        ParseRichText(m_text, m_richText, m_glyphs);
        m_parsed = true;
    }
    return m_glyphs;
}

const TextLayout& Text::LayoutFor(const Rect& box) const {
    // Only one box is remembered, so callers alternating between two different boxes rebuild each
    // time. The returned reference shows whatever was built last.
    if (!m_layoutValid || !(m_layoutBox == box)) {
        m_layout.Build(Parsed(), Style(), box);
        m_layoutBox = box;
        m_layoutValid = true;
    }
    return m_layout;
}

float Text::GetPreferredWidth() const {
    if (!m_measureValid) {
        TextStyle s = Style();
        s.WordWrap = false;
        // An empty box will do: only the width is read, and without wrapping it depends on neither
        // box nor alignment.
        m_measure.Build(Parsed(), s, {0, 0, 0, 0});
        m_measureValid = true;
    }
    return m_measure.Width();
}

float Text::GetPreferredHeight() const {
    return LayoutFor(GetLocalRect()).Height();
}

int Text::GetLineCount() const {
    return LayoutFor(GetLocalRect()).LineCount();
}

void Text::AddGlyphs(UiMesh& mesh, const TextLayout& layout, const Vector2& offset,
                     const Color* solid) const {
    const Color base = DrawColor();
    const Texture* atlas = &UiAtlas::Get().GetTexture();
    for (const PlacedGlyph& g : layout.Glyphs()) {
        Color color;
        if (solid) {
            // Outline and shadow keep their own colour but follow the label's fade.
            color = solid->WithAlpha(solid->a * base.a);
        } else {
            // A tag alpha of 0.5 on a label faded to 0.5 draws at 0.25.
            color = g.UseBaseColor ? base : g.Tint.WithAlpha(g.Tint.a * base.a);
        }
        if (color.a <= 0.0f) continue;
        const Rect r{g.Local.X + offset.x, g.Local.Y + offset.y, g.Local.Width, g.Local.Height};
        mesh.AddRect(atlas, r, g.Uv, color);
    }
}

void Text::Populate(UiMesh& mesh) const {
    if (m_text.empty() || DrawColor().a * mesh.GetAlpha() <= 0.0f) return;
    const TextLayout& layout = LayoutFor(mesh.LocalRect());
    // Shadow and outline go in first so that the label's own glyphs are added last, over them.
    if (m_shadow) AddGlyphs(mesh, layout, m_shadowOffset, &m_shadowColor);
    if (m_outline) {
        const float w = m_outlineWidth;
        const Vector2 offsets[4] = {{-w, -w}, {w, -w}, {-w, w}, {w, w}};
        for (const Vector2& o : offsets)
            AddGlyphs(mesh, layout, o, &m_outlineColor);
    }
    AddGlyphs(mesh, layout, {0, 0}, nullptr);
}

}  // namespace engine
