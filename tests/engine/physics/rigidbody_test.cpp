#include <cmath>

#include "engine/physics/physics_queries.h"
#include "physics_fixture.h"

namespace {

using derby::test::PhysicsTest;
using engine::ForceMode;
using engine::Vector3;

TEST_F(PhysicsTest, SphereFallsOntoBoxFloorAndRests) {
    MakeFloor();
    engine::Rigidbody* ball = MakeBall("Ball", {0, 5, 0});
    StepPhysics(1);
    EXPECT_LT(ball->GetTransform()->GetPosition().y, 5.0f) << "the pose reaches the transform after a step";
    StepPhysics(200);
    const Vector3 p = ball->GetTransform()->GetPosition();
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_LT(engine::Math::Magnitude(ball->GetVelocity()), 0.05f);
}

}  // namespace
