// The kill feed: lines stacked oldest first, a full stack dropping its oldest at once, lines leaving one
// by one on the game-time timer, the login tinted with the car's colour.
#include <gtest/gtest.h>

#include "../engine/ui/ui_test_support.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "prefabs/screens/hud_screen.h"
#include "screens/message_log.h"
#include "screens/message_log_bloc.h"

namespace {

// Tests the feed alone, without a match: messages are added by hand and time moves only when a
// test steps it, so arrival and departure times are exact.
class KillFeedTest : public derby::test::UiTest {
protected:
    KillFeedTest() {
        RegisterHudTemplates(World());
        engine::GameObject* go = MakeRect(nullptr, "MessageLogBloc", {0, 1}, {0, 1}, {680, 300}, {36, -200});
        m_feed = go->AddComponent<MessageLogBloc>();
        // Run once here so that the feed's rectangle is laid out before the first line is added.
        Ui().UpdateLayout();
    }
    void Add(const std::string& name) { m_feed->AddMessage(name, engine::Color(1, 0, 0), "has blown up"); }
    static std::string Text(MessageLog* line) {
        return line->GetComponentInChildren<engine::Text>(true)->GetText();
    }
    // Height in the stack relative to the feed: the top line sits at 0, and lines below it have
    // negative values.
    static float Y(MessageLog* line) {
        return line->GetComponent<engine::RectTransform>()->GetAnchoredPosition().y;
    }
    static float Alpha(MessageLog* line) { return line->GetComponent<engine::CanvasGroup>()->Alpha; }

    MessageLogBloc* m_feed = nullptr;
};

TEST(MessageLogFormat, NameTintedWithTheCarColourRoundedToBytes) {
    // Each channel is limited to 0 to 1, multiplied by 255 and rounded: 0.2 gives 51, written 33
    // in hex, and 0.5 gives 127.5, which becomes 128, or 80. In the last row 1.5 ends as FF and -1
    // as 00.
    struct Case {
        engine::Color color;
        const char* tag;
    } cases[] = {
        {{1, 0, 0}, "<color=#FF0000>"},
        {{0.5f, 0.25f, 1}, "<color=#8040FF>"},  // 127.5 and 63.75 round up
        {{0.2f, 0.4f, 0.6f}, "<color=#336699>"},
        {{1.5f, -1, 0}, "<color=#FF0000>"},  // out of range clamps
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageLog::ColorTag(c.color), c.tag);
    EXPECT_EQ(MessageLog::Format("Rusty", "has blown up", {1, 0, 0}),
              "<color=#FF0000>Rusty</color> has blown up");
}

TEST_F(KillFeedTest, LinesStackOldestFirstWithTheirSpacing) {
    Add("A");
    Add("B");
    Add("C");
    // Long enough for the lines to finish fading in and reach their places.
    StepSeconds(0.3f);
    auto lines = m_feed->GetLines();
    ASSERT_EQ(lines.size(), 3u);
    // Line i sits i steps below the top, where a step is a line's height plus the spacing.
    const float step = lines[0]->GetHeight() + m_feed->m_spacing;
    EXPECT_GT(lines[0]->GetHeight(), 0.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(Y(lines[i]), -step * static_cast<float>(i), 0.01f);
        EXPECT_FLOAT_EQ(Alpha(lines[i]), 1.0f);
    }
    EXPECT_EQ(Text(lines[0]), "<color=#FF0000>A</color> has blown up");
}

TEST_F(KillFeedTest, TheFifthMessagePushesOutTheFirst) {
    for (const char* name : {"A", "B", "C", "D"})
        Add(name);
    StepSeconds(0.3f);
    // The reference turns false once the line is destroyed, where a raw pointer would dangle. It
    // is taken before the fifth message, because the leaving line drops out of GetLines at once.
    engine::Ref<MessageLog> leaving(m_feed->GetLines().front());
    Add("E");
    auto lines = m_feed->GetLines();
    ASSERT_EQ(lines.size(), 4u);
    // The name stands between two tags, so searching for it with the brackets cannot match a
    // letter of the message.
    EXPECT_NE(Text(lines.front()).find(">B<"), std::string::npos);
    EXPECT_NE(Text(lines.back()).find(">E<"), std::string::npos);
    // The leaving line slides up by its own height while it fades for 0.15 s, then is destroyed.
    StepSeconds(0.1f);
    ASSERT_TRUE(leaving);
    EXPECT_GT(Alpha(leaving.Get()), 0.0f);
    EXPECT_LT(Alpha(leaving.Get()), 1.0f);
    StepSeconds(0.1f);
    EXPECT_FALSE(leaving);
    StepSeconds(0.2f);
    // The remaining lines have moved up, and B now has the top place.
    EXPECT_NEAR(Y(m_feed->GetLines().front()), 0.0f, 0.01f);
}

TEST_F(KillFeedTest, TheLeavingLineSlidesUpByItsHeight) {
    Add("A");
    StepSeconds(0.3f);
    MessageLog* line = m_feed->GetLines().front();
    const float height = line->GetHeight();
    engine::Ref<MessageLog> ref(line);
    line->Hide();
    StepSeconds(0.1f);
    ASSERT_TRUE(ref);
    // After 0.1 s of the 0.15 s, steady motion would have covered two thirds of the height. More
    // than 0.8 is expected, so the slide is fast at first and slows towards its end.
    EXPECT_GT(Y(line), height * 0.8f);
    EXPECT_LT(Y(line), height);
    StepSeconds(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(KillFeedTest, LinesLeaveOneByOneOnTheTimer) {
    Add("A");
    StepSeconds(0.4f);
    Add("B");
    StepSeconds(0.4f);
    Add("C");
    // Arrivals at 0, 0.4 and 0.8 s; departures at 3, 6 and 9 s.
    struct Check {
        float at;
        size_t lines;
    } checks[] = {{2.9f, 3}, {3.1f, 2}, {5.9f, 2}, {6.1f, 1}, {8.9f, 1}, {9.1f, 0}};
    // The two pauses have already used 0.8 s, so the first step is 2.1 s, up to 2.9. The
    // departures are 3 s apart, not 3 s after each line's own arrival: B came at 0.4 s and stays
    // until 6.
    float now = 0.8f;
    for (const Check& c : checks) {
        StepSeconds(c.at - now);
        now = c.at;
        SCOPED_TRACE(c.at);
        EXPECT_EQ(m_feed->GetLines().size(), c.lines);
    }
}

TEST_F(KillFeedTest, ResetEmptiesTheFeedAndALateTimerFindsNothing) {
    Add("A");
    Add("B");
    m_feed->Reset();
    // Lets the destroyed lines go before the feed's children are counted.
    StepFrame();
    EXPECT_TRUE(m_feed->GetLines().empty());
    EXPECT_EQ(m_feed->GetTransform()->ChildCount(), 0);
    StepSeconds(3.5f);  // the removal scheduled before the reset fires on an empty feed
    Add("C");
    // The old timer must neither take the new line away nor log an error.
    EXPECT_EQ(m_feed->GetLines().size(), 1u);
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
