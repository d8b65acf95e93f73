// Knocking the player's stuck car loose with a press on its body, through the main camera.
#include "pilots/tap_to_recover.h"
#include "engine/input/input_state.h"
#include "engine/render/camera.h"
#include "input/scripted_input.h"
#include "vehicles/car_fixture.h"

namespace {

using derby::test::CarTest;
using derby::test::ScriptedDeviceInput;
using engine::Vector3;
namespace Math = engine::Math;

class TapToRecoverTest : public CarTest {
protected:
    TapToRecoverTest() {
        auto input = std::make_unique<ScriptedDeviceInput>();
        m_input = input.get();
        World().SetInputSource(std::move(input));
        engine::GameObject* cam = World().CreateGameObject("Main Camera");
        m_camera = cam->AddComponent<engine::Camera>();
    }
    // A started car lying still upside down 4 units above the floor (held there kinematically by a
    // frozen box), so that it is off the ground and not moving.
    Car* StuckCar(bool player) {
        Car* car = SpawnCar("car_rally", {0, 0, 20});
        StepFrames(2);
        car->StartGame();
        PilotOf(car)->Drive = false;
        car->SetPlayer(player);
        engine::Rigidbody* sphere = car->GetRollingSphere();
        sphere->SetPosition(sphere->GetPosition() + Vector3(0, 12, 0));
        StepFrames(2);
        engine::Rigidbody* box = car->GetCarCollider();
        box->SetUseGravity(false);
        box->SetVelocity(Math::Zero3);
        box->SetPosition(Vector3(0, 12, 20));
        box->SetRotation(Math::Euler(180, 0, 0));
        StepFrames(2);
        return car;
    }
    // Aims the camera at the car's box and presses the screen point under it.
    void PressOn(Car* car) {
        const Vector3 target = car->GetCarCollider()->GetTransform()->GetPosition() + Vector3(0, -0.6f, 0);
        m_camera->GetTransform()->SetPosition(target + Vector3(0, 3, -15));
        m_camera->GetTransform()->LookAt(target);
        const Vector3 screen = m_camera->WorldToScreenPoint(target);
        m_input->Pointer = {screen.x, screen.y};
        m_input->Pressed = true;
        StepFrame();
        m_input->Pressed = false;
    }
    ScriptedDeviceInput* m_input = nullptr;
    engine::Camera* m_camera = nullptr;
};

TEST_F(TapToRecoverTest, PressOnTheStillPlayerCarLiftsAndSpinsIt) {
    Car* car = StuckCar(true);
    ASSERT_FALSE(car->OnGround());
    engine::Rigidbody* box = car->GetCarCollider();
    ASSERT_LT(Math::Magnitude(box->GetVelocity()), TapToRecover::c_stillSpeed);
    PressOn(car);
    // 40 N*s on the box's mass, upward, and some spin.
    EXPECT_NEAR(box->GetVelocity().y, TapToRecover::c_liftImpulse / box->GetMass(), 0.01f);
    EXPECT_GT(Math::Magnitude(box->GetAngularVelocity()), 0.0f);
}

TEST_F(TapToRecoverTest, PressesThatDoNotApplyChangeNothing) {
    struct Case {
        const char* What;
        bool Player;
        bool Moving;
        bool Miss;
    };
    for (const Case& c : {Case{"opponent's car", false, false, false}, Case{"moving car", true, true, false},
                          Case{"press beside the car", true, false, true}}) {
        SCOPED_TRACE(c.What);
        Car* car = StuckCar(c.Player);
        engine::Rigidbody* box = car->GetCarCollider();
        if (c.Moving) box->SetVelocity(Vector3(0.5f, 0, 0));
        if (c.Miss) {
            PressOn(car);  // aim first, then press far to the side
            box->SetVelocity(Math::Zero3);
            box->SetAngularVelocity(Math::Zero3);
            m_input->Pointer = {1.0f, 1.0f};
            m_input->Pressed = true;
            StepFrame();
            m_input->Pressed = false;
        } else {
            PressOn(car);
        }
        EXPECT_LT(box->GetVelocity().y, 0.05f);
        engine::DestroyImmediate(car->GetGameObject());
    }
}

TEST_F(TapToRecoverTest, PressOnACarStandingOnTheGroundDoesNothing) {
    Car* car = SpawnCar("car_rally", {0, 0, 20});
    StepFrames(2);
    car->StartGame();
    car->SetPlayer(true);
    StepFrames(2);
    ASSERT_TRUE(car->OnGround());
    // The press goes to the component directly: a kinematic box on the ground.
    car->GetCarCollider()->GetGameObject()->GetComponent<TapToRecover>()->OnPointerDown();
    StepFrames(2);
    EXPECT_NEAR(car->GetPosition().y, 0.0f, 0.05f);
}

}  // namespace
