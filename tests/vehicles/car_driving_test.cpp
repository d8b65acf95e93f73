// Driving model on real Bullet: a car on the test arena commanded through SetSpeed/SetSteer.
#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "vehicles/car_fixture.h"

namespace {

using derby::test::CarTest;
using engine::Vector3;
namespace Math = engine::Math;

// Heading in degrees from a direction (clockwise seen from above, 0 along +z).
float HeadingOf(const Vector3& d) {
    return std::atan2(d.x, d.z) * Math::Rad2Deg;
}

class CarDrivingTest : public CarTest {
protected:
    // A started car on the floor at `position`, facing the arena centre.
    Car* StartedCar(const std::string& id = "car_rally", Vector3 position = {0, 0, 60}) {
        Car* car = SpawnCar(id, position);
        StepFrames(2);
        car->StartGame();
        return car;
    }
    // Drives until the car is at speed (1.5 s of full throttle).
    void AtSpeed(Car* car) {
        PilotOf(car)->Speed = 1.0f;
        StepSeconds(1.5f);
    }
};

TEST_F(CarDrivingTest, FullThrottleDrivesForwardToAboutTheSpeedCap) {
    for (const std::string& id : CarTemplateIds()) {
        SCOPED_TRACE(id);
        Car* car = StartedCar(id, {0, 0, 80});
        const Vector3 start = car->GetPosition(), heading = car->GetDirection();
        PilotOf(car)->Speed = 1.0f;
        StepSeconds(2.0f);
        const Vector3 moved = car->GetPosition() - start;
        EXPECT_GT(Math::Dot(moved, heading), 35.0f) << "covers ground along its heading";
        EXPECT_LT(std::fabs(Math::Dot(moved, Math::Right)), 1.0f) << "no sideways wander without steering";
        const float speed = Math::Magnitude(car->GetVelocity());
        EXPECT_GT(speed, 0.85f * car->GetMaxVelocity());
        EXPECT_LT(speed, 1.1f * car->GetMaxVelocity()) << "the soft cap holds";
        EXPECT_TRUE(car->ControlledBySphere());
        EXPECT_TRUE(car->OnGround());
        EXPECT_NEAR(car->GetPosition().y, 0.0f, 0.05f) << "the model hugs the floor";
        engine::DestroyImmediate(car->GetGameObject());
    }
}

TEST_F(CarDrivingTest, SteeringTurnsAtTheCommandedRateAndSideMatchesSign) {
    struct Case {
        float Steer;
        float Sign;  // +1: clockwise seen from above (to the right)
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}, Case{0.5f, 1.0f}}) {
        SCOPED_TRACE(c.Steer);
        Car* car = StartedCar();
        AtSpeed(car);
        const float before = HeadingOf(car->GetDirection());
        PilotOf(car)->Steer = c.Steer;
        StepSeconds(0.5f);
        const float turned = Math::DeltaAngle(before, HeadingOf(car->GetDirection()));
        const float expected = car->GetSteering() * car->GetAcceleration() * c.Steer * 0.5f;
        EXPECT_NEAR(turned, expected, std::fabs(expected) * 0.1f + 1.0f);
        EXPECT_GT(turned * c.Sign, 0.0f);
        engine::DestroyImmediate(car->GetGameObject());
    }
}

TEST_F(CarDrivingTest, FullReverseBacksUpAndSteersOneAndAHalfTimesStrongerTheOtherWay) {
    Car* car = StartedCar();
    const Vector3 start = car->GetPosition(), heading = car->GetDirection();
    PilotOf(car)->Speed = -1.0f;
    StepSeconds(1.0f);
    EXPECT_FALSE(car->GoesForward());
    EXPECT_LT(Math::Dot(car->GetPosition() - start, heading), -3.0f) << "moves backward";

    // Turn rate while reversing: steering x (-acceleration) x steer x 1.5.
    const float before = HeadingOf(car->GetDirection());
    PilotOf(car)->Steer = 0.5f;
    StepSeconds(0.4f);
    const float turned = Math::DeltaAngle(before, HeadingOf(car->GetDirection()));
    const float expected = car->GetSteering() * -car->GetAcceleration() * 0.5f * 1.5f * 0.4f;
    EXPECT_NEAR(turned, expected, std::fabs(expected) * 0.1f + 1.0f);
}

TEST_F(CarDrivingTest, HardTurnAtSpeedDriftsAndStraighteningRecovers) {
    Car* car = StartedCar();
    AtSpeed(car);
    EXPECT_GT(car->GetDriftDot(), 0.99f) << "straight line: sliding along the heading";
    PilotOf(car)->Steer = 1.0f;
    float minDot = 1.0f;
    for (int i = 0; i < 45; ++i) {
        StepFrame();
        minDot = std::min(minDot, car->GetDriftDot());
    }
    EXPECT_LT(minDot, 0.8f) << "the velocity lags the heading in a hard turn";
    EXPECT_GT(minDot, -0.5f) << "but the car does not spin round";
    PilotOf(car)->Steer = 0.0f;
    StepSeconds(1.5f);
    EXPECT_GT(car->GetDriftDot(), 0.95f) << "grip pulls the velocity back onto the heading";
}

