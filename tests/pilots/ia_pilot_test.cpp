// The computer pilot's rules, in their order, on a real match of the game scene.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/match_fixture.h"
#include "pilots/car_sensor.h"
#include "pilots/ia_pilot.h"

namespace {

using engine::Vector3;

class IAPilotTest : public derby::test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        SetLevel(3, {"car_rally"});
        EnterGame();
        Cars().StartGame();
        StepSeconds(0.5f);  // on the ground and driving
        m_ai = Cars().GetCars()[1];
        m_target = Cars().GetCars()[2];
        m_pilot = m_ai->GetGameObject()->GetComponent<IAPilot>();
        ASSERT_NE(m_pilot, nullptr);
        ASSERT_TRUE(m_ai->OnGround());
    }
    CarSensor* Sensor(const char* path) {
        return m_ai->GetSensorsRoot()->Find(path)->GetGameObject()->GetComponent<CarSensor>();
    }
    static engine::Collider* TriggerOf(Car* car) {
        return car->GetCarModel()->Find("CarTrigger")->GetGameObject()->GetComponent<engine::Collider>();
    }
    // Puts the target car at (right, ahead) units in the computer car's frame, then runs one rule pass.
    void PlaceTargetAndDecide(float right, float ahead) {
        Vector3 heading = m_ai->GetDirection();
        heading.y = 0.0f;
        heading = engine::Math::Normalized(heading);
        const Vector3 side = engine::Math::Cross(engine::Math::Up, heading);  // the car's right
        const Vector3 at = m_ai->GetPosition() + heading * ahead + side * right;
        m_target->GetRollingSphere()->SetPosition(at + Vector3(0, 0.7f, 0));
        StepFrame();
        m_pilot->Update();
    }
    // The sign of the steering the car was given (its turn rate keeps the sign; speed is forward).
    float SteerSign() const {
        const float turn = m_ai->GetTurningSpeed();
        return turn > 1e-4f ? 1.0f : (turn < -1e-4f ? -1.0f : 0.0f);
    }
    Car* m_ai = nullptr;
    Car* m_target = nullptr;
    IAPilot* m_pilot = nullptr;
};

TEST_F(IAPilotTest, ANearTargetIsRammedStraightWhenAheadAndTurnedToOtherwise) {
    struct Case {
        const char* name;
        float right, ahead, steer;
    };
    for (const Case& c : {Case{"30 ahead: straight at it", 0, 30, 0}, Case{"30 to the right", 30, 0, 1},
                          Case{"30 to the left", -30, 0, -1}}) {
        PlaceTargetAndDecide(c.right, c.ahead);
        EXPECT_EQ(SteerSign(), c.steer) << c.name;
    }
}

TEST_F(IAPilotTest, CloseLeftSensorWinsOverCloseRight) {
    PlaceTargetAndDecide(0, 30);
    engine::Collider* other = TriggerOf(m_target);
    Sensor("SensorClose/SensorLeft")->OnTriggerEnter(other);
    Sensor("SensorClose/SensorRight")->OnTriggerEnter(other);
    m_pilot->Update();
    EXPECT_EQ(SteerSign(), 1.0f) << "away to the right";
    // Left clears: the right sensor now turns the car left.
    Sensor("SensorClose/SensorLeft")->OnTriggerExit(other);
    m_pilot->Update();
    EXPECT_EQ(SteerSign(), -1.0f);
}

TEST_F(IAPilotTest, SensorsSeeLivingOtherCarsAndTheArenaEdge) {
    CarSensor* sensor = Sensor("SensorFar/SensorFront");
    sensor->Reset();
    sensor->OnTriggerEnter(TriggerOf(m_ai));  // its own car does not count
    EXPECT_FALSE(sensor->InCar());
    m_target->Kill();
    sensor->OnTriggerEnter(TriggerOf(m_target));  // nor does a dead one
    EXPECT_FALSE(sensor->InCar());
    sensor->OnTriggerEnter(TriggerOf(Cars().GetCars()[0]));
    EXPECT_TRUE(sensor->InCar());
    sensor->OnTriggerExit(nullptr);  // the exit of a destroyed collider changes nothing
    EXPECT_TRUE(sensor->IsHittingObstacle());

    // Away from cars, a sensor past the arena's radius (100 on the test arena) reports an obstacle.
    auto* lone = World().CreateGameObject("LoneSensor")->AddComponent<CarSensor>();
    struct Case {
        Vector3 at;
        bool obstacle;
    };
    for (const Case& c : {Case{{10, 0, 0}, false}, Case{{99, 0, 0}, false}, Case{{0, 0, 101}, true},
                          Case{{70, 80, 0}, true}}) {
        lone->GetTransform()->SetPosition(c.at);
        EXPECT_EQ(lone->IsHittingObstacle(), c.obstacle) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
}

}  // namespace
