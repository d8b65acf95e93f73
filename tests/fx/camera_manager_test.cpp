/*
 * Checks how CameraManager chooses a virtual camera, by name or through a state link, and how it
 * shakes the view. The tests read the choice from priorities: the chosen camera has 10 and the
 * others 0. Shaking is tested in both its forms, moving the main camera directly when it has no
 * CameraBrain and pulsing the noise gains when it has one. In both shake tests the main camera
 * exists before the manager does.
 */
#include <gtest/gtest.h>

#include "core/state_manager.h"
#include "engine/cameras/camera_brain.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/storage/resources.h"
#include "fx/camera_manager.h"
#include "support/test_world.h"

namespace {

using derby::test::WorldTest;
using Vosk::FX::CameraManager;

// Supplies the state manager and a root with three cameras, but leaves the manager to each test,
// which first arranges the scene it needs.
class CameraManagerTest : public WorldTest {
protected:
    void SetUp() override {
        World().GetResources().AddText("StateIds", R"(["menu","garage","game","success","failed"])");
        m_states = World().CreateGameObject("States")->AddComponent<Vosk::Core::StateManager>();
        m_root = World().CreateGameObject("VirtualCameras");
        for (const char* name : {"MenuCamera", "IntroCamera", "GameCamera"}) {
            engine::GameObject* go = m_root->AddChild(name);
            // Starting from 0 means that a priority of 10 seen later can only come from a switch.
            go->AddComponent<engine::VirtualCamera>()->Priority = 0;
        }
    }
    // Without the root the reference stays unset, which is the case the warning test needs.
    CameraManager* AddManager(bool withRoot) {
        engine::GameObject* go = World().CreateGameObject("Cameras");
        go->SetActive(false);  // configure before Awake, as scene data would be
        auto* manager = go->AddComponent<CameraManager>();
        if (withRoot) manager->m_virtualCameras.Reset(m_root);
        go->SetActive(true);
        return manager;
    }
    Vosk::Core::StateManager* m_states = nullptr;
    engine::GameObject* m_root = nullptr;
};

TEST_F(CameraManagerTest, StateLinksSwitchAndUnlinkedStatesKeepTheCamera) {
    CameraManager* manager = AddManager(true);
    // The link is added after the manager has been activated, so it must be looked up when the
    // state changes. "garage" gets no link, hence the unchanged camera below.
    manager->m_autolinkedCameras.push_back({"menu", manager->GetVirtualCamera("MenuCamera")});
    m_states->ChangeState("menu");
    EXPECT_EQ(manager->GetCurrentCamera(), manager->GetVirtualCamera("MenuCamera"));
    EXPECT_EQ(manager->GetVirtualCamera("MenuCamera")->Priority, 10);
    m_states->ChangeState("garage");
    EXPECT_EQ(manager->GetCurrentCamera(), manager->GetVirtualCamera("MenuCamera"));
}

TEST_F(CameraManagerTest, SwitchingActivatesTheCameraAndDropsTheOthers) {
    CameraManager* manager = AddManager(true);
    engine::VirtualCamera* game = manager->GetVirtualCamera("GameCamera");
    ASSERT_NE(game, nullptr);  // found although inactive below
    game->GetGameObject()->SetActive(false);
    // Going through IntroCamera first gives it priority 10, so the later check for 0 proves that
    // the second switch lowered it.
    manager->SwitchToVirtualCamera("IntroCamera");
    manager->SwitchToVirtualCamera("GameCamera");
    EXPECT_TRUE(game->GetGameObject()->ActiveSelf());
    EXPECT_EQ(game->Priority, 10);
    EXPECT_EQ(manager->GetVirtualCamera("IntroCamera")->Priority, 0);
    EXPECT_EQ(manager->GetVirtualCamera("MenuCamera")->Priority, 0);

    // An unknown name still lowers every priority, yet the current camera remains the last one
    // found.
    manager->SwitchToVirtualCamera("NoSuchCamera");
    EXPECT_EQ(game->Priority, 0);
    EXPECT_EQ(manager->GetCurrentCamera(), game);
    EXPECT_EQ(manager->GetVirtualCamera("NoSuchCamera"), nullptr);
}

TEST_F(CameraManagerTest, SwitchingWithoutARootWarns) {
    CameraManager* manager = AddManager(false);
    manager->SwitchToVirtualCamera("GameCamera");
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "No Virtual Cameras root defined"));
}

TEST_F(CameraManagerTest, ShakeWithoutARigJittersAtTheAmplitudeAndRestores) {
    engine::GameObject* camera = World().CreateGameObject("Main Camera");
    camera->GetTransform()->SetLocalPosition({1, 2, 3});
    CameraManager* manager = AddManager(true);
    ASSERT_FALSE(manager->IsRigDriven());
    manager->Shake(0.5f, 0.3f);
    int frames = 0;
    // The first sample is taken before any frame runs, so Shake itself must already have moved the
    // camera. Stopping at 0.45 keeps the samples inside the 0.5 s shake; the 0.2 s that follow
    // carry it past the end.
    while (engine::Time::GameTime() < 0.45f) {
        // Mid-frame the camera sits exactly 0.3 from its start.
        const engine::Vector3 offset = camera->GetTransform()->GetLocalPosition() - engine::Vector3(1, 2, 3);
        EXPECT_NEAR(engine::Math::Magnitude(offset), 0.3f, 1e-4f);
        StepFrame();
        ++frames;
    }
    StepSeconds(0.2f);
    // Guards against a loop that ended early and checked next to nothing.
    EXPECT_GT(frames, 20);
    const engine::Vector3 end = camera->GetTransform()->GetLocalPosition();
    EXPECT_NEAR(end.x, 1.0f, 1e-6f);
    EXPECT_NEAR(end.y, 2.0f, 1e-6f);
    EXPECT_NEAR(end.z, 3.0f, 1e-6f);
}

TEST_F(CameraManagerTest, ShakeWithARigPulsesTheNoiseFrequency) {
    World().CreateGameObject("Main Camera")->AddComponent<engine::CameraBrain>();
    for (int i = 0; i < m_root->GetTransform()->ChildCount(); ++i) {
        m_root->GetTransform()->GetChild(i)->GetGameObject()->AddComponent<engine::CameraNoise>();
    }
    CameraManager* manager = AddManager(true);
    ASSERT_TRUE(manager->IsRigDriven());
    // With a rig the second argument becomes the frequency gain, while the amplitude gain is
    // simply 1. After 0.6 s the 0.5 s pulse is over and both are 0.
    manager->Shake(0.5f, 0.3f);
    auto* noise = manager->GetVirtualCamera("GameCamera")->GetComponent<engine::CameraNoise>();
    EXPECT_FLOAT_EQ(noise->AmplitudeGain, 1.0f);
    EXPECT_FLOAT_EQ(noise->FrequencyGain, 0.3f);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(noise->AmplitudeGain, 0.0f);
    EXPECT_FLOAT_EQ(noise->FrequencyGain, 0.0f);
}

}  // namespace