// Commands and their rescaling within a frame, without the physics step in between (a zero frame time
// runs the frame hooks but no fixed step).
TEST_F(CarDrivingTest, CommandsAreRescaledEveryFrame) {
    Car* car = StartedCar();
    PilotOf(car)->Drive = false;  // the test writes the commands
    car->SetSpeed(1.0f);
    car->SetSteer(0.0f);
    StepFrame(0.0f);
    EXPECT_FLOAT_EQ(car->GetCurrentSpeed(), car->GetAcceleration()) << "undamaged: drives with the command";
    EXPECT_FLOAT_EQ(car->GetSpeed(), 1.0f);

    // Nobody renews the command: a reverse command fades to a third per frame.
    car->SetSpeed(-1.0f);
    StepFrame(0.0f);
    EXPECT_FLOAT_EQ(car->GetCurrentSpeed(), -car->GetAcceleration());
    EXPECT_FLOAT_EQ(car->GetSpeed(), -1.0f / 3.0f);
    StepFrame(0.0f);
    EXPECT_FLOAT_EQ(car->GetSpeed(), -1.0f / 9.0f);

    car->SetSpeed(0.0f);
    car->SetSteer(1.0f);
    StepFrame(0.0f);
    EXPECT_FLOAT_EQ(car->GetCurrentTurn(), 0.0f) << "a stopped car does not turn";

    car->SetSpeed(-0.5f);
    car->SetSteer(1.0f);
    StepFrame(0.0f);
    EXPECT_FLOAT_EQ(car->GetCurrentTurn(), car->GetSteering() * -0.5f * car->GetAcceleration() * 1.5f);
}

TEST_F(CarDrivingTest, SpeedAboveTheCapLosesAQuarterOfTheExcessPerFrame) {
    Car* car = StartedCar();
    const float cap = car->GetMaxVelocity();
    car->GetRollingSphere()->SetVelocity(car->GetDirection() * (2.0f * cap));
    StepFrame(0.0f);
    EXPECT_NEAR(Math::Magnitude(car->GetVelocity()), 1.75f * cap, 1e-3f * cap);
    StepFrame(0.0f);
    EXPECT_NEAR(Math::Magnitude(car->GetVelocity()), (1.0f + 0.75f * 0.75f) * cap, 1e-3f * cap);
}

TEST_F(CarDrivingTest, CommandOfExactlyOneTenthCoasts) {
    Car* car = StartedCar();
    AtSpeed(car);
    PilotOf(car)->Drive = false;
    car->InitStats(car->GetMaxVelocity(), 0.1f, car->GetSteering(), 1.0f);
    car->SetSpeed(1.0f);
    const float before = Math::Magnitude(car->GetVelocity());
    StepSeconds(0.2f);  // ten physics steps of coasting at x0.95 each
    EXPECT_LT(Math::Magnitude(car->GetVelocity()), before * 0.7f);
}

TEST_F(CarDrivingTest, FrontWheelsAndBodyFollowTheTurn) {
    Car* car = StartedCar();
    engine::Transform* wheel = car->GetCarModel()->Find("Model/Wheels/WheelFrontL");
    ASSERT_NE(wheel, nullptr);
    struct Case {
        float Speed;
        float ExpectedAngle;
    };
    // A turn of 200 degrees/s gives 200/5 = 40, clamped to 25; negated in reverse.
    for (const Case& c : {Case{1.0f, 25.0f}, Case{-1.0f, -25.0f}}) {
        PilotOf(car)->Drive = false;
        car->SetSpeed(c.Speed);
        car->SetSteer(200.0f /
                      (car->GetSteering() * c.Speed * car->GetAcceleration() * (c.Speed < 0 ? 1.5f : 1.0f)));
        StepFrame(0.0f);
        EXPECT_FLOAT_EQ(car->GetCurrentTurn(), 200.0f);
        Vector3 euler = wheel->GetLocalEulerAngles();
        EXPECT_NEAR(Math::DeltaAngle(0.0f, euler.z), c.ExpectedAngle, 1e-3f);
        EXPECT_NEAR(Math::DeltaAngle(0.0f, euler.x), 0.0f, 1e-3f);
    }
}

TEST_F(CarDrivingTest, DriftDotIsZeroAtRest) {
    Car* car = StartedCar();
    car->GetRollingSphere()->SetVelocity(Math::Zero3);
    EXPECT_EQ(car->GetDriftDot(), 0.0f);
}

