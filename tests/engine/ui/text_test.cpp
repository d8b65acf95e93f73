/*
 * Checks text from markup to measured lines. ParseRichText turns a string into glyphs with
 * optional tints and sprite numbers, UiAtlas supplies the font's metrics and icons, and TextLayout
 * places the glyphs in a box; the Text component is tested through its preferred sizes and line
 * count. Parsing needs neither a font nor a canvas, while the measuring tests depend on the font
 * baked into the atlas and therefore use ranges or comparisons where exact widths would vary with
 * the font.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/font_file.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_atlas.h"
#include "ui_test_support.h"

namespace {
using namespace engine;
using derby::test::UiTest;

// Shows parsed glyphs compactly: characters as they are, icons as [N], coloured runs as {RRGGBB:...}.
std::string Describe(const std::vector<RichGlyph>& glyphs) {
    std::string out;
    std::string open;
    for (const RichGlyph& g : glyphs) {
        // The empty string stands for a glyph without a colour of its own, and ~ marks a tint that
        // is not fully opaque, as in {FFFFFF~:half}.
        const std::string color = g.HasColor ? g.Tint.ToHex() + (g.Tint.a < 1 ? "~" : "") : "";
        // Braces are written only where the colour changes, so neighbouring glyphs of one colour
        // form a single run even if they came from separate tags.
        if (color != open) {
            if (!open.empty()) out += "}";
            if (!color.empty()) out += "{" + color + ":";
            open = color;
        }
        out +=
            g.Sprite >= 0 ? "[" + std::to_string(g.Sprite) + "]" : std::string(1, static_cast<char>(g.Char));
    }
    if (!open.empty()) out += "}";
    return out;
}

TEST(RichText, ParsesColoursAndSpritesAndShowsBadTagsAsText) {
    struct Case {
        const char* input;
        bool rich;
        const char* expected;
    };
    // Closing a nested colour returns to the outer one, hence c is green again after the blue b. A
    // refused opening tag opens nothing, so its closing tag stays visible as well. The two UTF-8
    // bytes of the accented letter become one question mark, not two, and a tab becomes a space.
    const Case cases[] = {
        {"plain", true, "plain"},
        {"<color=#FF0000>Ann</color> has blown up", true, "{FF0000:Ann} has blown up"},
        {"120<sprite=0>", true, "120[0]"},
        {"25 <sprite=2>", true, "25 [2]"},
        {"<color=#00FF00>a<color=#0000FF>b</color>c</color>d", true, "{00FF00:a}{0000FF:b}{00FF00:c}d"},
        {"<color=#FFFFFF80>half</color>", true, "{FFFFFF~:half}"},
        {"<color=\"#FF0000\">q</color>", true, "{FF0000:q}"},
        {"<color=#GG0000>x</color>", true, "<color=#GG0000>x</color>"},
        {"<color=red>x", true, "<color=red>x"},
        {"a</color>b", true, "a</color>b"},
        {"<b>bold</b>", true, "<b>bold</b>"},
        {"<sprite=99>", true, "<sprite=99>"},
        {"<sprite=x>", true, "<sprite=x>"},
        {"1 < 2 <sprite=1>", true, "1 < 2 [1]"},
        {"unclosed <color=#FF0000", true, "unclosed <color=#FF0000"},
        {"<color=#FF0000>raw</color>", false, "<color=#FF0000>raw</color>"},
        {"caf\xC3\xA9!", true, "caf?!"},
        {"tab\there", true, "tab here"},
    };
    std::vector<RichGlyph> glyphs;
    for (const Case& c : cases) {
        // The same vector serves all the cases, which relies on the parser replacing its old
        // contents.
        ParseRichText(c.input, c.rich, glyphs);
        EXPECT_EQ(Describe(glyphs), c.expected) << c.input;
    }
}

TEST(RichText, UnknownSpriteIsReported) {
    // The capture has to exist before the parse, or the warning would be missed.
    LogCapture log;
    std::vector<RichGlyph> glyphs;
    ParseRichText("<sprite=42>", true, glyphs);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Unknown sprite index 42"));
}

TEST(UiAtlasFont, BakesThePrintableAsciiGlyphs) {
    const UiAtlas& atlas = UiAtlas::Get();
    // The remaining checks mean nothing without glyphs, so a machine on which no font is found
    // stops here with the name of the font that was asked for.
    ASSERT_TRUE(atlas.HasFont()) << "no font " << engine::FontRequest{}.Describe()
                                 << " found through fontconfig";
    EXPECT_GT(atlas.Glyph('W').Width, atlas.Glyph('i').Width);
    EXPECT_GT(atlas.Glyph('~').Height, 0.0f);
    // A space has nothing to draw but must still move the pen, or words would run together.
    EXPECT_EQ(atlas.Glyph(' ').Width, 0.0f);
    EXPECT_GT(atlas.Glyph(' ').Advance, 0.0f);
    EXPECT_GT(atlas.Ascent(), 0.0f);
    EXPECT_LT(atlas.Descent(), 0.0f);
    // The coin icon is opaque gold in its middle.
    const Rect uv = atlas.IconSprite(UiAtlas::Coin).Uv;
    const Texture& tex = atlas.GetTexture();
    // Samples the texel 30% across the icon and halfway down it; gold means high red and low blue.
    const int x = static_cast<int>((uv.X + uv.Width * 0.3f) * tex.Width);
    const int y = static_cast<int>((uv.Y + uv.Height * 0.5f) * tex.Height);
    const uint8_t* px = &tex.Rgba[(static_cast<size_t>(y) * tex.Width + x) * 4];
    EXPECT_EQ(px[3], 255);
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[2], 100);
}

TEST_F(UiTest, PreferredSizesFollowContentAndWrapping) {
    GameObject* go = MakeRect(nullptr, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 100});
    auto* text = go->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetText("GOES HOME BY BIKE AND WILL TAKE THE BUS");
    // The sizes are read without a StepFrame, so the getters must bring the layout up to date
    // themselves.
    const float oneLine = text->GetPreferredHeight();
    EXPECT_EQ(text->GetLineCount(), 1);
    EXPECT_GE(oneLine, 40.0f);  // the font's ascent to descent spans the font size
    EXPECT_LT(oneLine, 60.0f);
    EXPECT_GT(text->GetPreferredWidth(), 800.0f);  // about 40 bold capitals at 40 units
    EXPECT_LT(text->GetPreferredWidth(), 1000.0f);

    go->GetComponent<RectTransform>()->SetSizeDelta({300, 100});
    // More than 800 units of text cannot fit on two lines of 300, so at least three are needed.
    EXPECT_GE(text->GetLineCount(), 3);
    EXPECT_NEAR(text->GetPreferredHeight(), oneLine * text->GetLineCount(), 0.01f);

    // Without wrapping the text stays on one line whatever the width.
    text->SetWordWrap(false);
    EXPECT_EQ(text->GetLineCount(), 1);
    // Wrapping must be on again for the long-word check, which expects a cut at the 300-unit
    // width.
    text->SetWordWrap(true);

    // Explicit breaks, and a word longer than the line is cut.
    text->SetText("A\nB");
    EXPECT_EQ(text->GetLineCount(), 2);
    text->SetText("WWWWWWWWWWWWWWWWWWWW");
    EXPECT_GE(text->GetLineCount(), 2);
    text->SetText("");
    EXPECT_EQ(text->GetPreferredHeight(), 0.0f);

    // Tags take no room; icons do.
    text->SetText("120");
    const float plain = text->GetPreferredWidth();
    text->SetText("<color=#FF0000>120</color>");
    EXPECT_NEAR(text->GetPreferredWidth(), plain, 0.01f);
    text->SetText("120<sprite=0>");
    // The icon must add more than 20 units, half the font size, to the width of the digits.
    EXPECT_GT(text->GetPreferredWidth(), plain + 20.0f);
}

TEST_F(UiTest, AlignmentPlacesLinesInTheRectangle) {
    struct Case {
        TextAnchor anchor;
        int column, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
    };
    // Six of the nine anchors are enough to reach each column and each row twice.
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},  {TextAnchor::MiddleCenter, 1, 1},
                          {TextAnchor::LowerRight, 2, 2}, {TextAnchor::UpperRight, 2, 0},
                          {TextAnchor::LowerLeft, 0, 2},  {TextAnchor::MiddleLeft, 0, 1}};
    std::vector<RichGlyph> glyphs;
    ParseRichText("Hi", true, glyphs);
    const Rect box{100, 100, 400, 200};
    for (const Case& c : cases) {
        TextLayout layout;
        TextStyle style;
        style.FontSize = 40;
        style.Alignment = c.anchor;
        layout.Build(glyphs, style, box);
        ASSERT_EQ(layout.Glyphs().size(), 2u);
        const Rect& first = layout.Glyphs().front().Local;
        const Rect& last = layout.Glyphs().back().Local;
        const float left = first.X, right = last.X + last.Width;
        const float middleX = (left + right) * 0.5f, top = first.Y + first.Height;
        // Left and right alignment put the text's middle half its own width from that edge of the
        // box. The 6-unit tolerance leaves room for the blank space beside the glyphs, which the
        // measured rectangles leave out.
        const float expectedX[] = {box.X + (right - left) * 0.5f, box.X + box.Width * 0.5f,
                                   box.X + box.Width - (right - left) * 0.5f};
        EXPECT_NEAR(middleX, expectedX[c.column], 6.0f) << static_cast<int>(c.anchor);
        // The one line (40 units high) sits at the top, middle or bottom of the 200-unit box.
        const float lineTop[] = {box.Y + box.Height, box.Y + box.Height * 0.5f + 20.0f, box.Y + 40.0f};
        EXPECT_LE(top, lineTop[c.row] + 0.01f) << static_cast<int>(c.anchor);
        EXPECT_GE(first.Y, lineTop[c.row] - 40.0f - 0.01f) << static_cast<int>(c.anchor);
        EXPECT_GT(top, lineTop[c.row] - 15.0f) << static_cast<int>(c.anchor);
    }
}

}  // namespace
