// Each arena drawn through the GL backend from where the player's chase camera sits at the start, on a
// phone-sized landscape frame. Checks that the floor reads in the arena's own colour and that its tiles
// show (speed needs texture). Set DERBY_SCREENSHOT_DIR to keep the frames as PNG files.
#include <cstdlib>
#include <functional>
#include <set>

#include "game/arena.h"
#include "prefabs/arenas/arena_templates.h"
#include "support/gl_render_fixture.h"

namespace {

using engine::Vector3;

struct Look {
    const char* Id;
    float SpawnRadius;
    const char* Character;
    std::function<bool(float r, float g, float b)> FloorIs;
};

const Look c_looks[] = {
    {"arena_bowl", 56.0f, "dusty orange",
     [](float r, float g, float b) { return r > g + 0.08f && g > b + 0.05f; }},
    {"arena_crater", 72.0f, "dark", [](float r, float g, float b) { return r + g + b < 1.2f; }},
    {"arena_plateau", 80.0f, "green",
     [](float r, float g, float b) { return g > r + 0.08f && g > b + 0.08f; }},
    {"arena_pit", 88.0f, "grey",
     [](float r, float g, float b) {
         return std::abs(r - g) < 0.06f && std::abs(g - b) < 0.08f && r > 0.25f;
     }},
};

class ArenaRenderTest : public derby::test::GlRenderTest {
protected:
    static constexpr int c_w = 640, c_h = 360;

    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(m_context->Resize(c_w, c_h));
        m_world->GetApplication().ScreenWidth = c_w;
        m_world->GetApplication().ScreenHeight = c_h;
        Render().Settings = engine::RenderSettings{};    // the game's look: fog and sky on
        Render().Settings.RuntimeStaticBatching = true;  // the arenas' outer scenery drawn merged
    }
};

TEST_F(ArenaRenderTest, FromTheStartTheFloorShowsTheArenasColourAndItsTiles) {
    RegisterArenaTemplates(*m_world);
    AddLight(engine::Math::Normalized(Vector3(0.4f, -1.0f, 0.6f)), true);
    for (const Look& look : c_looks) {
        engine::GameObject* arena = m_world->Instantiate(*m_world->GetTemplate(look.Id));
        // Behind and above the player's car at (0, 0, -R), looking at the centre.
        engine::Camera* camera = AddCamera(Vector3(0.0f, 7.0f, -look.SpawnRadius - 9.0f),
                                           Vector3(0.0f, 0.0f, -look.SpawnRadius + 25.0f));
        camera->ClearFlags = engine::CameraClear::Sky;
        RenderFrame();
        RenderFrame();

        if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/" + look.Id + ".png"));
        }

        // The floor a few metres ahead of the car.
        const Vector3 ahead = camera->WorldToScreenPoint(Vector3(1.5f, 0.0f, -look.SpawnRadius + 6.0f));
        const auto p = Pixel(static_cast<int>(ahead.x), static_cast<int>(ahead.y));
        EXPECT_TRUE(look.FloorIs(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f))
            << look.Id << " should look " << look.Character << ": (" << p[0] << ", " << p[1] << ", " << p[2]
            << ")";

        // Along the way to the centre the checker alternates: several changes of shade.
        int changes = 0;
        std::array<int, 4> last = p;
        for (float d = 6.0f; d < 40.0f; d += 0.5f) {
            const Vector3 s = camera->WorldToScreenPoint(Vector3(1.5f, 0.0f, -look.SpawnRadius + d));
            const auto q = Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
            if (std::abs(q[0] - last[0]) + std::abs(q[1] - last[1]) + std::abs(q[2] - last[2]) > 12)
                ++changes;
            last = q;
        }
        EXPECT_GE(changes, 3) << look.Id << ": the floor shows its tiles";

        // A view over the whole ring for the screenshots.
        if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
            camera->GetTransform()->SetPosition(
                Vector3(0.0f, look.SpawnRadius * 1.3f, -look.SpawnRadius * 2.0f));
            camera->GetTransform()->LookAt(Vector3(0.0f, 0.0f, -look.SpawnRadius * 0.15f));
            RenderFrame();
            EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/" + look.Id + "_overview.png"));
        }

        m_world->DestroyImmediate(camera->GetGameObject());
        m_world->DestroyImmediate(arena);
    }
}

TEST_F(ArenaRenderTest, WallsStandOutFromTheFloorInFrontOfThem) {
    struct WallView {
        const char* Id;
        float Radius, Heading, Height;
    };
    const WallView views[] = {
        {"arena_bowl", 70.0f, 90.0f, 1.6f},
        {"arena_plateau", 100.0f, 45.0f, 1.4f},
        {"arena_pit", 110.0f, 270.0f, 3.2f},
    };
    RegisterArenaTemplates(*m_world);
    AddLight(engine::Math::Normalized(Vector3(0.4f, -1.0f, 0.6f)), true);
    for (const WallView& v : views) {
        engine::GameObject* arena = m_world->Instantiate(*m_world->GetTemplate(v.Id));
        const float a = v.Heading * engine::Math::Deg2Rad;
        const Vector3 out(std::cos(a), 0.0f, std::sin(a));
        const Vector3 wall = out * (v.Radius + 0.05f) + Vector3(0.0f, v.Height * 0.5f, 0.0f);
        // Slightly to the side of the segment's middle so the sample sits on one segment's face.
        const Vector3 side(-out.z, 0.0f, out.x);
        engine::Camera* camera =
            AddCamera(out * (v.Radius - 14.0f) + Vector3(0.0f, 4.0f, 0.0f) + side * 0.5f, wall);
        RenderFrame();
        RenderFrame();
        const Vector3 ws = camera->WorldToScreenPoint(wall + side * 0.5f);
        const Vector3 fs = camera->WorldToScreenPoint(out * (v.Radius - 5.0f) + side * 0.5f);
        const auto w = Pixel(static_cast<int>(ws.x), static_cast<int>(ws.y));
        const auto f = Pixel(static_cast<int>(fs.x), static_cast<int>(fs.y));
        const int difference = std::abs(w[0] - f[0]) + std::abs(w[1] - f[1]) + std::abs(w[2] - f[2]);
        EXPECT_GT(difference, 60) << v.Id << ": wall (" << w[0] << ", " << w[1] << ", " << w[2] << ") floor ("
                                  << f[0] << ", " << f[1] << ", " << f[2] << ")";
        m_world->DestroyImmediate(camera->GetGameObject());
        m_world->DestroyImmediate(arena);
    }
}

}  // namespace
