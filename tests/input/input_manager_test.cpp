/*
 * Plays scripted touches into an InputManager in a stepped test world and checks which events come
 * out, and in what order. The fixture keeps a raw pointer to the input source it hands to the
 * world; tests change the finger through it, and the next frame polls the new state. Tap and swipe
 * listeners append text to one shared list, so a whole gesture is compared as a single sequence.
 * The hold tests add listeners of their own, and the two-finger test puts another source in place
 * of the fixture's.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_state.h"
#include "input/input_manager.h"
#include "support/test_world.h"

namespace {

using engine::Vector2;
using Vosk::Inputs::InputManager;

// Feeds one finger: each frame the test sets where it is and in which phase.
struct FingerSource : engine::InputSource {
    bool present = false;
    engine::Touch touch;
    void Poll(engine::InputState& state, float) override {
        state.SetTouches(present ? std::vector<engine::Touch>{touch} : std::vector<engine::Touch>{});
    }
};

class InputManagerTest : public derby::test::WorldTest {
protected:
    void SetUp() override {
        auto source = std::make_unique<FingerSource>();
        // Taken before the move below, which leaves `source` null.
        m_finger = source.get();
        World().SetInputSource(std::move(source));
        m_input = World().CreateGameObject("Input")->AddComponent<InputManager>();
        StepFrame();
        m_input->OnInputTapDownEvent.Add([this](Vector2 p) { Record("tapdown", p); });
        m_input->OnInputTapEvent.Add([this](Vector2 p) { Record("tap", p); });
        m_input->OnInputSwipeEvent.Add([this](Vector2 p) { Record("swipe", p); });
        m_input->OnInputSwipeLeft.Add([this] { m_events.push_back("left"); });
        m_input->OnInputSwipeRight.Add([this] { m_events.push_back("right"); });
        m_input->OnInputSwipeUp.Add([this] { m_events.push_back("up"); });
        m_input->OnInputSwipeDown.Add([this] { m_events.push_back("down"); });
    }
    void Record(const char* name, Vector2 p) {
        // The casts drop fractions, so the expected texts hold whole numbers: a travel of (-150,
        // 0) is recorded as "swipe(-150,0)".
        m_events.push_back(std::string(name) + "(" + std::to_string(int(p.x)) + "," +
                           std::to_string(int(p.y)) + ")");
    }
    void Frame(engine::TouchPhase phase, Vector2 at) {
        m_finger->present = true;
        m_finger->touch.Phase = phase;
        m_finger->touch.Position = at;
        StepFrame();
    }
    // Press at `from`, hold for `seconds`, release at `to`.
    void Gesture(Vector2 from, Vector2 to, float seconds) {
        Frame(engine::TouchPhase::Began, from);
        // The whole travel happens in the first Moved frame; the finger then rests at `to`, still
        // in phase Moved, until the time is up.
        m_finger->touch.Phase = engine::TouchPhase::Moved;
        m_finger->touch.Position = to;
        StepSeconds(seconds);
        Frame(engine::TouchPhase::Ended, to);
        // One frame without a finger ends the gesture, so the next one starts from an untouched
        // screen.
        m_finger->present = false;
        StepFrame();
    }
    FingerSource* m_finger = nullptr;
    InputManager* m_input = nullptr;
    std::vector<std::string> m_events;
};

TEST_F(InputManagerTest, GesturesRaiseTheirEvents) {
    struct Case {
        Vector2 travel;
        float seconds;
        bool swipeX = true;
        std::vector<std::string> expected;
    };
    const Vector2 start(500, 500);
    // A short still press is a tap at 0.4 s but not at 0.6 s, and a swipe counts at 1 s but not at
    // 2.5 s. (80,80) swipes without a direction, while (100,100) is also "right" and not "up":
    // sideways wins a tie. With sideways swipes off, (-300,120) falls through to its vertical
    // part, "up".
    const std::vector<Case> cases = {
        {{10, 0}, 0.4f, true, {"tapdown(500,500)", "tap(500,500)"}},
        {{0, 0}, 0.6f, true, {"tapdown(500,500)"}},
        {{-150, 0}, 1.0f, true, {"tapdown(500,500)", "swipe(-150,0)", "left"}},
        {{-150, 0}, 2.5f, true, {"tapdown(500,500)"}},
        {{80, 80}, 0.3f, true, {"tapdown(500,500)", "swipe(80,80)"}},
        {{100, 100}, 0.3f, true, {"tapdown(500,500)", "swipe(100,100)", "right"}},
        {{-300, 120}, 0.3f, false, {"tapdown(500,500)", "swipe(-300,120)", "up"}},
    };
    for (const Case& c : cases) {
        m_events.clear();
        // Set on every pass, since the manager is shared by all cases and would keep the last
        // one's setting.
        m_input->m_swipeXEnabled = c.swipeX;
        Gesture(start, start + c.travel, c.seconds);
        EXPECT_EQ(m_events, c.expected)
            << "travel " << c.travel.x << "," << c.travel.y << " in " << c.seconds << " s";
    }
}

TEST_F(InputManagerTest, FloatingStickFollowsTheFingerAtItsRadius) {
    m_input->m_holdEnabled = true;
    m_input->m_holdType = InputManager::HoldType::VirtualStick;
    std::vector<Vector2> values;
    m_input->OnInputHoldMoveEvent.Add([&](Vector2 v) { values.push_back(v); });
    Frame(engine::TouchPhase::Began, {200, 200});
    Frame(engine::TouchPhase::Moved, {320, 200});  // 120 right: full deflection, origin dragged to +70
    Frame(engine::TouchPhase::Moved, {300, 200});  // back to +100: (100 - 70) / 50
    // The press itself raises no move value; the two come from the Moved frames. Had the origin
    // stayed at 200, the second would also be 1, as 100 is beyond the radius of 50.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values[0].x, 1.0f);
    EXPECT_FLOAT_EQ(values[0].y, 0.0f);
    EXPECT_NEAR(values[1].x, 0.6f, 1e-5f);
    EXPECT_EQ(m_input->IsDown(), true);
}

// m_holdEnabled is left untouched here, so this also pins that hold is off by default.
TEST_F(InputManagerTest, HoldEventsStayQuietWhenHoldIsOff) {
    int holds = 0;
    m_input->OnInputHoldStartEvent.Add([&](Vector2) { ++holds; });
    m_input->OnInputHoldMoveEvent.Add([&](Vector2) { ++holds; });
    m_input->OnInputHoldStopEvent.Add([&](Vector2) { ++holds; });
    Gesture({10, 10}, {200, 10}, 0.5f);
    EXPECT_EQ(holds, 0);
}

TEST_F(InputManagerTest, OnlyTheFirstFingerCounts) {
    struct TwoFingers : engine::InputSource {
        int frame = 0;
        void Poll(engine::InputState& state, float) override {
            ++frame;
            engine::Touch first{0,
                                {100, 100},
                                {0, 0},
                                frame == 1 ? engine::TouchPhase::Began : engine::TouchPhase::Stationary};
            // Begins in frame 1, ends in frame 2 and begins again in frame 3, while the first
            // finger stays down. Heeding it would add a tapdown at (600,600) or clear IsDown.
            engine::Touch second{
                1, {600, 600}, {0, 0}, frame == 2 ? engine::TouchPhase::Ended : engine::TouchPhase::Began};
            state.SetTouches({first, second});
        }
    };
    // From here m_finger no longer feeds the world, so Frame and Gesture are of no use in this
    // test.
    World().SetInputSource(std::make_unique<TwoFingers>());
    m_events.clear();
    StepFrames(3);
    EXPECT_EQ(m_events, std::vector<std::string>{"tapdown(100,100)"});
    EXPECT_TRUE(m_input->IsDown());
}

}  // namespace
