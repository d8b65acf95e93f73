#pragma once
// A text label: content with rich-text tags, font size (canvas units), colour, alignment in its
// rectangle, word wrap, optional outline and drop shadow. The layout is cached and rebuilt only when the
// text, its style or its rectangle change.
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine {

class Text : public ComponentOf<Text, Graphic> {
public:
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text);
    int GetFontSize() const { return m_fontSize; }
    void SetFontSize(int size);
    TextAnchor GetAlignment() const { return m_alignment; }
    void SetAlignment(TextAnchor alignment);
    // Interpret <color=...> and <sprite=N> tags (on by default).
    bool IsRichText() const { return m_richText; }
    void SetRichText(bool rich);
    bool GetWordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);
    float GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing);

    // Outline: the glyphs drawn four more times around, `width` canvas units away.
    void SetOutline(bool enabled, const Color& color = Color::Black(), float width = 2.0f);
    bool HasOutline() const { return m_outline; }
    // Drop shadow: the glyphs drawn once more behind, offset in canvas units (x right, y up).
    void SetShadow(bool enabled, const Color& color = Color(0, 0, 0, 0.5f), const Vector2& offset = {2, -2});
    bool HasShadow() const { return m_shadow; }

    // Width of the longest line without wrapping.
    float GetPreferredWidth() const;
    // Height of all lines wrapped at the current rectangle's width.
    float GetPreferredHeight() const;
    // Lines at the current rectangle.
    int GetLineCount() const;

    void Populate(UiMesh& mesh) const override;

private:
    TextStyle Style() const;
    const std::vector<RichGlyph>& Parsed() const;
    const TextLayout& LayoutFor(const Rect& box) const;
    void AddGlyphs(UiMesh& mesh, const TextLayout& layout, const Vector2& offset, const Color* solid) const;

    std::string m_text;
    int m_fontSize = 14;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_richText = true;
    bool m_wordWrap = true;
    float m_lineSpacing = 1.0f;
    bool m_outline = false;
    Color m_outlineColor = Color::Black();
    float m_outlineWidth = 2.0f;
    bool m_shadow = false;
    Color m_shadowColor{0, 0, 0, 0.5f};
    Vector2 m_shadowOffset{2, -2};

    // Caches (rebuilt on change).
    mutable std::vector<RichGlyph> m_glyphs;
    mutable bool m_parsed = false;
    mutable TextLayout m_layout;
    mutable Rect m_layoutBox{};
    mutable bool m_layoutValid = false;
    mutable TextLayout m_measure;  // unwrapped, for the preferred width
    mutable bool m_measureValid = false;
};

}  // namespace engine
