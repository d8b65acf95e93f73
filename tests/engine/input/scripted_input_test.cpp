// Scripted input through a real World frame: what a component sees frame by frame.
#include <gtest/gtest.h>

#include "engine/input/input_state.h"
#include "engine/input/scripted_input.h"
#include "support/test_world.h"

namespace {

using derby::test::WorldTest;
using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::Key;
using engine::ScriptedInput;
using engine::TouchPhase;
using engine::Vector2;

// What the game saw in one frame.
struct Seen {
    bool Held = false, Down = false, Up = false;
    Vector2 Position{0.0f};
    int Touches = 0;
    TouchPhase Phase = TouchPhase::Canceled;  // of the first touch, when there is one
    Vector2 Delta{0.0f};
};

// Records what the static Input calls answer, once per Update, so index i of Frames and of Keys
// belongs to the same frame.
class InputProbe : public engine::ComponentOf<InputProbe> {
public:
    std::vector<Seen> Frames;
    std::vector<std::string> Keys;
    void Update() override {
        Seen s;
        s.Held = Input::GetMouseButton(0);
        s.Down = Input::GetMouseButtonDown(0);
        s.Up = Input::GetMouseButtonUp(0);
        s.Position = Input::MousePosition();
        s.Touches = Input::TouchCount();
        // Without a touch, Phase and Delta keep their defaults, so they carry meaning only while
        // Touches is above zero.
        if (s.Touches > 0) {
            s.Phase = Input::GetTouch(0).Phase;
            s.Delta = Input::GetTouch(0).DeltaPosition;
        }
        Frames.push_back(s);
        // The words are added in the fixed order down, held, up, each with a trailing space, so
        // tests compare whole strings: a press reads "down held ".
        std::string k;
        if (Input::GetKeyDown(Key::Space)) k += "down ";
        if (Input::GetKey(Key::Space)) k += "held ";
        if (Input::GetKeyUp(Key::Space)) k += "up ";
        Keys.push_back(k);
    }
};

class ScriptedInputTest : public WorldTest {
protected:
    ScriptedInput& Script(ScriptedInput::Clock clock) { return ScriptInput(clock); }
    // Clears the lists after the start-up frame, so that index 0 is the first frame the test
    // itself steps.
    InputProbe* Probe() {
        auto* probe = World().CreateGameObject("probe")->AddComponent<InputProbe>();
        StepFrame(0.0f);  // Start; the probe sees frames from the next one on
        probe->Frames.clear();
        probe->Keys.clear();
        return probe;
    }
};

TEST_F(ScriptedInputTest, DragByFramesGivesPressMovesAndReleaseFrameByFrame) {
    InputProbe* probe = Probe();
    // The probe's Start took poll 0; the script's frames count from there.
    ScriptedInput& script = Script(ScriptedInput::Clock::Frames);
    // The press falls in frame 2 and three moves of {10, 10} follow in frames 3, 4 and 5, which
    // lead from {10, 20} to {40, 50}. Seven frames therefore cover two idle ones, the drag and one
    // after it.
    script.Drag(2, {10, 20}, {40, 50}, 3, 3);
    StepFrames(7);
    struct Row {
        bool held, down, up;
        Vector2 position;
        int touches;
        TouchPhase phase;
        Vector2 delta;
    };
    const Row expected[] = {
        {false, false, false, {0, 0}, 0, TouchPhase::Canceled, {0, 0}},
        {false, false, false, {0, 0}, 0, TouchPhase::Canceled, {0, 0}},
        {true, true, false, {10, 20}, 1, TouchPhase::Began, {0, 0}},
        {true, false, false, {20, 30}, 1, TouchPhase::Moved, {10, 10}},
        {true, false, false, {30, 40}, 1, TouchPhase::Moved, {10, 10}},
        // The last move and the release share a frame.
        {false, false, true, {40, 50}, 1, TouchPhase::Ended, {10, 10}},
        {false, false, false, {40, 50}, 0, TouchPhase::Canceled, {0, 0}},
    };
    // The loop below indexes Frames by row, so a wrong count has to stop the test here.
    ASSERT_EQ(probe->Frames.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Seen& s = probe->Frames[i];
        const Row& e = expected[i];
        EXPECT_EQ(s.Held, e.held);
        EXPECT_EQ(s.Down, e.down);
        EXPECT_EQ(s.Up, e.up);
        EXPECT_EQ(s.Position, e.position);
        EXPECT_EQ(s.Touches, e.touches);
        if (e.touches > 0) {
            EXPECT_EQ(s.Phase, e.phase);
            EXPECT_EQ(s.Delta, e.delta);
        }
    }
    EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputTest, KeysBySecondsLandInTheFrameThatReachesTheirMoment) {
    InputProbe* probe = Probe();
    ScriptedInput& script = Script(ScriptedInput::Clock::Seconds);
    // 0.05 s lies between the polls at 0.04 and 0.06, so the press shows in the third frame. The
    // release is due at 0.1 s, the moment of the fifth.
    script.KeyDown(0.05, Key::Space).KeyUp(0.1, Key::Space);
    StepFrames(8, 0.02f);  // polls at 0.02, 0.04, ... 0.16 s
    const std::vector<std::string> expected = {"", "", "down held ", "held ", "up ", "", "", ""};
    EXPECT_EQ(probe->Keys, expected);
    // Nothing is left waiting: both actions were used up by the polls that reached them.
    EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(ScriptedInputTest, ReleaseInTheSameFrameAsItsPressWaitsOneFrame) {
    InputProbe* probe = Probe();
    ScriptedInput& script = Script(ScriptedInput::Clock::Frames);
    // Tap and KeyPress each have their press and release due in frame 0. Pointer and key both show
    // the press in frame 0 and the release in frame 1, so neither loses its held frame.
    script.Tap(0, {5, 5}).KeyPress(0, Key::Space);
    // A second tap scripted while the first release waits must stay behind it.
    script.Tap(1, {7, 7});
    StepFrames(5);
    ASSERT_EQ(probe->Frames.size(), 5u);
    EXPECT_TRUE(probe->Frames[0].Down && probe->Frames[0].Held);
    EXPECT_TRUE(probe->Frames[1].Up && !probe->Frames[1].Held);
    // The second tap was due in frame 1, which the first release has taken. Its press moves to
    // frame 2 and its release to frame 3, so the order of the script is kept.
    EXPECT_TRUE(probe->Frames[2].Down);
    EXPECT_EQ(probe->Frames[2].Position, Vector2(7, 7));
    EXPECT_TRUE(probe->Frames[3].Up);
    EXPECT_EQ(probe->Keys[0], "down held ");
    EXPECT_EQ(probe->Keys[1], "up ");
    EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputTest, GamepadAxesHoldTheirValueAndConnectThePad) {
    // The probe's lists are not read here; the test looks at the world's InputState after each
    // step instead.
    Probe();
    ScriptedInput& script = Script(ScriptedInput::Clock::Frames);
    script.GamepadAxis(1, GamepadAxis::LeftX, -0.5f)
        .GamepadAxis(1, GamepadAxis::TriggerRight, 3.0f)  // clamped
        .GamepadButton(2, GamepadButton::South, true)
        .GamepadAxis(3, GamepadAxis::LeftX, 0.0f);
    const engine::InputState& in = World().GetInput();
    // Frame 0 has no action, so the pad is still unconnected. The axis actions of frame 1 connect
    // it.
    StepFrame();
    EXPECT_FALSE(in.GamepadConnected());
    StepFrame();
    EXPECT_TRUE(in.GamepadConnected());
    // An exact comparison holds, because the scripted value comes through unchanged apart from the
    // clamp of 3 to 1.
    EXPECT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), -0.5f);
    EXPECT_EQ(in.GetGamepadAxis(GamepadAxis::TriggerRight), 1.0f);
    StepFrame();
    EXPECT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), -0.5f);  // held until changed
    EXPECT_TRUE(in.GetGamepadButtonDown(GamepadButton::South));
    StepFrame();
    // Frame 3 changes the axis alone. The button pressed in frame 2 stays held, while its down
    // edge has lasted one frame.
    EXPECT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
    EXPECT_TRUE(in.GetGamepadButton(GamepadButton::South));
    EXPECT_FALSE(in.GetGamepadButtonDown(GamepadButton::South));
}

