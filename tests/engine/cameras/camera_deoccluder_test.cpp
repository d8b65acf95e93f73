// The chase camera's sight keeper against real Bullet colliders: over a low wall, in front of a wall it
// cannot clear, never under its floor height, and holding still once its subject has fallen.
#include <gtest/gtest.h>

#include "engine/cameras/camera_brain.h"
#include "engine/cameras/camera_deoccluder.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_queries.h"
#include "support/test_world.h"

namespace {

using derby::test::WorldTest;
using engine::Vector3;

class CameraDeoccluderTest : public WorldTest {
protected:
    void SetUp() override {
        // Virtual cameras are stepped by the brain on the real camera.
        World().CreateGameObject("Main Camera")->AddComponent<engine::CameraBrain>();
        m_subject = World().CreateGameObject("Subject");
        engine::GameObject* go = World().CreateGameObject("Chase");
        m_camera = go->AddComponent<engine::VirtualCamera>();
        m_camera->Binding = engine::CameraBinding::World;
        m_camera->FollowOffset = {0.0f, 3.0f, -10.0f};
        // Without damping on position and aim the camera reaches its place within the few frames
        // stepped, and the tests can compare it with narrow tolerances.
        m_camera->PositionDamping = 0.0f;
        m_camera->AimDamping = 0.0f;
        m_camera->SetFollow(m_subject->GetTransform());
        m_camera->SetLookAt(m_subject->GetTransform());
        // Shares the virtual camera's object, so CameraAt() reads the position after this
        // component has corrected it.
        m_sight = go->AddComponent<engine::CameraDeoccluder>();
        m_sight->ObstacleMask = engine::LayerMask::All;
        m_sight->MinimumHeight = 1.0f;
        m_sight->FallHeight = -9.0f;
    }
    void AddBox(const Vector3& center, const Vector3& size) {
        engine::GameObject* go = World().CreateGameObject("Box");
        go->GetTransform()->SetPosition(center);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
    }
    Vector3 CameraAt() { return m_camera->GetTransform()->GetPosition(); }
    // Nothing between the subject's aim point and the camera.
    bool Sees() {
        const Vector3 from =
            m_subject->GetTransform()->GetPosition() + Vector3(0.0f, m_sight->SubjectHeight, 0.0f);
        // Not normalized, because its length also limits the ray: a box behind the camera does not
        // count as blocking the view. The subject has no collider that the ray could hit at its
        // start.
        const Vector3 to = CameraAt() - from;
        engine::RaycastHit hit;
        return !engine::Physics::Raycast(from, engine::Math::Normalized(to), engine::Math::Magnitude(to),
                                         engine::LayerMask::All, hit, false);
    }

    engine::GameObject* m_subject = nullptr;
    engine::VirtualCamera* m_camera = nullptr;
    engine::CameraDeoccluder* m_sight = nullptr;
};

TEST_F(CameraDeoccluderTest, OpenViewKeepsTheFollowOffset) {
    StepFrames(2);
    EXPECT_FALSE(m_sight->Adjusted());
    EXPECT_NEAR(CameraAt().y, 3.0f, 1e-4f);
    EXPECT_NEAR(CameraAt().z, -10.0f, 1e-4f);
}

TEST_F(CameraDeoccluderTest, SwingsUpOverALowWallKeepingItsDistance) {
    // Centre 2.5 and height 5 span 0 to 5 m, and a thickness of 1 puts the faces at z -4.5 and
    // -5.5. The camera's own place at height 3 is below the top, so the wall cuts the view.
    AddBox({0.0f, 2.5f, -5.0f}, {30.0f, 5.0f, 1.0f});  // up to 5 m, halfway to the camera
    StepFrames(2);
    EXPECT_TRUE(m_sight->Adjusted());
    EXPECT_TRUE(Sees()) << CameraAt().y;
    EXPECT_GT(CameraAt().y, 5.0f);
    EXPECT_LT(CameraAt().z, -5.0f) << "still behind the wall, over it";
    // The distance is taken from the raised aim point, not from the subject's origin: the camera
    // swings around that point, so the length of the original offset, (0, 3 - SubjectHeight, -10),
    // must be kept.
    EXPECT_NEAR(engine::Math::Magnitude(CameraAt() - Vector3(0.0f, m_sight->SubjectHeight, 0.0f)),
                engine::Math::Magnitude(Vector3(0.0f, 3.0f - m_sight->SubjectHeight, -10.0f)), 0.05f);
}

TEST_F(CameraDeoccluderTest, ComesInFrontOfAWallItCannotClear) {
    // The top is at 50 m, far above what a camera about 10 m from its subject can reach by
    // swinging up, so moving in is the way left to regain sight.
    AddBox({0.0f, 25.0f, -5.0f}, {30.0f, 50.0f, 1.0f});
    StepFrames(2);
    EXPECT_TRUE(Sees());
    // The wall's near face: -5 plus half of its thickness.
    EXPECT_GT(CameraAt().z, -4.5f) << "between the wall and the subject";
    EXPECT_LT(CameraAt().z, 0.0f);
}

TEST_F(CameraDeoccluderTest, NeverGoesUnderItsFloorHeight) {
    // Asks for a height of -6 with no box in the scene, so the floor height has to hold even when
    // nothing blocks the view.
    m_camera->FollowOffset = {0.0f, -6.0f, -10.0f};
    StepFrames(2);
    EXPECT_NEAR(CameraAt().y, 1.0f, 1e-4f);
}

TEST_F(CameraDeoccluderTest, HoldsWhereItWasOnceTheSubjectHasFallen) {
    StepFrames(2);
    const Vector3 atEdge = CameraAt();
    // The subject drops 1 m a frame down to -39 and passes FallHeight, -9, on the way. Its shift
    // to z 3 comes with the first step, so the camera has frames to follow it before the hold
    // begins.
    for (float y = -1.0f; y > -40.0f; y -= 1.0f) {
        m_subject->GetTransform()->SetPosition({0.0f, y, 3.0f});
        StepFrame();
        EXPECT_GE(CameraAt().y, 1.0f) << y;
    }
    EXPECT_TRUE(m_sight->Holding());
    // The camera stays where it was before the fall, 3 m on from its start because the subject had
    // moved that far: about -10 + 3 = -7.
    EXPECT_NEAR(CameraAt().z, atEdge.z + 3.0f, 0.6f) << "followed until the fall";
    // The hold fixes the position while the aim goes on turning. At the end the subject is about
    // 40 m below and 10 m ahead, which puts the forward y near -0.97; -0.7 is roughly 45 degrees
    // down.
    EXPECT_LT(m_camera->GetTransform()->Forward().y, -0.7f) << "looks down after the car";
}

}  // namespace
