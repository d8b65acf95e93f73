// The game scene's backdrop as the game builds it: the menu camera circles the arena, and the arena's
// outer scenery is drawn as combined meshes (the scene turns the world's runtime batching on itself).
#include <gtest/gtest.h>

#include "core/state_manager.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/arena.h"
#include "game/level_manager.h"
#include "prefabs/game_scene.h"
#include "support/test_world.h"

namespace {

class GameSceneBackdropTest : public derby::test::WorldTest {
protected:
    void SetUp() override {
        m_scene = BuildGameScene(World());
        StepFrame();  // enters "menu", which places the saved level's arena
    }
    GameScene m_scene;
};

TEST_F(GameSceneBackdropTest, TheMenuCameraCirclesTheArena) {
    ASSERT_EQ(m_scene.States->CurrentState(), "menu");
    engine::GameObject* menu = World().Find("VirtualCameras/MenuCamera");
    ASSERT_NE(menu, nullptr);
    auto* orbit = menu->GetComponent<engine::OrbitalFollow>();
    ASSERT_NE(orbit, nullptr);
    StepFrames(2);
    const float heading = orbit->Heading;
    const engine::Vector3 from = menu->GetTransform()->GetPosition();
    StepSeconds(2.0f);
    EXPECT_NEAR(orbit->Heading - heading, 6.0f, 0.3f) << "3 degrees a second";
    const engine::Vector3 to = menu->GetTransform()->GetPosition();
    EXPECT_GT(engine::Math::Magnitude(to - from), 5.0f) << "the camera moved along its circle";
    EXPECT_NEAR(engine::Math::Magnitude(engine::Vector3(to.x, 0.0f, to.z)), orbit->Radius, 0.5f);
}

TEST_F(GameSceneBackdropTest, TheArenasOuterSceneryIsCombinedIntoAFewMeshes) {
    EXPECT_TRUE(World().GetSystem<engine::RenderSystem>().Settings.RuntimeStaticBatching);
    ::Arena* arena = LevelManager::Instance()->GetArena();
    ASSERT_NE(arena, nullptr);
    engine::Transform* outside = arena->GetTransform()->Find(Arena::c_outsideChildName);
    ASSERT_NE(outside, nullptr);
    int drawn = 0, stood = 0;
    for (auto* r : outside->GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
        (r->IsEnabled() ? drawn : stood) += 1;
    EXPECT_GT(stood, 10) << "the separate meshes stand down";
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, stood / 2) << "drawn as a few combined meshes";
}

}  // namespace
