// The player's pilot: stick values to car controls, by direct values and through the real stick.
#include <cmath>

#include "core/state_manager.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/input/input_state.h"
#include "engine/storage/resources.h"
#include "fx/camera_manager.h"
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

TEST_F(PlayerStickTest, ArrowKeysDriveTheSameWay) {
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
