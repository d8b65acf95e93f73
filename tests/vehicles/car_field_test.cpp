// A full field of cars driving at once on the test arena for a minute of game time.
#include <cmath>

#include "scenarios/swerving_pilot.h"
#include "vehicles/car_fixture.h"

namespace {

using derby::test::CarTest;
using engine::Vector3;
namespace Math = engine::Math;

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(CarTest, TwentyCarsDriveForAMinuteAndStayFinite) {
    SpawnArena();
    std::vector<Car*> cars;
    const auto& ids = CarTemplateIds();
    for (int i = 0; i < 20; ++i) {
        float a = 2.0f * Math::Pi * i / 20.0f - Math::Pi / 2.0f;
        engine::GameObject* go = World().Instantiate(*World().GetTemplate(ids[i % ids.size()]));
        go->GetTransform()->SetPosition(Vector3(60.0f * std::cos(a), 0.0f, 60.0f * std::sin(a)));
        go->AddComponent<derby::scenarios::SwervingPilot>();  // turns back beyond 70 units
        Car* car = go->GetComponent<Car>();
        car->Reset();
        cars.push_back(car);
    }
    StepFrames(2);
    for (Car* car : cars)
        car->StartGame();

    int airborneFrames = 0, checks = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        StepFrame();
        for (Car* car : cars) {
            if (!car->Alive()) continue;
            const Vector3 p = car->GetPosition();
            ASSERT_TRUE(Finite(p) && Finite(car->GetVelocity()) &&
                        Finite(car->GetCarCollider()->GetVelocity()))
                << car->GetGameObject()->GetName() << " at frame " << frame;
            const float speed = Math::Magnitude(
                car->ControlledBySphere() ? car->GetVelocity() : car->GetCarCollider()->GetVelocity());
            ASSERT_LT(speed, 3.0f * car->GetMaxVelocity()) << "no explosion of velocities, frame " << frame;
            const bool overFloor = std::fabs(p.x) < 99.0f && std::fabs(p.z) < 99.0f;
            if (overFloor && car->ControlledBySphere()) {
                // Landings may press a sphere into the floor for a step; its centre never goes below it.
                const float radius = car->GetRollingSphere()->GetTransform()->GetLossyScale().y * 0.5f;
                ASSERT_GT(car->GetRollingSphere()->GetTransform()->GetPosition().y, radius * 0.5f)
                    << "sphere sunk into the floor, frame " << frame;
                ASSERT_GT(p.y, -0.5f) << "model below the floor, frame " << frame;
                ++checks;
            }
            if (!car->ControlledBySphere()) ++airborneFrames;
            // The cars manager removes cars that fell off; here they are simply killed the same way.
            if (p.y < -100.0f) car->Kill();
        }
    }
    int alive = 0;
    for (Car* car : cars)
        alive += car->Alive() ? 1 : 0;
    EXPECT_GT(alive, 10) << "most cars keep driving inside the arena";
    EXPECT_GT(checks, 20 * 60 * 30);
    RecordProperty("airborne_car_frames", airborneFrames);
}

}  // namespace
