#pragma once
// Render-test fixture for whole matches: the full game scene drawing through the GL backend offscreen,
// with a one-level list in a chosen arena, entered through the garage and run to the end of the
// countdown. Frames are drawn only when a test asks (Draw), so that long drives stay cheap.
#include <memory>
#include <string>
#include <vector>

#include "core/state_manager.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "game/cars_manager.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"
#include "prefabs/game_scene.h"
#include "support/gl_render_fixture.h"
#include "vehicles/car.h"

namespace derby::test {

class GlMatchTest : public GlRenderTest {
protected:
    // A new world of width x height pixels, in a match in `arenaId` with `cars` cars (the player's
    // included), stepped until the player's car drives. Shadows are off unless asked for.
    GameScene OpenMatchIn(const std::string& arenaId, int cars, int width, int height, bool shadows = false) {
        m_world = std::make_unique<engine::World>();
        EXPECT_TRUE(m_context->Resize(width, height));
        auto& app = m_world->GetApplication();
        app.ScreenWidth = width;
        app.ScreenHeight = height;
        app.SafeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        std::string why;
        auto backend = engine::platform::GlRenderBackend::Create(&why);
        EXPECT_TRUE(backend) << why;
        if (backend) Render().SetBackend(std::move(backend));
        GameScene scene = BuildGameScene(*m_world);
        auto level = std::make_shared<LevelData>();
        level->Arena = arenaId;
        level->OpponentsCount = cars;
        level->OpponentsCars = {"car_rally"};
        scene.Levels->SetLevels({level});
        Render().SetDrawing(false);
        m_context->Bind();
        m_world->Step(1.0f / 60.0f);
        scene.States->ChangeState("garage");
        ProgressionManager* progression = ProgressionManager::Instance();
        progression->EquipCar(progression->GetEquipedCar());
        scene.States->ChangeState("game");
        for (int i = 0; i < 60 * 15; ++i) {
            m_world->Step(1.0f / 60.0f);
            Car* car = scene.Cars->GetPlayerCar();
            if (car && car->IsPlaying()) break;
        }
        if (engine::Light* sun = Render().MainLight()) sun->Shadows = shadows;
        return scene;
    }

    // Draws the current scene (3D only, no HUD) and returns its pixels.
    std::vector<uint8_t> Draw() {
        m_context->Bind();
        Render().Gather();
        Render().GetBackend().Submit(Render().FrameList());
        return m_context->ReadPixels();
    }

    // Pixels that change when `renderers` are hidden: how much of them the camera sees.
    int VisiblePixels(const std::vector<engine::MeshRenderer*>& renderers) {
        const std::vector<uint8_t> with = Draw();
        std::vector<engine::MeshRenderer*> shown;
        for (auto* r : renderers)
            if (r->IsEnabled()) shown.push_back(r);
        for (auto* r : shown)
            r->SetEnabled(false);
        const std::vector<uint8_t> without = Draw();
        for (auto* r : shown)
            r->SetEnabled(true);
        int changed = 0;
        for (size_t i = 0; i + 3 < with.size(); i += 4) {
            const int d = std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                          std::abs(with[i + 2] - without[i + 2]);
            if (d > 30) ++changed;
        }
        return changed;
    }
};

}  // namespace derby::test
