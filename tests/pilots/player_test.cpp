// The player's pilot: stick values to car controls, by direct values and through the real stick.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/state_manager.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/input/input_state.h"
#include "engine/storage/resources.h"
#include "fx/camera_manager.h"
#include "input/drive_keys.h"
#include "input/scripted_input.h"
#include "input/virtual_stick.h"
#include "pilots/player.h"
#include "vehicles/car_fixture.h"

namespace {

using derby::test::CarTest;
using derby::test::ScriptedDeviceInput;
using engine::Vector2;
using engine::Vector3;
namespace Math = engine::Math;

class PlayerTest : public CarTest {
protected:
    // A started player car at `position` facing the centre.
    Car* PlayerCar(Vector3 position = {0, 0, -60}) {
        SpawnArena();
        engine::GameObject* go = World().Instantiate(*World().GetTemplate("car_rally"));
        go->GetTransform()->SetPosition(position);
        m_player = go->AddComponent<Player>();
        Car* car = go->GetComponent<Car>();
        car->Reset();
        StepFrames(2);
        car->StartGame();
        return car;
    }
    // Speed factor and steering that the pilot commanded (the car's stored values before its next frame).
    static float SpeedFactor(const Car* car) { return car->GetTargetSpeed() / car->GetAcceleration(); }
    static float Steering(const Car* car) {
        float k = car->GetTargetSpeed() >= 0.0f ? 1.0f : 1.5f;
        return car->GetTurningSpeed() / (car->GetSteering() * car->GetTargetSpeed() * k);
    }
    Player* m_player = nullptr;
};

float HeadingOf(const Vector3& d) {
    return std::atan2(d.x, d.z) * Math::Rad2Deg;
}

TEST_F(PlayerTest, StickIsReadInWorldAxesAgainstTheCarsHeading) {
    struct Case {
        float Heading;   // degrees, 0 = world +z, 90 = world +x
        bool Reversing;  // the car's present direction of travel
        Vector2 Stick;
        float Speed, Steer;
    };
    const Case cases[] = {
        {0, false, {1, 0}, 1, 1},
        {0, false, {0, -1}, -1, 0},
        {0, true, {0.8f, 0.4f}, -std::sqrt(0.8f), 0.8f},
        {90, false, {0, 1}, 1, -1},
        {0, false, {0.3f, -0.4f}, 0.5f, 0.3f},  // l.z = -0.4: not enough to switch to reverse
        {0, true, {0, 0.6f}, 0.6f, 0},          // l.z = 0.6 > 0.5: back to forward
    };
    Car* car = PlayerCar();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "heading " << c.Heading << " stick " << c.Stick.x << "," << c.Stick.y);
        car->GetCarModel()->SetLocalRotation(Math::Euler(0.0f, c.Heading, 0.0f));
        car->SetSpeed(c.Reversing ? -1.0f : 1.0f);
        StepFrame(0.0f);  // the car takes the direction of travel from this frame's speed
        ASSERT_EQ(car->GoesForward(), !c.Reversing);
        m_player->OnStickDirectionChanged(c.Stick);
        EXPECT_NEAR(SpeedFactor(car), c.Speed, 1e-4f);
        if (c.Speed != 0.0f) {
            EXPECT_NEAR(Steering(car), c.Steer, 1e-4f);
        }
    }
    // A released stick: no throttle, no steering.
    m_player->OnStickDirectionChanged({0, 0});
    EXPECT_EQ(car->GetTargetSpeed(), 0.0f);
    EXPECT_EQ(car->GetTurningSpeed(), 0.0f);
}

TEST_F(PlayerTest, ValuesAreIgnoredBeforeTheStartAndAfterDeath) {
    Car* car = PlayerCar();
    car->Reset();  // idle again
    m_player->OnStickDirectionChanged({0, 1});
    EXPECT_EQ(car->GetTargetSpeed(), 0.0f);
    car->StartGame();
    car->Kill();
    m_player->OnStickDirectionChanged({0, 1});
    EXPECT_EQ(car->GetTargetSpeed(), 0.0f);
}