TEST_F(ScriptedInputTest, SecondFingerIsATouchButNotThePointer) {
    Probe();
    ScriptedInput& script = Script(ScriptedInput::Clock::Frames);
    // The last argument is the finger. Finger 0 also acts as the pointer, so the mouse position
    // stays at {1, 1} although finger 1 goes down later at {9, 9}.
    script.PointerDown(0, {1, 1}, 0)
        .PointerDown(0, {9, 9}, 1)
        .PointerUp(2, {9, 9}, 1)
        .PointerMove(2, {3, 3}, 0);
    const engine::InputState& in = World().GetInput();
    StepFrame();
    EXPECT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(in.GetTouch(1).FingerId, 1);
    EXPECT_EQ(in.MousePosition(), Vector2(1, 1));
    // Frame 1 has no action: a touch that rests is still listed, as Stationary.
    StepFrame();
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Stationary);
    // Finger 1 lifts in the same frame in which finger 0 moves. It stays listed as Ended for this
    // frame, and mouse button 0 remains held because finger 0 is still down.
    StepFrame();
    EXPECT_EQ(in.GetTouch(1).Phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Moved);
    EXPECT_TRUE(in.GetMouseButton(0));
    StepFrame();
    EXPECT_EQ(in.TouchCount(), 1);
}

TEST_F(ScriptedInputTest, ActionsAddedLateRunInMomentOrderAndScrollAdds) {
    Probe();
    ScriptedInput& script = Script(ScriptedInput::Clock::Frames);
    script.Scroll(1, 1.5f);
    StepFrame();
    script.Scroll(1, 2.0f).Scroll(0, 0.25f);  // the moment 0 has passed: due at the next poll
    StepFrame();
    // Everything due in this poll is summed: 1.5 + 2.0 + the late 0.25 = 3.75.
    EXPECT_FLOAT_EQ(World().GetInput().ScrollDelta(), 3.75f);
    // Scroll lasts one frame and falls back to zero, unlike an axis, which holds its value.
    StepFrame();
    EXPECT_EQ(World().GetInput().ScrollDelta(), 0.0f);
}

TEST(InputStateTest, OutOfRangeQueriesReadAsNothing) {
    engine::InputState state;
    // Count lies one past the last real key, so it must not reach the stored state. The writes are
    // dropped and the reads below give false or zero.
    state.SetKey(Key::Count, true);
    state.SetGamepadAxis(GamepadAxis::Count, 1.0f);
    state.SetGamepadButton(GamepadButton::Count, true);
    EXPECT_FALSE(state.GetKey(Key::Count));
    EXPECT_FALSE(state.GetKeyDown(static_cast<Key>(-1)));
    EXPECT_EQ(state.GetGamepadAxis(GamepadAxis::Count), 0.0f);
    EXPECT_FALSE(state.GetGamepadButton(GamepadButton::Count));
    // An index without a touch gives an empty touch rather than a read outside the list: finger id
    // -1 at index 0, phase Canceled at index -3.
    EXPECT_EQ(state.GetTouch(0).FingerId, -1);
    EXPECT_EQ(state.GetTouch(-3).Phase, TouchPhase::Canceled);
}

}  // namespace
