// Car templates, set-up, life states, paint, size, death and recovery.
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/strip_renderers.h"
#include "vehicles/car_fixture.h"

namespace {

using derby::test::CarTest;
using derby::test::ScriptedPilot;
using engine::Vector3;
namespace Math = engine::Math;

// Records the pilot calls the car makes.
class CountingPilot : public engine::ComponentOf<CountingPilot, Pilot> {
public:
    // Counters rather than flags, so a test can tell a single call from a repeated one.
    int Starts = 0, Stops = 0;
    void StartGame() override { ++Starts; }
    void StopGame() override { ++Stops; }
};

// Inspects the registered templates themselves; nothing is instantiated or stepped. Each path is
// resolved from the template's root, so renaming or moving a node on the way breaks the lookup of
// everything below it.
TEST_F(CarTest, EveryTemplateHasTheHierarchyTheGameLooksUp) {
    const char* paths[] = {
        "RollingSphere",
        "CarCollider",
        "GroundHug",
        "GroundHug/ModelRoot",
        "GroundHug/ModelRoot/Model",
        "GroundHug/ModelRoot/Model/Body",
        "GroundHug/ModelRoot/Model/Body/Windows",
        "GroundHug/ModelRoot/Model/Wheels/WheelFrontL",
        "GroundHug/ModelRoot/Model/Wheels/WheelFrontR",
        "GroundHug/ModelRoot/Model/Wheels/WheelBackL",
        "GroundHug/ModelRoot/Model/Wheels/WheelBackR",
        "GroundHug/ModelRoot/Model/Body/Guns/GunLeft",
        "GroundHug/ModelRoot/Model/Body/Guns/GunRight",
        "GroundHug/ModelRoot/Model/Body/ContactPoints/FrontL",
        "GroundHug/ModelRoot/Model/Body/ContactPoints/FrontR",
        "GroundHug/ModelRoot/Model/Body/ContactPoints/MiddleL",
        "GroundHug/ModelRoot/Model/Body/ContactPoints/MiddleR",
        "GroundHug/ModelRoot/Model/Body/ContactPoints/BackL",
        "GroundHug/ModelRoot/Model/Body/ContactPoints/BackR",
        "GroundHug/ModelRoot/Model/Body/DamageParticles/SmokeWhite",
        "GroundHug/ModelRoot/Model/Body/DamageParticles/SmokeBlack",
        "GroundHug/ModelRoot/Model/Body/DamageParticles/Fire",
        "GroundHug/ModelRoot/Sensors/SensorFar/SensorFront",
        "GroundHug/ModelRoot/Sensors/SensorFar/SensorLeft",
        "GroundHug/ModelRoot/Sensors/SensorFar/SensorRight",
        "GroundHug/ModelRoot/Sensors/SensorClose/SensorFront",
        "GroundHug/ModelRoot/Sensors/SensorClose/SensorLeft",
        "GroundHug/ModelRoot/Sensors/SensorClose/SensorRight",
        "LookDummy",
    };
    // Resolved once, before the loop: the layer comparison for each template means nothing if the
    // name has no layer.
    const int carLayer = engine::LayerMask::NameToLayer("CarCollider");
    ASSERT_GE(carLayer, 0);
    for (const std::string& id : CarTemplateIds()) {
        SCOPED_TRACE(id);
        engine::GameObject* tmpl = World().GetTemplate(id);
        // ASSERT leaves the whole test here, because the lines below dereference the template;
        // templates later in the list are then not checked.
        ASSERT_NE(tmpl, nullptr);
        for (const char* path : paths)
            EXPECT_NE(tmpl->GetTransform()->Find(path), nullptr) << path;
        engine::Transform* root = tmpl->GetTransform();
        EXPECT_NE(root->GetGameObject()->GetComponent<Car>(), nullptr);
        EXPECT_NE(root->Find("RollingSphere")->GetGameObject()->GetComponent<engine::SphereCollider>(),
                  nullptr);
        engine::GameObject* box = root->Find("CarCollider")->GetGameObject();
        EXPECT_EQ(box->GetLayer(), carLayer);
        EXPECT_NE(box->GetComponent<engine::BoxCollider>(), nullptr);
        // A wheel needs a collider that is present but disabled, so both facts are checked; ASSERT
        // guards the dereference that follows.
        for (const char* wheel : {"WheelBackL", "WheelBackR"}) {
            auto* collider = root->Find(std::string("GroundHug/ModelRoot/Model/Wheels/") + wheel)
                                 ->GetGameObject()
                                 ->GetComponent<engine::Collider>();
            ASSERT_NE(collider, nullptr);
            EXPECT_FALSE(collider->IsEnabled()) << "attached wheels keep their collider off";
        }
        EXPECT_EQ(root->GetGameObject()->GetComponentsInChildren<engine::AudioSource>(true).size(), 2u);
        EXPECT_NE(root->GetGameObject()->GetComponentInChildren<engine::TrailRenderer>(true), nullptr);
    }
}

// Covers Reset twice: on a newly spawned car, where SpawnCar has already called it, and on one
// that has driven away and turned.
TEST_F(CarTest, ResetPutsTheCarBackIdleFacingTheCentre) {
    Car* car = SpawnCar("car_rally", {30, 0, -40});
    EXPECT_TRUE(car->Alive());
    EXPECT_FALSE(car->IsPlaying());
    EXPECT_TRUE(car->GetRollingSphere()->IsKinematic());
    EXPECT_TRUE(car->GetCarCollider()->IsKinematic());
    // The centre minus the spawn point: (0 - 30, 0, 0 + 40) has length 50, which normalizes to
    // (-0.6, 0, 0.8). A dot product above 0.999 allows about 2.5 degrees of error.
    const Vector3 toCentre = Math::Normalized(Vector3(-30, 0, 40));
    EXPECT_GT(Math::Dot(car->GetDirection(), toCentre), 0.999f);

    // Idle: the car does not roll before the start.
    StepSeconds(0.5f);
    EXPECT_NEAR(car->GetPosition().x, 30.0f, 0.01f);
    EXPECT_NEAR(car->GetPosition().z, -40.0f, 0.01f);

    // Drive somewhere, then reset: back to the authored pose.
    car->StartGame();
    // These values are only stored here. ScriptedPilot::Update hands them to the car each frame
    // while it is playing, so they hold for the whole second and change both position and heading.
    PilotOf(car)->Speed = 1.0f;
    PilotOf(car)->Steer = 0.5f;
    StepSeconds(1.0f);
    EXPECT_GT(Math::Distance(car->GetPosition(), Vector3(30, 0, -40)), 10.0f);
    car->Reset();
    // The pilot still holds Speed 1 during this frame, but Reset ended play and its Update then
    // writes nothing, so the speed has to stay exactly 0.
    StepFrame();
    EXPECT_FALSE(car->IsPlaying());
    EXPECT_EQ(car->GetCurrentSpeed(), 0.0f);
    EXPECT_NEAR(Math::Distance(car->GetPosition(), Vector3(30, 0, -40)), 0.0f, 0.01f);
    EXPECT_GT(Math::Dot(car->GetDirection(), toCentre), 0.999f);
    EXPECT_TRUE(car->ControlledBySphere());
}

TEST_F(CarTest, StartAndEndGameDriveThePilotAndTheBodies) {
    Car* car = SpawnCar();
    CountingPilot* pilot = car->GetGameObject()->AddComponent<CountingPilot>();
    // The scripted pilot would write its own Speed of 0 in Update and override the speed set by
    // hand below. It is destroyed at once, so it is gone before StartGame.
    engine::DestroyImmediate(PilotOf(car));
    car->StartGame();
    EXPECT_EQ(pilot->Starts, 1);
    EXPECT_EQ(car->GetPilot(), pilot);
    EXPECT_TRUE(car->IsPlaying());
    EXPECT_FALSE(car->GetRollingSphere()->IsKinematic());
    // Gives EndGame a non-zero command to clear; without it the two zero checks at the end would
    // prove nothing.
    car->SetSpeed(1.0f);
    StepFrame();
    car->EndGame();
    EXPECT_EQ(pilot->Stops, 1);
    EXPECT_FALSE(car->IsPlaying());
    EXPECT_EQ(car->GetSpeed(), 0.0f);
    EXPECT_EQ(car->GetCurrentSpeed(), 0.0f);
}

TEST_F(CarTest, PaintGoesThroughTheRendererOverrideOfTheBodySlot) {
    // Instantiated directly rather than through SpawnCar: paint needs no arena, no Reset and no
    // pilot.
    engine::GameObject* go = World().Instantiate(*World().GetTemplate("car_muscle"));
    Car* car = go->GetComponent<Car>();
    auto* body = go->GetTransform()
                     ->Find("GroundHug/ModelRoot/Model/Body")
                     ->GetGameObject()
                     ->GetComponent<engine::MeshRenderer>();
    // Taken as a copy before painting, so the later comparison would notice a write to the shared
    // material.
    const engine::Color before = body->GetSharedMaterial()->MainColor;
    const engine::Color blue(0.1f, 0.2f, 0.9f, 1.0f);
    car->SetColor(blue);
    EXPECT_EQ(car->Color(), blue);
    EXPECT_EQ(body->GetColor(car->m_matIndex), blue);
    EXPECT_EQ(body->GetSharedMaterial()->MainColor, before) << "the shared material is untouched";
    // Relies on the body slot of car_muscle, m_matIndex, being a slot other than 1.
    EXPECT_NE(body->GetColor(1), blue) << "the trim slot keeps its colour";

    // Created after the first car was painted. Both renderers must still point to the same
    // material object, which is why a colour written into it would show on other cars too.
    engine::GameObject* other = World().Instantiate(*World().GetTemplate("car_muscle"));
    EXPECT_EQ(other->GetTransform()
                  ->Find("GroundHug/ModelRoot/Model/Body")
                  ->GetGameObject()
                  ->GetComponent<engine::MeshRenderer>()
                  ->GetSharedMaterial(),
              body->GetSharedMaterial())
        << "cars share one material";
}

TEST_F(CarTest, SensorsAreActiveOnlyForComputerCars) {
    Car* car = SpawnCar();
    car->SetPlayer(true);
    EXPECT_TRUE(car->IsPlayer());
    EXPECT_FALSE(car->GetSensorsRoot()->GetGameObject()->ActiveSelf());
    car->SetPlayer(false);
    // Set on the same car that was just a player, so the sensors must come back on and not merely
    // start that way.
    EXPECT_TRUE(car->GetSensorsRoot()->GetGameObject()->ActiveSelf());
}

TEST_F(CarTest, SetScaleGrowsBothBodiesOverHalfASecond) {
    Car* car = SpawnCar();
    EXPECT_FALSE(car->IsBigSized());
    car->SetScale(2.0f);
    // Sampled while the growth is still running: a value strictly between 1 and 2 shows that the
    // scale does not jump. The next 0.5 s brings the total to 0.6 s, past the end of the half
    // second.
    StepSeconds(0.1f);
    const float early = car->GetCarCollider()->GetTransform()->GetLocalScale().x;
    EXPECT_GT(early, 1.0f);
    EXPECT_LT(early, 2.0f);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(car->GetCarCollider()->GetTransform()->GetLocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(car->GetCarModel()->GetLocalScale().y, 2.0f);
    EXPECT_TRUE(car->IsBigSized());
    // Exactly 1.1 is not big.
    car->GetCarCollider()->GetTransform()->SetLocalScale(Vector3(1.1f));
    // The limit is exclusive. The scale was written straight to the collider while the model still
    // stands at 2, so the answer follows the collider's scale and not the model's.
    EXPECT_FALSE(car->IsBigSized());
}

TEST_F(CarTest, TrailSwitchesWithItsObject) {
    Car* car = SpawnCar();
    // The argument true lets the search reach inactive objects; the trail's object is switched off
    // at this point and is still found.
    auto* trail = car->GetGameObject()->GetComponentInChildren<engine::TrailRenderer>(true);
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->GetGameObject()->ActiveSelf()) << "off after linking";
    car->SetTrailEnabled(true);
    EXPECT_TRUE(trail->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(trail->Emitting);
    car->SetTrailEnabled(false);
    // Only Emitting is checked after switching off; the test does not settle whether the object
    // itself stays active.
    EXPECT_FALSE(trail->Emitting);
}

TEST_F(CarTest, KillRemovesTheCarAndAnnouncesIt) {
    Car* car = SpawnCar();
    PilotOf(car)->SetLogin("Crasher");
    const engine::Color red(1, 0, 0, 1);
    car->SetColor(red);
    car->StartGame();
    int raised = 0;
    std::string login;
    // Starts as true, the opposite of what Kill should report, so the final check passes only if
    // the handler really received false.
    bool exploded = true;
    engine::Color colour;
    // The handler writes to the locals above by reference. Declared after them, the subscription
    // is destroyed before them, since locals are destroyed in reverse order.
    engine::EventSubscription<const std::string&, const engine::Color&, bool> sub(
        Car::OnCarKilled, [&](const std::string& l, const engine::Color& c, bool e) {
            ++raised;
            login = l;
            colour = c;
            exploded = e;
        });
    car->Kill();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(login, "Crasher");
    EXPECT_EQ(colour, red);
    EXPECT_FALSE(exploded);
    EXPECT_FALSE(car->Alive());
    EXPECT_FALSE(car->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(car->GetRollingSphere()->IsKinematic());
    // Reset brings it back.
    car->Reset();
    // Kill left the object inactive, so Reset has to work on an inactive car and switch it on
    // again.
    EXPECT_TRUE(car->Alive());
    EXPECT_TRUE(car->GetGameObject()->ActiveSelf());
}

TEST_F(CarTest, RecoverPutsAStuckCarBackOnTheGroundKeepingItsHeading) {
    Car* car = SpawnCar("car_rally", {0, 0, 50});
    StepFrames(2);
    car->StartGame();
    // Stops the pilot from writing commands, so what follows comes from physics and Recover alone.
    PilotOf(car)->Drive = false;
    // Throw it up on its roof.
    car->GetRollingSphere()->SetPosition(car->GetRollingSphere()->GetPosition() + Vector3(0, 12, 0));
    StepFrames(3);
    // In the air, control passes from the sphere to the box body. The test stops if that has not
    // happened, because it is about recovering from that state.
    ASSERT_FALSE(car->ControlledBySphere());
    // Half a turn about x points the car's up axis downwards. It is applied to the box body, which
    // is in control now.
    car->GetCarCollider()->SetRotation(Math::Euler(180.0f, 30.0f, 0.0f));
    StepFrames(2);
    car->Recover();
    EXPECT_TRUE(car->ControlledBySphere());
    EXPECT_FALSE(car->GetRollingSphere()->IsKinematic());
    EXPECT_TRUE(car->GetCarCollider()->IsKinematic());
    // The sphere has a diameter of 1 at scale 1, so half its world scale is its radius. With a
    // scale of 1.4 the centre of a sphere resting on the floor at y = 0 would be at 0.7.
    const float radius = car->GetRollingSphere()->GetTransform()->GetLossyScale().y * 0.5f;
    EXPECT_NEAR(car->GetRollingSphere()->GetTransform()->GetPosition().y, radius, 0.01f)
        << "resting on the floor";
    // The checks above look at the pose right after the call; half a second of physics shows that
    // the car also stays there.
    StepSeconds(0.5f);
    EXPECT_TRUE(car->OnGround());
    EXPECT_NEAR(car->GetPosition().y, 0.0f, 0.05f);
    // An up component above 0.99 allows a tilt of about 8 degrees.
    EXPECT_GT(car->GetGroundUp().y, 0.99f) << "upright again";
}

TEST_F(CarTest, RecoverOverAHoleDoesNothing) {
    Car* car = SpawnCar("car_rally", {0, 0, 50});
    StepFrames(2);
    car->StartGame();
    PilotOf(car)->Drive = false;
    // Far outside the floor.
    car->GetRollingSphere()->SetPosition(Vector3(300, 5, 0));
    StepFrames(3);
    // Read after the last step, with no frame between here and the comparison, so the falling
    // sphere cannot move by itself and exact equality is a fair check.
    const Vector3 before = car->GetRollingSphere()->GetPosition();
    // Recorded rather than assumed: the test asks only that Recover leaves control where it was.
    const bool sphere = car->ControlledBySphere();
    car->Recover();
    EXPECT_EQ(car->GetRollingSphere()->GetPosition(), before);
    EXPECT_EQ(car->ControlledBySphere(), sphere);
}

TEST_F(CarTest, GarageModeLeavesAStaticPaintableModel) {
    Car* car = SpawnCar();
    car->EnterGarageMode();
    EXPECT_FALSE(car->GetRollingSphere()->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(car->GetCarCollider()->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(car->GetSensorsRoot()->GetGameObject()->ActiveSelf());
    // Time has to pass for this check: with both bodies inactive, nothing may pull the root below
    // the height where it was spawned.
    StepSeconds(0.5f);
    EXPECT_NEAR(car->GetPosition().y, 0.0f, 1e-4f) << "nothing falls";
    car->SetColor(engine::Color::Green());
    EXPECT_EQ(car->Color(), engine::Color::Green());
}

TEST_F(CarTest, TemplateWithoutItsBodiesIsReportedAndStaysStill) {
    engine::GameObject* go = World().CreateGameObject("Broken");
    go->AddChild("GroundHug")->AddChild("ModelRoot");
    // The error is expected as soon as the component is added, before any frame runs. GroundHug
    // and ModelRoot exist here, so the node named in the message is one of the absent bodies.
    Car* car = go->AddComponent<Car>();
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[Car] Broken lacks the node RollingSphere"));
    // Calls on a car without bodies must be harmless: the commanded speed, Reset and three frames
    // all have to leave the velocity at exactly zero.
    car->SetSpeed(1.0f);
    car->Reset();
    StepFrames(3);
    EXPECT_EQ(car->GetVelocity(), Math::Zero3);
}

}  // namespace
