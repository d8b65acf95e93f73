/*
 * Checks that a spring joint acts only outside its distance range, pulling beyond the maximum and
 * pushing below the minimum. The joint sits on one body and its other end is either a connected
 * body or a fixed world point. Tests set the distances, step the simulation and read the resulting
 * velocities or the settled length.
 */
#include "engine/physics/spring_joint.h"

#include "physics_fixture.h"

namespace {

using derby::test::PhysicsTest;
using engine::Vector3;

TEST_F(PhysicsTest, SpringJointHoldsABallAtItsMaximumDistance) {
    engine::Rigidbody* anchor = MakeBoxBody("Anchor", {0, 20, 0}, {0.2f, 0.2f, 0.2f});
    anchor->SetIsKinematic(true);
    engine::Rigidbody* ball = MakeBall("Ball", {0, 19, 0}, 0.25f, 1.0f);
    ball->SetDrag(0.5f);
    auto* joint = ball->GetGameObject()->AddComponent<engine::SpringJoint>();
    joint->SetConnectedBody(anchor);
    joint->Spring = 2000.0f;
    joint->Damper = 20.0f;
    joint->MaxDistance = 3.0f;
    // The ball starts 1 unit below the anchor and falls freely through the slack; 400 steps, or 8
    // s, let damper and drag bring it to rest.
    StepPhysics(400);
    // Hanging still: the spring stretches by m g / k beyond the slack length.
    EXPECT_NEAR(joint->CurrentDistance(), 3.0f + 9.81f / 2000.0f, 0.01f);
    EXPECT_NEAR(ball->GetTransform()->GetPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(anchor->GetTransform()->GetPosition().y, 20.0f, 1e-6f) << "the kinematic end does not move";
}

TEST_F(PhysicsTest, SpringJointIsSlackBetweenItsDistancesAndPushesBelowTheMinimum) {
    engine::Rigidbody* ball = MakeBall("Ball", {0, 10, 0});
    ball->SetUseGravity(false);
    auto* joint = ball->GetGameObject()->AddComponent<engine::SpringJoint>();
    joint->ConnectedAnchor = {0, 10, 2};  // a fixed world point: no connected body
    joint->MinDistance = 1.0f;
    joint->MaxDistance = 3.0f;
    joint->Spring = 100.0f;
    StepPhysics(10);
    EXPECT_EQ(ball->GetVelocity(), Vector3(0.0f)) << "distance 2 lies within the slack range";

    ball->SetPosition({0, 10, 1.5f});  // 0.5 from the point: pushed away, toward -Z
    StepPhysics(1);
    EXPECT_LT(ball->GetVelocity().z, 0.0f);

    // Clears the speed left by the push, so the sign checked next comes from the pull alone.
    ball->SetVelocity({0, 0, 0});
    ball->SetPosition({0, 10, -2});  // 4 away: pulled back toward +Z
    StepPhysics(1);
    EXPECT_GT(ball->GetVelocity().z, 0.0f);
}

TEST_F(PhysicsTest, SpringJointPullsBothBodies) {
    engine::Rigidbody* a = MakeBall("A", {0, 10, 0});
    engine::Rigidbody* b = MakeBall("B", {4, 10, 0});
    a->SetUseGravity(false);
    b->SetUseGravity(false);
    auto* joint = a->GetGameObject()->AddComponent<engine::SpringJoint>();
    joint->SetConnectedBody(b);
    joint->MaxDistance = 1.0f;
    // The bodies are 4 apart with a maximum of 1, so the spring is stretched by 3.
    StepPhysics(1);
    EXPECT_GT(a->GetVelocity().x, 0.0f);
    EXPECT_LT(b->GetVelocity().x, 0.0f);
    EXPECT_NEAR(a->GetVelocity().x, -b->GetVelocity().x, 1e-5f) << "equal and opposite on equal masses";
}

}  // namespace
