/*
 * Checks how UI rectangles map from canvas units to screen pixels. The first two tests call static
 * Canvas functions with plain numbers; the others put objects under a canvas, run StepFrame to lay
 * them out and compare the results in pixels, with y growing upwards from the bottom of the
 * screen. The layout tests start on a 540x960 screen, where one canvas unit is 0.5 px, so halving
 * the sizes and positions in the setup gives the expected pixels. Each world rectangle is read
 * after a StepFrame that follows the last change.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "ui_test_support.h"

namespace {
using namespace engine;
using derby::test::UiTest;

// EXPECT rather than ASSERT lets a wrong rectangle report each of its bad fields at once, and the
// label tells which case or stage failed.
void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, 0.01f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 0.01f) << what;
    EXPECT_NEAR(actual.Width, expected.Width, 0.01f) << what;
    EXPECT_NEAR(actual.Height, expected.Height, 0.01f) << what;
}

TEST(CanvasScale, FollowsTheReferenceResolutionBlend) {
    struct Case {
        Vector2 screen;
        float match;
        float expected;
    };
    // The blend is geometric, not linear. For 960x540 the width ratio is 960/1080 = 0.889 and the
    // height ratio 540/1920 = 0.281; at match 0.5 the result is sqrt(0.889 * 0.281) = 0.5, where a
    // plain average would give 0.585. Match 0 takes the width ratio alone and match 1 the height
    // ratio alone.
    const Case cases[] = {
        {{540, 960}, 0.0f, 0.5f},
        {{540, 960}, 1.0f, 0.5f},
        {{960, 540}, 0.5f, 0.5f},
        {{960, 540}, 0.0f, 960.0f / 1080.0f},
        {{960, 540}, 1.0f, 540.0f / 1920.0f},
        {{1080, 1080}, 0.5f, 0.75f},
        {{0, 960}, 0.5f, 1.0f},  // a zero screen keeps unit scale
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Canvas::ComputeScaleFactor(c.screen, {1080, 1920}, c.match), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

TEST(CanvasSafeArea, AnchorsCoverTheSafeAreaOrStayUntouched) {
    struct Case {
        Rect safe;
        Vector2 screen;
        bool ok;
        Vector2 min, max;
    };
    // Anchors are the safe area's edges as fractions of the screen: in the second row the bottom
    // is 48/960 = 0.05 and the top (48 + 864)/960 = 0.95. An area that starts off the screen, or a
    // screen without width, is refused.
    const Case cases[] = {
        {{0, 0, 540, 960}, {540, 960}, true, {0, 0}, {1, 1}},
        {{0, 48, 540, 864}, {540, 960}, true, {0, 0.05f}, {1, 0.95f}},  // notch on top, bar below
        {{44, 0, 872, 540}, {960, 540}, true, {44.0f / 960, 0}, {916.0f / 960, 1}},
        {{-10, 0, 540, 960}, {540, 960}, false, {}, {}},
        {{0, 0, 540, 960}, {0, 960}, false, {}, {}},
    };
    for (const Case& c : cases) {
        // No valid anchor is negative, so -7 still standing after a refused call shows that the
        // output was not written.
        Vector2 min{-7, -7}, max{-7, -7};
        EXPECT_EQ(Canvas::SafeAreaAnchors(c.safe, c.screen, min, max), c.ok) << c.safe.X << "," << c.safe.Y;
        if (!c.ok) {
            EXPECT_EQ(min, Vector2(-7, -7));
            continue;
        }
        EXPECT_NEAR(min.x, c.min.x, 1e-6f);
        EXPECT_NEAR(min.y, c.min.y, 1e-6f);
        EXPECT_NEAR(max.x, c.max.x, 1e-6f);
        EXPECT_NEAR(max.y, c.max.y, 1e-6f);
    }
}

// Anchors and pivots on a portrait and a landscape screen; both scale the 1080x1920 reference by 0.5.
TEST_F(UiTest, LayoutPlacesRectanglesByAnchorsAndPivots) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, size, position;
        Rect portrait, landscape;  // screen pixels
    };
    // With equal anchors the size is the rectangle's own; with split anchors it is added to the
    // anchored span. For the stretched row in portrait, the width is 1080 - 200 = 880 units or 440
    // px, the height 1920 - 200 = 1720 units or 860 px, and the centre drops 50 px to y 430, so
    // the bottom edge lands on 0.
    const Case cases[] = {
        {"centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         {220, 455, 100, 50},
         {430, 245, 100, 50}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {10, 20}, {5, 10, 50, 50}, {5, 10, 50, 50}},
        {"top right",
         {1, 1},
         {1, 1},
         {1, 1},
         {200, 100},
         {-20, -40},
         {430, 890, 100, 50},
         {850, 470, 100, 50}},
        {"top centre, pivot at its top",
         {0.5f, 1},
         {0.5f, 1},
         {0.5f, 1},
         {400, 100},
         {0, -10},
         {170, 905, 200, 50},
         {380, 485, 200, 50}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-200, -200},
         {0, -100},
         {50, 0, 440, 860},
         {50, 0, 860, 440}},
    };
    std::vector<RectTransform*> rects;
    for (const Case& c : cases) {
        GameObject* go = m_canvasObject->AddChild(c.name);
        auto* rt = go->AddComponent<RectTransform>();
        rt->Set(c.anchorMin, c.anchorMax, c.pivot, c.size, c.position);
        rects.push_back(rt);
    }
    StepFrame();
    for (size_t i = 0; i < rects.size(); ++i)
        ExpectRect(rects[i]->GetWorldRect(), cases[i].portrait, cases[i].name);

    // The same objects are kept, so this also shows that a change of screen size lays out existing
    // rectangles again.
    SetScreen(960, 540);
    StepFrame();
    for (size_t i = 0; i < rects.size(); ++i)
        ExpectRect(rects[i]->GetWorldRect(), cases[i].landscape, cases[i].name);
}

TEST_F(UiTest, ChildrenFollowTheirParentsRectangleScaleAndRotation) {
    GameObject* panel = MakeRect(nullptr, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    GameObject* child =
        MakeRect(panel, "Child", {1, 0}, {1, 0}, {40, 20});  // pivot on the panel's bottom-right
    StepFrame();
    // Panel: centre (270, 480), 200x100 px -> bottom-right corner (370, 430).
    ExpectRect(child->GetComponent<RectTransform>()->GetWorldRect(), {350, 430, 20, 10}, "plain");

    // Scaling about the centre pivot moves the panel's bottom-right corner to (270 + 200, 480 -
    // 100) = (470, 380). The child hangs on that corner and doubles to 40x20 px, so its left edge
    // is at 430.
    panel->GetTransform()->SetLocalScale({2, 2, 1});
    StepFrame();
    ExpectRect(child->GetComponent<RectTransform>()->GetWorldRect(), {430, 380, 40, 20}, "parent scaled x2");

    // The panel's scale goes back to 1 so that the rotation is measured from the plain layout,
    // with the pivot at (370, 430).
    panel->GetTransform()->SetLocalScale({1, 1, 1});
    child->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    StepFrame();
    Vector3 corners[4];
    child->GetComponent<RectTransform>()->GetWorldCorners(corners);
    // A quarter turn about the pivot: the 20x10 px rectangle becomes 10 wide and 20 tall.
    const Rect turned = child->GetComponent<RectTransform>()->GetWorldRect();
    EXPECT_NEAR(turned.Width, 10.0f, 0.01f);
    EXPECT_NEAR(turned.Height, 20.0f, 0.01f);
    // The bottom-left corner, 20 px left of the pivot, swings to 20 px straight above or below it.
    EXPECT_NEAR(corners[0].x, 370.0f, 0.01f);
    EXPECT_NEAR(std::abs(corners[0].y - 430.0f), 20.0f, 0.01f);
}

TEST_F(UiTest, MovingTheTransformIsTakenIntoTheAnchoredPosition) {
    GameObject* go = MakeRect(nullptr, "Marker", {0, 0}, {0.5f, 0.5f}, {20, 20}, {100, 100});
    auto* rt = go->GetComponent<RectTransform>();
    StepFrame();
    // A world position is given in pixels, while the anchored position counts canvas units from
    // the bottom-left anchor: 300 / 0.5 = 600 and 400 / 0.5 = 800.
    go->GetTransform()->SetPosition({300, 400, 0});  // screen pixels
    StepFrame();
    EXPECT_NEAR(rt->GetAnchoredPosition().x, 600.0f, 0.01f);  // canvas units at scale 0.5
    EXPECT_NEAR(rt->GetAnchoredPosition().y, 800.0f, 0.01f);
    ExpectRect(rt->GetWorldRect(), {295, 395, 10, 10}, "after the move");

    // A local reset puts the pivot on the parent's pivot (the screen centre).
    go->GetTransform()->SetLocalPosition({0, 0, 0});
    StepFrame();
    ExpectRect(rt->GetWorldRect(), {265, 475, 10, 10}, "after a reset");
}

TEST_F(UiTest, OffsetsStretchAcrossTheParentKeepingTheOtherAxis) {
    GameObject* line = MakeRect(nullptr, "Line", {0, 1}, {0.5f, 1}, {300, 40}, {0, -100});
    auto* rt = line->GetComponent<RectTransform>();
    // Changing the anchors leaves the x offsets to be cleared, which makes the width that of the
    // parent. The y offsets are read back and written unchanged, so the line keeps its 40 units of
    // height, 100 units below the top: 960 - 50 - 20 = 890 px.
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetOffsetMin({0, rt->GetOffsetMin().y});
    rt->SetOffsetMax({0, rt->GetOffsetMax().y});
    StepFrame();
    ExpectRect(rt->GetWorldRect(), {0, 890, 540, 20}, "stretched line");
    EXPECT_NEAR(rt->GetRect().Width, 1080.0f, 0.01f);
}

TEST_F(UiTest, ScreenPointToLocalInvertsTheLayout) {
    GameObject* go = MakeRect(nullptr, "Stick", {0.5f, 0}, {0.5f, 0.5f}, {200, 200}, {0, 300});
    StepFrame();
    auto* rt = go->GetComponent<RectTransform>();
    Vector2 local;
    // The stick's centre is at (270, 150) px, so a point 25 px right and 10 px below it is (50,
    // -20) in local canvas units.
    ASSERT_TRUE(rt->ScreenPointToLocal({270 + 25, 150 - 10}, local));
    EXPECT_NEAR(local.x, 50.0f, 0.01f);
    EXPECT_NEAR(local.y, -20.0f, 0.01f);
    // The 200-unit width is 100 px, so the right edge lies 50 px from the centre and the two
    // points fall just either side of it.
    EXPECT_TRUE(rt->ContainsScreenPoint({270 + 49, 150}));
    EXPECT_FALSE(rt->ContainsScreenPoint({270 + 51, 150}));
}

}  // namespace
