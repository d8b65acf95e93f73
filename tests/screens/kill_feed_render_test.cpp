// The kill feed drawn through the GL backend in a real match: a login in a dark car colour stays readable
// on the feed's dark strip, because the line's text carries a light outline.
#include "engine/ui/rect_transform.h"
#include "screens/message_log.h"
#include "screens/message_log_bloc.h"
#include "support/gl_match_fixture.h"

namespace {

class KillFeedRenderTest : public derby::test::GlMatchTest {};

TEST_F(KillFeedRenderTest, ALoginInADarkCarColourIsOutlinedOnTheDarkStrip) {
    OpenMatchIn("arena_pit", 4, 540, 960);
    auto* feed = m_world->FindObjectOfType<MessageLogBloc>();
    ASSERT_NE(feed, nullptr);
    // Two lines: a name in near-black, one in the car colour it would be hard to read in.
    feed->AddMessage("WWWWWW", engine::Color(0.07f, 0.07f, 0.09f), "has blown up");
    Render().SetDrawing(true);
    for (int i = 0; i < 30; ++i)  // faded in and settled
        RenderFrame();
    if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
        EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/kill_feed.png"));
    }
    const auto lines = feed->GetLines();
    ASSERT_EQ(lines.size(), 1u);
    const engine::Rect line = lines[0]->GetComponent<engine::RectTransform>()->GetWorldRect();
    // The login takes the first part of the line; scan its band for light pixels (the outline).
    int light = 0, all = 0;
    for (int y = static_cast<int>(line.Y + line.Height * 0.25f);
         y < static_cast<int>(line.Y + line.Height * 0.75f); ++y) {
        for (int x = static_cast<int>(line.X + 20.0f); x < static_cast<int>(line.X + line.Width * 0.25f);
             ++x) {
            const auto p = Pixel(x, y);
            ++all;
            if (p[0] + p[1] + p[2] > 500) ++light;
        }
    }
    ASSERT_GT(all, 100);
    EXPECT_GE(light, all / 20) << light << " of " << all << " pixels around the dark login are light";
}

}  // namespace
