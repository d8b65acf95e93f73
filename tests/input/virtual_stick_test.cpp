// The on-screen stick read through a scripted pointer, keys and gamepad.
#include <vector>

#include "engine/input/input_state.h"
#include "input/scripted_input.h"
#include "input/virtual_stick.h"
#include "support/test_world.h"

namespace {

using derby::test::ScriptedDeviceInput;
using engine::Key;
using engine::Vector2;
using engine::Vector3;

class VirtualStickTest : public derby::test::WorldTest {
protected:
    VirtualStickTest() {
        auto input = std::make_unique<ScriptedDeviceInput>();
        m_input = input.get();
        World().SetInputSource(std::move(input));
        m_object = World().CreateGameObject("Stick Base");
        m_object->GetTransform()->SetPosition(m_base);
        m_object->AddChild("Stick");
        m_stick = m_object->AddComponent<VirtualStick>();
        // The event is a static member, not one per stick, so this would hear any VirtualStick in
        // the world.
        m_subscription = engine::EventSubscription<Vector2>(VirtualStick::OnSpeedDirectionChange,
                                                            [this](Vector2 v) { m_values.push_back(v); });
    }
    // Presses at an offset from the stick's base and runs one frame; returns the value raised in it.
    Vector2 PressAt(Vector2 offset) {
        m_input->Pressed = true;
        // The pointer is in the same units as the base's position, and stays pressed there until a
        // test changes it.
        m_input->Pointer = Vector2(m_base) + offset;
        return Frame();
    }
    Vector2 Frame() {
        m_values.clear();
        StepFrame();
        EXPECT_EQ(m_values.size(), 1u) << "one value per frame";
        // The check above does not stop the test, so a missing value returns 99, far outside the
        // stick's range of -1 to 1, and the caller's comparison fails too.
        return m_values.empty() ? Vector2(99.0f) : m_values.back();
    }
    Vector3 Knob() const { return m_stick->GetKnob()->GetLocalPosition(); }