TEST_F(PlayerTest, ListensToTheStickFromStartUntilReset) {
    Car* car = PlayerCar();
    EXPECT_TRUE(car->IsPlayer()) << "the player marks its car before the first frame";
    m_player->StartGame();  // a second start must not listen twice
    EXPECT_TRUE(VirtualStick::OnSpeedDirectionChange.HasSubscribers());
    m_player->Reset();
    EXPECT_FALSE(VirtualStick::OnSpeedDirectionChange.HasSubscribers());
    EXPECT_FALSE(car->IsPlaying()) << "the pilot's reset resets the car";
    car->StartGame();
    engine::DestroyImmediate(car->GetGameObject());
    EXPECT_FALSE(VirtualStick::OnSpeedDirectionChange.HasSubscribers()) << "destruction unsubscribes";
}

class PlayerStickTest : public PlayerTest {
protected:
    PlayerStickTest() {
        auto input = std::make_unique<ScriptedDeviceInput>();
        m_input = input.get();
        World().SetInputSource(std::move(input));
        engine::GameObject* stick = World().CreateGameObject("Stick Base");
        stick->GetTransform()->SetPosition(Vector3(m_base, 0.0f));
        stick->AddChild("Stick");
        stick->AddComponent<VirtualStick>();
    }
    void Drag(Vector2 offset) {
        m_input->Pressed = true;
        m_input->Pointer = m_base + offset;
    }
    const Vector2 m_base{150.0f, 150.0f};
    ScriptedDeviceInput* m_input = nullptr;
};

TEST_F(PlayerStickTest, PressDragAndReleaseDriveTheCarInWorldAxes) {
    Car* car = PlayerCar({0, 0, -60});  // facing world +z
    const Vector3 start = car->GetPosition();
    Drag({0, 30});  // stick up: world +z, straight ahead
    StepSeconds(1.0f);
    EXPECT_GT(car->GetPosition().z - start.z, 15.0f);
    EXPECT_NEAR(HeadingOf(car->GetDirection()), 0.0f, 1.0f);

    Drag({40, 0});  // stick right: world +x; the car turns until it heads that way, then stops turning
    StepSeconds(2.0f);
    EXPECT_NEAR(HeadingOf(car->GetDirection()), 90.0f, 5.0f);
    const float settled = HeadingOf(car->GetDirection());
    StepSeconds(0.5f);
    EXPECT_NEAR(HeadingOf(car->GetDirection()), settled, 3.0f);

    m_input->Pressed = false;  // release: no throttle; the car coasts to a stop
    StepSeconds(2.0f);
    EXPECT_EQ(car->GetTargetSpeed(), 0.0f);
    EXPECT_LT(Math::Magnitude(car->GetVelocity()), 1.0f);
}

TEST_F(PlayerStickTest, PullingBackReversesAndOnlyAClearPushGoesForwardAgain) {
    Car* car = PlayerCar({0, 0, -60});
    Drag({0, 30});
    StepSeconds(0.5f);
    ASSERT_TRUE(car->GoesForward());
    Drag({0, -30});  // fully against the travel: reverse
    StepSeconds(1.5f);
    EXPECT_FALSE(car->GoesForward());
    EXPECT_LT(Math::Dot(car->GetVelocity(), car->GetDirection()), -5.0f) << "backing up";
    Drag({24, 12});  // (0.8, 0.4): forward part 0.4 is not enough to switch
    StepSeconds(0.3f);
    EXPECT_FALSE(car->GoesForward());
    Drag({0, 30});  // clearly forward
    StepFrames(2);
    EXPECT_TRUE(car->GoesForward());
}

TEST_F(PlayerStickTest, ArrowKeysInScreenAxesDriveTheSameWay) {
    derby::test::ChooseScreenAxesKeys(World());
    Car* car = PlayerCar({0, 0, -60});
    m_input->Keys = {engine::Key::UpArrow};
    StepSeconds(1.0f);
    EXPECT_GT(car->GetPosition().z, -50.0f);
    m_input->Keys = {engine::Key::D};  // world +x
    StepSeconds(2.0f);
    EXPECT_NEAR(HeadingOf(car->GetDirection()), 90.0f, 5.0f);
    m_input->Keys = {engine::Key::DownArrow};  // world -z, square to a car heading +x: it turns right
    StepSeconds(2.0f);
    EXPECT_TRUE(car->GoesForward());
    EXPECT_NEAR(std::fabs(HeadingOf(car->GetDirection())), 180.0f, 5.0f);
}