TEST_F(CarDrivingTest, RampJumpHandsTheCarToTheBoxBodyAndBackOnLanding) {
    // From near the rim toward the centre, over the ramp that rises toward the centre.
    Car* car = StartedCar("car_rally", {0, 0, -95});
    PilotOf(car)->Speed = 1.0f;
    bool flew = false, landedAfterFlying = false;
    float maxHeight = 0.0f;
    for (int i = 0; i < 300; ++i) {
        StepFrame();
        const Vector3 p = car->GetPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        maxHeight = std::max(maxHeight, p.y);
        if (!car->ControlledBySphere()) flew = true;
        if (flew && car->ControlledBySphere() && car->OnGround()) landedAfterFlying = true;
        EXPECT_EQ(car->GetRollingSphere()->IsKinematic(), !car->ControlledBySphere())
            << "exactly one body is simulated";
        EXPECT_EQ(car->GetCarCollider()->IsKinematic(), car->ControlledBySphere());
    }
    EXPECT_TRUE(flew) << "the ramp throws the car into the air";
    EXPECT_GT(maxHeight, 6.0f);
    EXPECT_TRUE(landedAfterFlying) << "the sphere takes over again on landing";
    EXPECT_GT(car->GetPosition().z, 0.0f) << "and the car drives on";
    EXPECT_NEAR(car->GetPosition().y, 0.0f, 0.1f);
    EXPECT_GT(car->GetDriftDot(), 0.9f);
}

TEST_F(CarDrivingTest, DrivingOffTheRimFallsUnderColliderControl) {
    Car* car = SpawnCar("car_rally", {60, 0, 0});
    car->GetCarModel()->SetLocalRotation(Math::Euler(0.0f, 90.0f, 0.0f));  // toward +x, the open gap
    StepFrames(2);
    car->StartGame();
    PilotOf(car)->Speed = 1.0f;
    StepSeconds(3.5f);
    EXPECT_FALSE(car->OnGround());
    EXPECT_FALSE(car->ControlledBySphere());
    EXPECT_LT(car->GetPosition().y, -10.0f);
    EXPECT_GT(car->GetPosition().x, 100.0f);
    EXPECT_LT(std::fabs(car->GetCarCollider()->GetTransform()->GetPosition().y - car->GetPosition().y), 0.01f)
        << "the model follows the box body";
}

// Lifts the car `height` above where it is; the model follows the sphere at the next frame, and the
// ground probe (6 units long) misses at the frame after.
void Lift(Car* car, float height) {
    engine::Rigidbody* sphere = car->GetRollingSphere();
    sphere->SetPosition(sphere->GetPosition() + Vector3(0, height, 0));
}

TEST_F(CarDrivingTest, WithoutGroundTheCarTakesOffAtOnceAndItsTurnCommandDecays) {
    Car* car = StartedCar();
    PilotOf(car)->Drive = false;
    car->SetSpeed(1.0f);
    car->SetSteer(1.0f);
    const float commanded = car->GetSteering() * car->GetAcceleration();
    Lift(car, 20.0f);
    StepFrame(0.0f);
    EXPECT_TRUE(car->ControlledBySphere());
    StepFrame(0.0f);
    EXPECT_FALSE(car->OnGround());
    EXPECT_FALSE(car->ControlledBySphere()) << "takes off at the first frame without ground";
    EXPECT_FLOAT_EQ(car->GetCurrentTurn(), commanded);
    StepFrame(0.0f);
    EXPECT_NEAR(car->GetCurrentTurn(), commanded * 0.2f, 1e-3f) << "x0.2 per frame in the air";
    StepFrame(0.0f);
    EXPECT_NEAR(car->GetCurrentTurn(), commanded * 0.04f, 1e-3f);
}

TEST_F(CarDrivingTest, LandingWaitsForTheTakeOffLock) {
    Car* car = StartedCar();
    PilotOf(car)->Drive = false;
    const Vector3 ground = car->GetCarCollider()->GetPosition();
    Lift(car, 20.0f);
    StepFrames(2, 0.0f);
    ASSERT_FALSE(car->ControlledBySphere());
    // Put the box back on the floor at once: the probe hits, but the hand-over is locked for 0.05 s.
    car->GetCarCollider()->SetPosition(ground);
    StepFrames(2, 0.0f);  // no game time passes: the lock holds
    EXPECT_TRUE(car->OnGround());
    EXPECT_FALSE(car->ControlledBySphere()) << "locked right after the take-off";
    StepSeconds(0.1f);
    EXPECT_TRUE(car->ControlledBySphere()) << "lands once the lock is over";
    // A take-off right after a landing is not delayed.
    Lift(car, 20.0f);
    StepFrames(2, 0.0f);
    EXPECT_FALSE(car->ControlledBySphere());
}

}  // namespace