    const Vector3 m_base{200.0f, 120.0f, 0.0f};
    ScriptedDeviceInput* m_input = nullptr;
    engine::GameObject* m_object = nullptr;
    VirtualStick* m_stick = nullptr;
    std::vector<Vector2> m_values;
    // Declared after m_values so that it is destroyed first: the list its callback writes to
    // outlives it.
    engine::EventSubscription<Vector2> m_subscription;
};

void ExpectVec(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

TEST_F(VirtualStickTest, PressOffsetIsScaledToTheAmplitudeAndClamped) {
    struct Case {
        Vector2 Offset;
        Vector2 Value;
        Vector3 Knob;
    };
    // The amplitude is 30: an offset of 15 gives 0.5. Longer offsets keep their direction:
    // (-60,80) is 100 long, so the value is (-0.6,0.8) and the knob sits at 30 times that,
    // (-18,24).
    const Case cases[] = {
        {{15, 0}, {0.5f, 0}, {15, 0, 0}},         {{0, 300}, {0, 1}, {0, 30, 0}},
        {{-60, 80}, {-0.6f, 0.8f}, {-18, 24, 0}}, {{0, 0}, {0, 0}, {0, 0, 0}},
        {{-30, 0}, {-1, 0}, {-30, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Offset.x << "," << c.Offset.y);
        ExpectVec(PressAt(c.Offset), c.Value);
        EXPECT_NEAR(Knob().x, c.Knob.x, 1e-4f);
        EXPECT_NEAR(Knob().y, c.Knob.y, 1e-4f);
    }
}

TEST_F(VirtualStickTest, ReleaseEasesTheKnobBackAndReportsZeroEveryFrame) {
    PressAt({30, 0});
    m_input->Pressed = false;
    // Each frame leaves the knob three quarters of its distance: 30, 22.5, 16.875 and so on. The
    // value does not ease with it; it is zero from the first released frame.
    for (float expected : {22.5f, 16.875f, 12.65625f}) {
        ExpectVec(Frame(), {0, 0});
        EXPECT_NEAR(Knob().x, expected, 1e-4f);
    }
}

TEST_F(VirtualStickTest, HidingWhilePressedSendsZeroOnceThenNothing) {
    PressAt({20, 10});
    m_values.clear();
    // The zero comes from within this call, before another frame runs, so a listener is not left
    // with the last pressed value.
    m_object->SetActive(false);
    ASSERT_EQ(m_values.size(), 1u);
    ExpectVec(m_values[0], {0, 0});
    StepFrames(3);
    EXPECT_EQ(m_values.size(), 1u) << "no values while hidden";
    // The easing back stops as well while the object is hidden.
    EXPECT_NEAR(Knob().x, 20.0f, 1e-4f) << "the knob keeps its place";
}

TEST_F(VirtualStickTest, KeysAndGamepadInScreenAxesDriveTheStickWhenThePointerIsUp) {
    // Without this choice the stick ignores keys and gamepad, as the next test shows.
    derby::test::ChooseScreenAxesKeys(World());
    struct Case {
        std::vector<Key> Keys;
        Vector2 Value;
    };
    const float d = 0.70710678f;
    // Two keys at right angles give a direction of length 1, so each part is 0.7071 rather than 1;
    // opposite keys cancel out.
    const Case cases[] = {
        {{Key::UpArrow}, {0, 1}},
        {{Key::S}, {0, -1}},
        {{Key::A}, {-1, 0}},
        {{Key::RightArrow}, {1, 0}},
        {{Key::W, Key::D}, {d, d}},
        {{Key::LeftArrow, Key::RightArrow}, {0, 0}},
        {{Key::DownArrow, Key::A}, {-d, -d}},
    };
    for (const Case& c : cases) {
        m_input->Keys = std::set<Key>(c.Keys.begin(), c.Keys.end());
        ExpectVec(Frame(), c.Value);
    }
    // Keys are read before the gamepad, so the last case's keys would hide the stick values set
    // below.
    m_input->Keys.clear();

    // Gamepad stick: the engine reads +y as up, so pushing it forward is (0, 1).
    m_input->GamepadConnected = true;
    m_input->LeftStick = {0.0f, 1.0f};
    ExpectVec(Frame(), {0, 1});
    // Passed on unchanged: leaving the dead zone does not rescale the value.
    m_input->LeftStick = {0.6f, 0.0f};
    ExpectVec(Frame(), {0.6f, 0});
    m_input->LeftStick = {0.1f, 0.1f};
    ExpectVec(Frame(), {0, 0});  // inside the dead zone
    m_input->LeftStick = {2.0f, 0.0f};
    ExpectVec(Frame(), {1, 0});  // never longer than 1
}

TEST_F(VirtualStickTest, KeysAndGamepadInTheCarsFrameLeaveTheStickAtRest) {
    // The default choice: the player's pilot reads them; the stick reports only the pointer.
    m_input->Keys = {Key::UpArrow, Key::D};
    m_input->GamepadConnected = true;
    m_input->LeftStick = {1.0f, 0.0f};
    // Frame also checks that a value is still raised: the stick reports a zero rather than falling
    // silent.
    ExpectVec(Frame(), {0, 0});
    EXPECT_EQ(Knob(), Vector3(0.0f));
    ExpectVec(PressAt({15, 0}), {0.5f, 0});
}

// Pointer, key and gamepad each ask for a different direction, so the value alone tells which one
// was used.
TEST_F(VirtualStickTest, AHeldPointerWinsOverKeysAndGamepad) {
    derby::test::ChooseScreenAxesKeys(World());
    m_input->Keys = {Key::W};
    m_input->GamepadConnected = true;
    m_input->LeftStick = {1.0f, 0.0f};
    ExpectVec(PressAt({-15, 0}), {-0.5f, 0});
    m_input->Pressed = false;
    ExpectVec(Frame(), {0, 1});  // keys come before the gamepad
}

TEST_F(VirtualStickTest, NothingIsRaisedWithoutSubscribers) {
    m_subscription.Reset();
    EXPECT_FALSE(VirtualStick::OnSpeedDirectionChange.HasSubscribers());
    m_input->Pressed = true;
    m_input->Pointer = Vector2(m_base) + Vector2(10, 0);
    // Stepped directly, because Frame expects one value and would fail here.
    StepFrame();
    EXPECT_TRUE(m_values.empty());
    EXPECT_NEAR(Knob().x, 10.0f, 1e-4f) << "the knob still follows";
}

}  // namespace