// Keys and gamepad in the car's own frame (the default choice), through the real stick and a real car.
class PlayerKeysTest : public PlayerStickTest {
protected:
    // Runs `seconds` of frames, adding up the car's turn (degrees, + clockwise seen from above) and the
    // least and greatest ground speed along its heading (units per second).
    struct Drive {
        float Turned = 0.0f, SlowestForward = 1e9f, FastestForward = -1e9f;
    };
    Drive Hold(Car* car, float seconds) {
        Drive drive;
        float heading = HeadingOf(car->GetDirection());
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            StepFrame();
            const float now = HeadingOf(car->GetDirection());
            drive.Turned += std::remainder(now - heading, 360.0f);
            heading = now;
            const float forward = Math::Dot(car->GetVelocity(), car->GetDirection());
            drive.SlowestForward = std::min(drive.SlowestForward, forward);
            drive.FastestForward = std::max(drive.FastestForward, forward);
        }
        return drive;
    }
    float Forward(const Car* car) { return Math::Dot(car->GetVelocity(), car->GetDirection()); }
};

TEST_F(PlayerKeysTest, UpDrivesAlongTheHeadingAndLeftOrRightKeepTurningThatWay) {
    Car* car = PlayerCar({-40, 0, 0});  // facing the centre: world +x, square to the screen's up
    const Vector3 start = car->GetPosition();
    m_input->Keys = {engine::Key::UpArrow};
    const Drive ahead = Hold(car, 1.5f);
    EXPECT_GT(car->GetPosition().x - start.x, 10.0f) << "ahead of the car, not up the screen";
    EXPECT_NEAR(ahead.Turned, 0.0f, 2.0f);

    const struct {
        std::set<engine::Key> keys;
        float sign;
    } turns[] = {{{engine::Key::W, engine::Key::A}, -1.0f},
                 {{engine::Key::UpArrow, engine::Key::RightArrow}, 1.0f}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.sign);
        m_input->Keys = turn.keys;
        const Drive turning = Hold(car, 2.5f);
        // Held, the turn goes on past any fixed screen direction (a stick in screen axes settles on one).
        EXPECT_GT(turning.Turned * turn.sign, 200.0f);
    }
}

TEST_F(PlayerKeysTest, DownBrakesARollingCarThenBacksUpWithTheNoseSwingingAwayFromTheWheel) {
    Car* car = PlayerCar({-40, 0, 0});
    m_input->Keys = {engine::Key::UpArrow};
    Hold(car, 1.5f);
    const float cruising = Forward(car);
    ASSERT_GT(cruising, 10.0f);

    m_input->Keys = {engine::Key::DownArrow, engine::Key::LeftArrow};
    // While it still rolls forward, braking, the nose follows the wheel (left)...
    float heading = HeadingOf(car->GetDirection());
    float turnedWhileBraking = 0.0f;
    int frames = 0;
    while (Forward(car) > 2.0f && frames++ < 300) {
        StepFrame();
        const float now = HeadingOf(car->GetDirection());
        turnedWhileBraking += std::remainder(now - heading, 360.0f);
        heading = now;
    }
    ASSERT_LT(frames, 300) << "Down slows the car";
    EXPECT_LT(turnedWhileBraking, -1.0f);
    // ...then it backs up, and backing up with the wheel to the left swings the nose right.
    m_input->Keys = {engine::Key::S, engine::Key::A};
    const Drive reversing = Hold(car, 2.0f);
    EXPECT_LT(reversing.SlowestForward, -3.0f) << "backing up";
    EXPECT_GT(reversing.Turned, 20.0f);
}

TEST_F(PlayerKeysTest, GamepadTriggersAndStickDriveLikeTheKeys) {
    Car* car = PlayerCar({-40, 0, 0});
    m_input->GamepadConnected = true;
    m_input->TriggerRight = 1.0f;
    const Drive ahead = Hold(car, 1.5f);
    EXPECT_GT(ahead.FastestForward, 10.0f);
    m_input->LeftStick = {-1.0f, 0.0f};  // stick left, trigger held: a left turn that goes on
    EXPECT_LT(Hold(car, 2.5f).Turned, -200.0f);
    m_input->LeftStick = {0.1f, 0.0f};  // inside the dead zone: straight on
    EXPECT_NEAR(Hold(car, 0.5f).Turned, 0.0f, 3.0f);
    m_input->TriggerRight = 0.0f;
    m_input->TriggerLeft = 1.0f;  // brake, then reverse
    EXPECT_LT(Hold(car, 3.0f).SlowestForward, -5.0f);
}

