// The computer pilot's rules, in their order, on a real match of the game scene.
#include <gtest/gtest.h>

#include <string>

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
    // Puts the computer car at `at` (on the floor), heading along `heading` at `speed` units/s.
    void PlaceAi(const Vector3& at, const Vector3& heading, float speed) {
        m_ai->GetRollingSphere()->SetPosition(at + Vector3(0, 0.7f, 0));
        m_ai->GetRollingSphere()->SetVelocity(engine::Math::Normalized(heading) * speed);
        m_ai->GetCarModel()->SetRotation(engine::Math::LookRotation(heading));
        StepFrame();
    }
    // Puts the target car at (right, ahead) units in the computer car's frame, moving at `velocity`,
    // then runs one rule pass.
    void PlaceTargetAndDecide(float right, float ahead, Vector3 velocity = Vector3(0.0f)) {
        Vector3 heading = m_ai->GetDirection();
        heading.y = 0.0f;
        heading = engine::Math::Normalized(heading);
        const Vector3 side = engine::Math::Cross(engine::Math::Up, heading);  // the car's right
        const Vector3 at = m_ai->GetPosition() + heading * ahead + side * right;
        m_target->GetRollingSphere()->SetPosition(at + Vector3(0, 0.7f, 0));
        m_target->GetRollingSphere()->SetVelocity(velocity);
        StepFrame();
        m_target->GetRollingSphere()->SetVelocity(velocity);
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

TEST_F(IAPilotTest, TheClosestCarIsHuntedWhereverItIsAndWhereItIsGoing) {
    struct Case {
        const char* name;
        float right, ahead;
        float sideways;  // the target's speed to the computer car's right
        float steer;
    };
    for (const Case& c : {Case{"30 ahead: straight at it", 0, 30, 0, 0}, Case{"30 to the right", 30, 0, 0, 1},
                          Case{"30 to the left", -30, 0, 0, -1}, Case{"far off to the right", 45, 30, 0, 1},
                          Case{"30 ahead, driving right: aims ahead of it", 0, 30, 20, 1},
                          Case{"30 ahead, driving left", 0, 30, -20, -1}}) {
        const Vector3 side =
            engine::Math::Cross(engine::Math::Up, engine::Math::Normalized(m_ai->GetDirection()));
        PlaceTargetAndDecide(c.right, c.ahead, side * c.sideways);
        EXPECT_EQ(SteerSign(), c.steer) << c.name;
    }
}

TEST_F(IAPilotTest, ATargetBesideIsPassedFirstThenCome) {
    // Close beside it a car would only circle its target: it drives on straight, then turns back.
    PlaceTargetAndDecide(8, 0);
    EXPECT_EQ(SteerSign(), 0.0f) << "straight on past it";
    StepSeconds(IAPilot::c_extendTime + 0.1f);
    PlaceTargetAndDecide(8, 0);
    EXPECT_EQ(SteerSign(), 1.0f) << "then back at it";
}

TEST_F(IAPilotTest, NearTheRimItTurnsBackInsteadOfFollowingATargetOut) {
    // The bowl's rim is at 70: heading out at 45 degrees, 1 s from passing 62.
    const Vector3 heading = engine::Math::Normalized(Vector3(1, 0, 1));
    PlaceAi({0, 0, 50}, heading, 20.0f);
    PlaceTargetAndDecide(0, 12);
    EXPECT_EQ(SteerSign(), 1.0f) << "turns right, the short way to the centre";
    // A target nearer the centre is still hunted.
    PlaceAi({0, 0, 50}, heading, 20.0f);
    PlaceTargetAndDecide(-25, -5);
    EXPECT_EQ(SteerSign(), -1.0f);
}

TEST_F(IAPilotTest, ACarWithoutHeadwayUnderFullThrottleBacksOut) {
    const Vector3 at = m_ai->GetPosition();
    const Vector3 heading = m_ai->GetDirection();
    float time = 0.0f;
    while (!m_pilot->BackingOut() && time < 3.0f) {
        PlaceAi(at, heading, 0.0f);  // held in place: wedged
        time += 1.0f / 60.0f;
    }
    ASSERT_TRUE(m_pilot->BackingOut()) << "still driving into the wedge after " << time << " s";
    // Headway is judged over windows of c_stuckTime: the first whole window held in place decides.
    EXPECT_GE(time, IAPilot::c_stuckTime - 0.05f);
    EXPECT_LE(time, 2.0f * IAPilot::c_stuckTime + 0.05f);
    EXPECT_LT(m_ai->GetSpeed(), 0.0f) << "reversing";
    EXPECT_NE(m_ai->GetTurningSpeed(), 0.0f) << "and turning";
    StepSeconds(IAPilot::c_backOutTime + 0.1f);
    EXPECT_FALSE(m_pilot->BackingOut());
    EXPECT_GT(m_ai->GetSpeed(), 0.0f) << "driving on again";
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

// A car's sensor judges the rim from its car's sensors root and its place below it where that is clearly
// inside the arena (radius 100 here): moved there itself, carried there by the root, or stretched there
// by the root's scale, a sensor just past the rim reports it as the plain test of its position does.
TEST_F(IAPilotTest, ACarsSensorReportsTheRimHoweverItGotThere) {
    CarSensor* sensor = Sensor("SensorClose/SensorLeft");
    sensor->Reset();
    engine::Transform* own = sensor->GetTransform();
    engine::Transform* root = m_ai->GetSensorsRoot();
    struct Case {
        const char* how;
        Vector3
            to;  // where the sensor's origin is put (for "stretched": the root, turned square to the world)
        float rootScale;
        bool obstacle;
    };
    const Case cases[] = {
        {"moved itself", {60, 0.5f, 0}, 1.0f, false},      {"moved itself", {99.9f, 0.5f, 0}, 1.0f, false},
        {"moved itself", {0, 0.5f, -100.05f}, 1.0f, true}, {"carried", {99.9f, 0.5f, 0}, 1.0f, false},
        {"carried", {70.8f, 0.5f, 70.8f}, 1.0f, true},     {"stretched", {-95.0f, 0.5f, 0}, 1.0f, false},
        {"stretched", {-95.0f, 0.5f, 0}, 3.0f, true},
    };
    const Vector3 below = own->GetLocalPosition();
    for (const Case& c : cases) {
        own->SetLocalPosition(below);
        root->SetLocalScale(Vector3(1.0f));
        if (c.how == std::string("moved itself")) {
            own->SetPosition(c.to);
        } else if (c.how == std::string("carried")) {
            root->SetPosition(root->GetPosition() + (c.to - own->GetPosition()));
        } else {  // the left sensor sits about 2.5 to the root's left, outward here
            root->SetRotation(engine::Quaternion(1, 0, 0, 0));
            root->SetPosition(c.to);
            root->SetLocalScale(Vector3(c.rootScale));
        }
        const bool plain = engine::Math::SqrMagnitude(own->GetPosition()) > 100.0f * 100.0f;
        EXPECT_EQ(plain, c.obstacle) << c.how << " to " << c.to.x << "," << c.to.z;
        EXPECT_EQ(sensor->IsHittingObstacle(), c.obstacle) << c.how << " to " << c.to.x << "," << c.to.z;
    }
}

}  // namespace
