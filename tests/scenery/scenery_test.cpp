/*
 * Checks the turning speed of the Skybox and OrbitCamera components by stepping the world through
 * one full circle. The skybox turns 360 degrees in 3.6 seconds, or 100 per second, and the orbit
 * camera advances its OrbitalFollow heading by 10 per second. A first frame of zero length lets
 * the components start before any time passes.
 */
#include <gtest/gtest.h>

#include "scenery/orbit_camera.h"
#include "scenery/skybox.h"
#include "support/test_world.h"

namespace {

using derby::test::WorldTest;

TEST_F(WorldTest, SkyboxStartsAtItsHeadingAndTurnsACircleIn3_6Seconds) {
    auto* sky = World().CreateGameObject("Sky")->AddComponent<Skybox>();
    StepFrame(0.0f);
    EXPECT_FLOAT_EQ(sky->m_rotation.y, 180.0f);
    const float start = sky->m_rotation.y;
    StepSeconds(3.6f, 0.02f);
    // The angle keeps growing from 180 to about 540, so the difference can be read directly.
    EXPECT_NEAR(sky->m_rotation.y - start, 360.0f, 0.5f);  // not wrapped
    const engine::Vector3 forward = sky->GetTransform()->Forward();
    EXPECT_NEAR(forward.z, -1.0f, 1e-2f);  // heading 180 again after a full circle
}

TEST_F(WorldTest, OrbitCameraCirclesIn36SecondsAndIdlesWithoutAVirtualCamera) {
    engine::GameObject* rig = World().CreateGameObject("Orbit");
    rig->AddComponent<engine::VirtualCamera>();
    auto* orbital = rig->AddComponent<engine::OrbitalFollow>();
    rig->AddComponent<OrbitCamera>();
    engine::GameObject* lone = World().CreateGameObject("Lone");
    auto* loneOrbital = lone->AddComponent<engine::OrbitalFollow>();
    lone->AddComponent<OrbitCamera>();
    StepFrame(0.0f);
    StepSeconds(36.0f, 0.02f);
    EXPECT_NEAR(orbital->Heading, 360.0f, 0.5f);
    EXPECT_FLOAT_EQ(loneOrbital->Heading, 0.0f);
    // The rig without a virtual camera must idle silently: an entry of any level fails the test.
    EXPECT_EQ(m_log.Entries().size(), 0u);
}

}  // namespace