TEST(DriveKeys, KeysGamepadAndDeadZoneMakeOneThrottleAndOneSteering) {
    using engine::GamepadAxis;
    using engine::GamepadButton;
    using engine::Key;
    struct Case {
        const char* name;
        std::vector<Key> keys;
        float leftX, triggerLeft, triggerRight;
        std::vector<GamepadButton> buttons;
        float throttle, steer;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0, 0, {}, 0, 0},
        {"Up and D", {Key::UpArrow, Key::D}, 0, 0, 0, {}, 1, 1},
        {"S and Left", {Key::S, Key::LeftArrow}, 0, 0, 0, {}, -1, -1},
        {"W and S cancel", {Key::W, Key::S}, 0, 0, 0, {}, 0, 0},
        {"half right trigger", {}, 0, 0, 0.5f, {}, 0.5f, 0},
        {"left trigger, stick right", {}, 0.6f, 1, 0, {}, -1, 0.6f},
        {"stick in its dead zone", {}, 0.15f, 0.1f, 0, {}, 0, 0},
        {"d-pad left", {}, 0, 0, 0, {GamepadButton::DPadLeft}, 0, -1},
        {"key and pad never past full", {Key::UpArrow, Key::D}, 1, 0, 1, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::InputState input;
        for (Key k : c.keys)
            input.SetKey(k, true);
        input.SetGamepadConnected(true);
        input.SetGamepadAxis(GamepadAxis::LeftX, c.leftX);
        input.SetGamepadAxis(GamepadAxis::TriggerLeft, c.triggerLeft);
        input.SetGamepadAxis(GamepadAxis::TriggerRight, c.triggerRight);
        for (GamepadButton b : c.buttons)
            input.SetGamepadButton(b, true);
        const DriveKeys keys = DriveKeys::Read(input);
        EXPECT_FLOAT_EQ(keys.Throttle, c.throttle);
        EXPECT_FLOAT_EQ(keys.Steer, c.steer);
    }
}

TEST_F(PlayerKeysTest, ThePointerOnTheStickStillDrivesInScreenAxes) {
    Car* car = PlayerCar({-40, 0, 0});
    m_input->Keys = {engine::Key::LeftArrow};  // held too, but the pointer wins
    Drag({0, 30});                             // stick up: world +z, a left turn for this car
    StepSeconds(2.0f);
    EXPECT_NEAR(HeadingOf(car->GetDirection()), 0.0f, 6.0f) << "settled on screen up";
}

TEST_F(PlayerTest, SetupCamerasPointsTheMatchCamerasAtTheCar) {
    World().GetResources().AddText("StateIds", R"(["menu","garage","game","success","failed"])");
    World().CreateGameObject("States")->AddComponent<Vosk::Core::StateManager>();
    engine::GameObject* rig = World().CreateGameObject("VirtualCameras");
    for (const char* name : {"IntroCamera", "GameCamera"})
        rig->AddChild(name)->AddComponent<engine::VirtualCamera>();
    engine::GameObject* managerObject = World().CreateGameObject("Cameras");
    managerObject->SetActive(false);
    managerObject->AddComponent<Vosk::FX::CameraManager>()->m_virtualCameras.Reset(rig);
    managerObject->SetActive(true);

    Car* car = PlayerCar();
    m_player->SetupCameras();
    auto* manager = Vosk::FX::CameraManager::Instance();
    EXPECT_EQ(manager->GetVirtualCamera("GameCamera")->GetFollow(), car->GetLookDummy());
    EXPECT_EQ(manager->GetVirtualCamera("GameCamera")->GetLookAt(), car->GetLookDummy());
    EXPECT_EQ(manager->GetVirtualCamera("IntroCamera")->GetFollow(), car->GetTransform());
    EXPECT_EQ(manager->GetVirtualCamera("IntroCamera")->GetLookAt(), car->GetTransform());
}

}  // namespace
