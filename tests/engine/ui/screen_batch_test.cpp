/*
 * Checks the vertex batches that the UI produces for a frame: geometry, tints, texture
 * coordinates, clipping and order. A test sets up images, text or an overlay label, calls Frame to
 * step the world and fetch the batches, and measures them with Bounds and Area in screen pixels.
 * Neighbouring quads share a batch while their texture and clip agree, so the batch count shows
 * where drawing state changes, and the vertex index, at four per quad, shows what is drawn first.
 * Many checks depend on plain images, glyphs and icons all coming from the one UiAtlas texture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_atlas.h"
#include "ui_test_support.h"

namespace {
using namespace engine;
using derby::test::UiTest;

// The start values are inverted so that the first vertex replaces all four. A batch without
// vertices would give a large negative width and height, so the tests check that a batch exists
// before measuring it or index one they expect.
Rect Bounds(const ScreenBatch& b) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const ScreenVertex& v : b.Vertices) {
        x0 = std::min(x0, v.Position.x);
        y0 = std::min(y0, v.Position.y);
        x1 = std::max(x1, v.Position.x);
        y1 = std::max(y1, v.Position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Half the absolute cross product per triangle, so winding does not matter. Overlapping triangles
// count twice, which lets a total of 5000 reveal doubled geometry as well as gaps in a 100x50
// quad.
float Area(const ScreenBatch& b) {
    float area = 0;
    for (size_t i = 0; i + 2 < b.Indices.size(); i += 3) {
        const Vector2 a = b.Vertices[b.Indices[i]].Position, c = b.Vertices[b.Indices[i + 1]].Position,
                      d = b.Vertices[b.Indices[i + 2]].Position;
        area += std::fabs((c.x - a.x) * (d.y - a.y) - (d.x - a.x) * (c.y - a.y)) * 0.5f;
    }
    return area;
}

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.X, expected.X, 0.01f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 0.01f) << what;
    EXPECT_NEAR(actual.Width, expected.Width, 0.01f) << what;
    EXPECT_NEAR(actual.Height, expected.Height, 0.01f) << what;
}

// A 200x100 (canvas units) image in the middle of a 540x960 screen: (220, 455) to (320, 505) in pixels.
class ScreenBatchTest : public UiTest {
protected:
    // Positions passed to ImageRect are the image's centre in canvas units from the parent's
    // bottom-left corner, so (540, 960) is the middle of the 1080x1920 reference.
    Image* Centered() { return ImageRect(nullptr, "Image", {540, 960}, {200, 100}); }
    // Returns a reference and not a copy, so finish reading one frame's batches before asking for
    // the next.
    const std::vector<ScreenBatch>& Frame() {
        StepFrame();
        return Ui().FrameBatches();
    }
};

TEST_F(ScreenBatchTest, SimpleImageIsOneTintedQuad) {
    Image* image = Centered();
    image->SetColor({1, 0, 0, 1});
    const auto& batches = Frame();
    ASSERT_EQ(batches.size(), 1u);
    const ScreenBatch& b = batches[0];
    EXPECT_EQ(b.Image, &UiAtlas::Get().GetTexture());
    EXPECT_FALSE(b.HasClip);
    ASSERT_EQ(b.Vertices.size(), 4u);
    ASSERT_EQ(b.Indices.size(), 6u);
    ExpectRect(Bounds(b), {220, 455, 100, 50}, "quad");
    EXPECT_NEAR(Area(b), 5000.0f, 0.1f);
    // A plain image samples only the atlas's white patch, which leaves the tint alone to decide
    // its colour.
    const Rect white = UiAtlas::Get().WhiteSprite().Uv;
    for (const ScreenVertex& v : b.Vertices) {
        EXPECT_EQ(v.Tint, Color(1, 0, 0, 1));
        EXPECT_TRUE(white.Contains(v.Uv.x, v.Uv.y));
    }

    // The group's opacity multiplies in; inactive or fully transparent draws nothing.
    auto* group = m_canvasObject->AddComponent<CanvasGroup>();
    group->Alpha = 0.5f;
    EXPECT_FLOAT_EQ(Frame()[0].Vertices[0].Tint.a, 0.5f);
    group->Alpha = 0.0f;
    EXPECT_TRUE(Frame().empty());
    // Opacity is restored first; otherwise the empty frame below could not be put down to the
    // inactive object.
    group->Alpha = 1.0f;
    image->GetGameObject()->SetActive(false);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(ScreenBatchTest, FillAmountCutsTheQuad) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Rect bounds;
        float area;
    };
    // Origin 0 fills from the left or the bottom and origin 1 from the right or the top. For
    // example, Horizontal from origin 1 at 0.25 keeps the last 25 of 100 px, x 295 to 320, with an
    // area of 25 * 50 = 1250.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.5f, {220, 455, 50, 50}, 2500},
        {FillMethod::Horizontal, 1, 0.25f, {295, 455, 25, 50}, 1250},
        {FillMethod::Vertical, 0, 0.25f, {220, 455, 100, 12.5f}, 1250},
        {FillMethod::Vertical, 1, 0.5f, {220, 480, 100, 25}, 2500},
        {FillMethod::Radial360, 2, 0.25f, {270, 480, 50, 25}, 1250},  // from the top, clockwise: upper right
        {FillMethod::Radial360, 0, 0.5f, {220, 455, 50, 50}, 2500},   // from the bottom, clockwise: left half
        {FillMethod::Radial360, 0, 0.1f, {}, 0},                      // area 0: checked as a wedge below
    };
    // One image runs through all the rows, so each row has to set method, origin and amount; a
    // setting left out would carry over from the row before.
    Image* image = Centered();
    image->SetType(ImageType::Filled);
    for (const Case& c : cases) {
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        const auto& batches = Frame();
        ASSERT_EQ(batches.size(), 1u);
        const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                                 std::to_string(c.origin) + " amount " + std::to_string(c.amount);
        // An area of 0 in the table is a marker, not an expected result. A tenth of a turn does
        // not cut off a tenth of a box that is not square, so that row is held to limits instead
        // of an exact area.
        if (c.area > 0) {
            ExpectRect(Bounds(batches[0]), c.bounds, what);
            EXPECT_NEAR(Area(batches[0]), c.area, 0.5f) << what;
        } else {
            // A tenth of a turn from the bottom stays in the lower-left quarter, as a thin wedge.
            const Rect b = Bounds(batches[0]);
            EXPECT_GE(b.X, 220.0f - 0.01f) << what;
            EXPECT_LE(b.X + b.Width, 270.0f + 0.01f) << what;
            EXPECT_LE(b.Y + b.Height, 480.0f + 0.01f) << what;
            EXPECT_GT(Area(batches[0]), 0.0f) << what;
            EXPECT_LT(Area(batches[0]), 5000.0f * 0.15f) << what;
        }
    }
    // An empty fill yields no batch at all, not a batch with a flat quad.
    image->SetFillAmount(0.0f);
    EXPECT_TRUE(Frame().empty());
    image->SetFillAmount(2.0f);  // clamped to a full image
    EXPECT_NEAR(Area(Frame()[0]), 5000.0f, 0.5f);
}

TEST_F(ScreenBatchTest, RoundedImageIsNineQuadsFromTheDisc) {
    Image* image = Centered();
    image->SetCornerRadius(30);  // canvas units: 15 px
    const auto& batches = Frame();
    ASSERT_EQ(batches.size(), 1u);
    const ScreenBatch& b = batches[0];
    // Nine quads of four vertices each: the quads do not share vertices, because they need
    // separate texture coordinates where they meet.
    EXPECT_EQ(b.Vertices.size(), 36u);
    ExpectRect(Bounds(b), {220, 455, 100, 50}, "rounded");
    EXPECT_NEAR(Area(b), 5000.0f, 0.5f);  // the rounding is in the texture's alpha
    // The outermost corner samples the disc's corner (transparent), the centre its middle (opaque).
    const Rect disc = UiAtlas::Get().DiscSprite().Uv;
    const auto& tex = UiAtlas::Get().GetTexture();
    // Reads the alpha of the texel under a texture coordinate. The clamp keeps a coordinate of
    // exactly 1 inside the texture, and + 3 picks the fourth byte of an RGBA texel.
    const auto alphaAt = [&](Vector2 uv) {
        const int x = std::clamp(static_cast<int>(uv.x * tex.Width), 0, tex.Width - 1);
        const int y = std::clamp(static_cast<int>(uv.y * tex.Height), 0, tex.Height - 1);
        return tex.Rgba[(static_cast<size_t>(y) * tex.Width + x) * 4 + 3];
    };
    EXPECT_EQ(alphaAt({disc.X + 0.001f, disc.Y + disc.Height - 0.001f}), 0);
    EXPECT_EQ(alphaAt({disc.X + disc.Width * 0.5f, disc.Y + disc.Height * 0.5f}), 255);
    // Screen y grows upwards but rows of the disc run the other way, so the image's bottom-left
    // corner carries the disc's largest v, disc.Y + disc.Height.
    for (const ScreenVertex& v : b.Vertices) {
        if (v.Position == Vector2(220, 455)) {
            EXPECT_NEAR(v.Uv.x, disc.X, 1e-6f);
            EXPECT_NEAR(v.Uv.y, disc.Y + disc.Height, 1e-6f);
        }
    }
}

TEST_F(ScreenBatchTest, DrawOrderFollowsTheHierarchyAndTexturesSplitBatches) {
    Texture own;
    own.Width = own.Height = 2;
    // 2 x 2 texels at 4 bytes each make 16 bytes, all opaque white.
    own.Rgba.assign(16, 255);
    Image* first = ImageRect(nullptr, "First", {300, 300}, {100, 100});
    Image* second = ImageRect(nullptr, "Second", {600, 300}, {100, 100});
    second->SetSprite({&own, {0, 0, 1, 1}, 1.0f});
    Image* third = ImageRect(nullptr, "Third", {900, 300}, {100, 100});
    first->SetColor(Color::Red());
    third->SetColor(Color::Blue());
    // First and Third share the atlas but cannot be merged, since Second must be drawn between
    // them with another texture.
    const auto& batches = Frame();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].Vertices[0].Tint, Color::Red());
    EXPECT_EQ(batches[1].Image, &own);
    EXPECT_EQ(batches[2].Vertices[0].Tint, Color::Blue());

    // Same texture: one batch, in order.
    second->SetSprite({});
    const auto& merged = Frame();
    ASSERT_EQ(merged.size(), 1u);
    ASSERT_EQ(merged[0].Vertices.size(), 12u);
    EXPECT_EQ(merged[0].Vertices[0].Tint, Color::Red());
    EXPECT_EQ(merged[0].Vertices[8].Tint, Color::Blue());
}

TEST_F(ScreenBatchTest, PreserveAspectFitsTheSpriteCentred) {
    Texture portrait;
    portrait.Width = 1;
    portrait.Height = 2;
    portrait.Rgba.assign(8, 255);
    Image* image = Centered();  // 100x50 px
    // The last sprite value is width over height. At 0.5 the 50 px height limits the fit: 25 px
    // wide, with (100 - 25) / 2 = 37.5 px left free on each side, so x is 257.5.
    image->SetSprite({&portrait, {0, 0, 1, 1}, 0.5f});
    image->SetPreserveAspect(true);
    ExpectRect(Bounds(Frame()[0]), {257.5f, 455, 25, 50}, "tall sprite in a wide box");
    // At 4 the width limits the fit: 100 / 4 = 25 px high, raised by 12.5 px to 467.5. The texture
    // is still 1x2, so the sprite's own ratio decides and not the texture's size.
    image->SetSprite({&portrait, {0, 0, 1, 1}, 4.0f});
    ExpectRect(Bounds(Frame()[0]), {220, 467.5f, 100, 25}, "wide sprite in a wide box");
}

TEST_F(ScreenBatchTest, CanvasesDrawInSortOrder) {
    Image* low = Centered();
    low->SetColor(Color::Red());
    GameObject* topObject = World().CreateGameObject("PopUpCanvas");
    auto* topCanvas = topObject->AddComponent<Canvas>();
    topCanvas->SortOrder = 5;
    Image* high = ImageRect(topObject, "Panel", {540, 960}, {100, 100});
    high->SetColor(Color::Blue());
    // The fixture's canvas existed first, yet with 10 against 5 it must be drawn last. Creation
    // order would give the opposite result.
    m_canvas->SortOrder = 10;
    const auto& batches = Frame();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].Vertices.front().Tint, Color::Blue());
    EXPECT_EQ(batches[0].Vertices.back().Tint, Color::Red());
    EXPECT_EQ(Ui().Raycast({270, 480}), low);  // the later canvas is on top for the pointer too
    World().DestroyImmediate(topObject);
    EXPECT_EQ(Frame()[0].Vertices.size(), 4u);
}

TEST_F(ScreenBatchTest, RectMaskClipsItsChildren) {
    GameObject* panel = MakeRect(nullptr, "Scroll", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    panel->AddComponent<RectMask>();
    ImageRect(panel, "Row", {200, 100}, {600, 100});
    Image* outside = ImageRect(nullptr, "Outside", {100, 100}, {50, 50});
    outside->SetColor(Color::Green());
    // Both images use the atlas, so the clip is what separates them. The 400x200 mask around (270,
    // 480) is 200x100 px, which puts its corner at (170, 430), and the image beside the panel must
    // not inherit it.
    const auto& batches = Frame();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_TRUE(batches[0].HasClip);
    ExpectRect(batches[0].Clip, {170, 430, 200, 100}, "clip");
    EXPECT_FALSE(batches[1].HasClip);
    // Hits outside the mask pass through the clipped row.
    EXPECT_NE(Ui().Raycast({270, 480}), nullptr);
    EXPECT_EQ(Ui().Raycast({110, 480}), nullptr);
}

TEST_F(ScreenBatchTest, TextGlyphsUseTheLabelAndTagColours) {
    GameObject* go = MakeRect(nullptr, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 100});
    auto* text = go->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetColor(Color::White());
    text->SetText("A<color=#00FF00>B</color><sprite=0>");
    const auto& batches = Frame();
    ASSERT_EQ(batches.size(), 1u);
    const ScreenBatch& b = batches[0];
    ASSERT_EQ(b.Vertices.size(), 12u);  // two glyphs and the icon
    EXPECT_EQ(b.Vertices[0].Tint, Color::White());
    EXPECT_EQ(b.Vertices[4].Tint, Color::Green());
    EXPECT_EQ(b.Vertices[8].Tint, Color::White());
    const Rect bounds = Bounds(b);
    // The label's 600x100 units in pixels, centred on (270, 480).
    const Rect area{120, 455, 300, 50};
    EXPECT_GE(bounds.X, area.X);
    EXPECT_LE(bounds.Y + bounds.Height, area.Y + area.Height + 0.01f);
    EXPECT_GE(bounds.Y, area.Y);

    // A fade reaches the tag colour as well; the outline adds four copies behind.
    text->SetAlpha(0.5f);
    text->SetOutline(true, Color::Black(), 2.0f);
    // Five copies of three quads make 5 * 12 = 60 vertices. The outline fills the first 48, so
    // vertex 0 is black, and the label's own glyphs follow: 48 + 4 = 52 is the first vertex of the
    // green B. Both carry the label's alpha of 0.5.
    const ScreenBatch& faded = Frame()[0];
    ASSERT_EQ(faded.Vertices.size(), 60u);
    EXPECT_EQ(faded.Vertices[0].Tint, Color(0, 0, 0, 0.5f));
    EXPECT_EQ(faded.Vertices[52].Tint, Color(0, 1, 0, 0.5f));
}

class OverlayWriter : public ComponentOf<OverlayWriter> {
public:
    // The label rectangle is in screen pixels measured from the top left, without the canvas's 0.5
    // scale.
    void OnGUI() override { Gui::Label({10, 20, 300, 40}, "FPS 60", 20, Color::Yellow()); }
};

TEST_F(ScreenBatchTest, OverlayLabelsAreDrawnOnTopFromTheTopLeft) {
    Centered();
    World().CreateGameObject("Debug")->AddComponent<OverlayWriter>();
    const auto& batches = Frame();
    ASSERT_EQ(batches.size(), 1u);  // same atlas: the canvas and the overlay share the batch
    const ScreenBatch& b = batches[0];
    ASSERT_EQ(b.Vertices.size(), 4u + 5u * 4u);  // the image, then five glyphs ("FPS60")
    Rect glyphs{1e9f, 1e9f, 0, 0};
    float top = -1e9f;
    // The first four vertices belong to the image, which shows that the overlay is added after the
    // canvas. The space in the label produces no quad.
    for (size_t i = 4; i < b.Vertices.size(); ++i) {
        EXPECT_EQ(b.Vertices[i].Tint, Color::Yellow());
        glyphs.X = std::min(glyphs.X, b.Vertices[i].Position.x);
        glyphs.Y = std::min(glyphs.Y, b.Vertices[i].Position.y);
        top = std::max(top, b.Vertices[i].Position.y);
    }
    // Label area: x 10..310, y 20..60 from the top, that is 900..940 from the bottom of 960.
    EXPECT_GE(glyphs.X, 10.0f);
    EXPECT_LE(top, 940.0f + 0.01f);
    EXPECT_GE(glyphs.Y, 900.0f - 0.01f);
    EXPECT_GT(top, 925.0f);  // upper-left alignment: the first line starts at the top
}

}  // namespace
