/*
 * Puts virtual cameras into a test world and checks the pose they end up with, either on the
 * brain's transform or in the camera's own state. The fixture makes cameras without damping and a
 * brain with a one-second blend, so a test sets priorities or targets, steps frames and compares
 * positions directly. The orbit test has no brain and updates its camera by hand.
 */
#include <gtest/gtest.h>

#include "engine/cameras/camera_brain.h"
#include "engine/cameras/camera_system.h"
#include "engine/cameras/virtual_camera.h"
#include "support/test_world.h"

namespace {

using derby::test::WorldTest;
using engine::Vector3;

class CameraRigTest : public WorldTest {
protected:
    engine::VirtualCamera* AddCamera(const char* name, int priority, const Vector3& at) {
        engine::GameObject* go = World().CreateGameObject(name);
        go->GetTransform()->SetPosition(at);
        auto* camera = go->AddComponent<engine::VirtualCamera>();
        camera->Priority = priority;
        // With both dampings at zero a test can compare the exact pose after one step instead of
        // waiting for it to settle.
        camera->PositionDamping = 0.0f;
        camera->AimDamping = 0.0f;
        return camera;
    }
    engine::CameraBrain* AddBrain() {
        auto* brain = World().CreateGameObject("Main Camera")->AddComponent<engine::CameraBrain>();
        // The blend test relies on this length: it samples at 0.5 s, inside the blend, and at 1.1
        // s, after it.
        brain->BlendTime = 1.0f;
        return brain;
    }
    static void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
};

TEST_F(CameraRigTest, BrainTakesTheHighestPriorityAndNewestOnTies) {
    auto* brain = AddBrain();
    auto* low = AddCamera("Low", 0, {0, 0, 0});
    auto* high = AddCamera("High", 10, {5, 0, 0});
    StepFrame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), high);
    ExpectNear(brain->GetTransform()->GetPosition(), {5, 0, 0});  // the first camera is taken at once

    auto* tie = AddCamera("Tie", 10, {9, 0, 0});
    StepFrame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), tie);

    tie->GetGameObject()->SetActive(false);
    // Low and High now both stand at priority 0, so the check below rules out the inactive camera
    // without saying which of the two takes over.
    high->Priority = 0;
    StepFrame();
    EXPECT_NE(brain->ActiveVirtualCamera(), tie);
    (void)low;
}

TEST_F(CameraRigTest, SwitchingBlendsOverTheBlendTime) {
    auto* brain = AddBrain();
    auto* a = AddCamera("A", 10, {0, 0, 0});
    auto* b = AddCamera("B", 0, {10, 0, 0});
    // Lets the brain settle on A first; without this frame B would be its first camera and there
    // would be no blend.
    StepFrame();
    a->Priority = 0;
    b->Priority = 10;
    StepSeconds(0.5f);
    const float halfway = brain->GetTransform()->GetPosition().x;
    EXPECT_GT(halfway, 2.0f);  // eased: about half way at half the blend time
    EXPECT_LT(halfway, 8.0f);
    EXPECT_TRUE(brain->IsBlending());
    StepSeconds(0.6f);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(brain->GetTransform()->GetPosition(), {10, 0, 0});
}

TEST_F(CameraRigTest, FollowOffsetTurnsWithTheTargetHeadingAndAims) {
    AddBrain();
    engine::GameObject* target = World().CreateGameObject("Target");
    target->GetTransform()->SetPosition({0, 0, 0});
    target->GetTransform()->SetRotation(engine::Math::Euler(0, 90, 0));  // facing +X
    auto* camera = AddCamera("Follow", 10, {0, 0, 0});
    // The offset turns with the target: at a yaw of 90 the -10 on Z becomes -10 on X, and the
    // height of 5 is kept.
    camera->FollowOffset = {0, 5, -10};
    camera->SetFollow(target->GetTransform());
    camera->SetLookAt(target->GetTransform());
    StepFrame();
    ExpectNear(camera->StatePosition(), {-10, 5, 0});  // behind a car facing +X
    // From {-10, 5, 0} to the origin the direction is about {0.89, -0.45, 0}, which the two bounds
    // below allow for.
    Vector3 forward = camera->StateRotation() * engine::Math::Forward;
    EXPECT_GT(forward.x, 0.8f);
    EXPECT_LT(forward.y, 0.0f);
}

TEST_F(CameraRigTest, OrbitalFollowPlacesTheCameraAtItsHeading) {
    engine::GameObject* target = World().CreateGameObject("Target");
    auto* camera = AddCamera("Orbit", 10, {0, 0, 0});
    auto* orbit = camera->GetGameObject()->AddComponent<engine::OrbitalFollow>();
    orbit->Radius = 10.0f;
    orbit->Height = 2.0f;
    camera->SetFollow(target->GetTransform());
    struct Case {
        float heading;
        Vector3 expected;
    };
    for (const Case& c : {Case{0, {0, 2, -10}}, Case{90, {-10, 2, 0}}, Case{180, {0, 2, 10}}}) {
        orbit->Heading = c.heading;
        // Makes each heading start afresh, not from the pose left by the case before.
        camera->PreviousStateIsValid(false);
        camera->UpdateState(0.02f);
        ExpectNear(camera->StatePosition(), c.expected);
    }
}

TEST_F(CameraRigTest, NoiseMovesTheViewOnlyWithGain) {
    auto* brain = AddBrain();
    auto* camera = AddCamera("Shaky", 10, {0, 0, 0});
    auto* noise = camera->GetGameObject()->AddComponent<engine::CameraNoise>();
    noise->FrequencyGain = 1.0f;
    StepFrames(10);
    ExpectNear(brain->GetTransform()->GetPosition(), {0, 0, 0}, 1e-6f);
    noise->AmplitudeGain = 1.0f;
    float moved = 0.0f;
    // Keeps the largest distance of 30 frames, since noise can pass close to zero in a single one.
    for (int i = 0; i < 30; ++i) {
        StepFrame();
        moved = std::max(moved, engine::Math::Magnitude(brain->GetTransform()->GetPosition()));
    }
    EXPECT_GT(moved, 0.01f);
}

}  // namespace
