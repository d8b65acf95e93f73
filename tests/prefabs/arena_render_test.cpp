// Each arena drawn through the GL backend from where the player's chase camera sits at the start, on a
// phone-sized landscape frame. Checks that the floor reads in the arena's own colour and that its tiles
// show (speed needs texture). Set DERBY_SCREENSHOT_DIR to keep the frames as PNG files.
#include <cstdlib>
#include <functional>
#include <set>

#include "game/arena.h"
#include "prefabs/arenas/arena_templates.h"
#include "prefabs/particles/combat_pool_items.h"
#include "support/gl_render_fixture.h"

namespace {

using engine::Vector3;

// One row per arena. SpawnRadius is how far from the centre, towards -z, the player's car starts,
// and every camera and sample position of the first test derives from it. FloorIs takes colour
// channels in the range 0 to 1, while Character only words the failure message.
struct Look {
    const char* Id;
    float SpawnRadius;
    const char* Character;
    std::function<bool(float r, float g, float b)> FloorIs;
};

// The predicates compare channels with each other or bound their sum instead of matching a fixed
// colour, so the exact shade may vary. For example (0.60, 0.45, 0.30) passes as dusty orange,
// because 0.60 > 0.53 and 0.45 > 0.35.
const Look c_looks[] = {
    {"arena_bowl", 56.0f, "dusty orange",
     [](float r, float g, float b) { return r > g + 0.08f && g > b + 0.05f; }},
    {"arena_crater", 72.0f, "dark", [](float r, float g, float b) { return r + g + b < 1.2f; }},
    {"arena_plateau", 80.0f, "green",
     [](float r, float g, float b) { return g > r + 0.08f && g > b + 0.08f; }},
    {"arena_pit", 88.0f, "grey",
     [](float r, float g, float b) {
         // Near-equal channels alone would let black pass as grey, so red must also exceed a
         // quarter of full brightness.
         return std::abs(r - g) < 0.06f && std::abs(g - b) < 0.08f && r > 0.25f;
     }},
};

class ArenaRenderTest : public derby::test::GlRenderTest {
protected:
    static constexpr int c_w = 640, c_h = 360;

    void SetUp() override {
        GlRenderTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the lines below would go on to use the context and the world.
        if (IsSkipped()) return;
        ASSERT_TRUE(m_context->Resize(c_w, c_h));
        m_world->GetApplication().ScreenWidth = c_w;
        m_world->GetApplication().ScreenHeight = c_h;
        // The whole struct is replaced first and the batching flag set afterwards; in the other
        // order the assignment would put the flag back to its default.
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
        // WorldToScreenPoint gives fractional pixel positions, which the casts cut to whole ones.
        // For the bowl the sampled point is (1.5, 0, -50), with the camera at (0, 7, -65).
        const auto p = Pixel(static_cast<int>(ahead.x), static_cast<int>(ahead.y));
        // Pixel's channels run from 0 to 255 and are scaled here to the 0 to 1 range that the
        // predicates expect.
        EXPECT_TRUE(look.FloorIs(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f))
            << look.Id << " should look " << look.Character << ": (" << p[0] << ", " << p[1] << ", " << p[2]
            << ")";

        // Along the way to the centre the checker alternates: several changes of shade.
        int changes = 0;
        // Starts from the colour sample, which is also the pixel at d = 6, so the first pass of
        // the loop compares a pixel with itself and adds no change.
        std::array<int, 4> last = p;
        // Half-metre steps from 6 to 39.5 give 68 samples on one straight line of floor.
        for (float d = 6.0f; d < 40.0f; d += 0.5f) {
            const Vector3 s = camera->WorldToScreenPoint(Vector3(1.5f, 0.0f, -look.SpawnRadius + d));
            const auto q = Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
            // The channel differences are summed, and a slow drift in shade of up to 12 per step
            // is ignored. From (120, 100, 80) to (115, 96, 76) the sum is 13, which counts as a
            // change.
            if (std::abs(q[0] - last[0]) + std::abs(q[1] - last[1]) + std::abs(q[2] - last[2]) > 12)
                ++changes;
            last = q;
        }
        EXPECT_GE(changes, 3) << look.Id << ": the floor shows its tiles";

        // A view over the whole ring for the screenshots.
        if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
            // The same camera is moved only now, after the floor pixels have been read, so the
            // extra screenshot cannot disturb the samples. For the bowl it goes to (0, 72.8,
            // -112).
            camera->GetTransform()->SetPosition(
                Vector3(0.0f, look.SpawnRadius * 1.3f, -look.SpawnRadius * 2.0f));
            camera->GetTransform()->LookAt(Vector3(0.0f, 0.0f, -look.SpawnRadius * 0.15f));
            RenderFrame();
            EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/" + look.Id + "_overview.png"));
        }

        // Both objects go before the next row, so each arena is drawn alone and through its own
        // camera.
        m_world->DestroyImmediate(camera->GetGameObject());
        m_world->DestroyImmediate(arena);
    }
}

// Compares one pixel on the wall with one on the floor 5 m nearer the centre, both taken from the
// same frame, so the check is about contrast and not about a particular colour.
TEST_F(ArenaRenderTest, WallsStandOutFromTheFloorInFrontOfThem) {
    struct WallView {
        const char* Id;
        float Radius, Heading, Height;
    };
    // The heading must point at a standing wall, not at an opening, and Height only serves to aim
    // at half the wall's height.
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
        // Headings run from +x towards +z: 90 degrees gives (0, 0, 1) and 270 degrees gives (0, 0,
        // -1).
        const Vector3 out(std::cos(a), 0.0f, std::sin(a));
        // The aim point lies 5 cm beyond the radius, at half height. For the bowl this is (0, 0.8,
        // 70.05).
        const Vector3 wall = out * (v.Radius + 0.05f) + Vector3(0.0f, v.Height * 0.5f, 0.0f);
        // Slightly to the side of the segment's middle so the sample sits on one segment's face.
        const Vector3 side(-out.z, 0.0f, out.x);
        engine::Camera* camera =
            AddCamera(out * (v.Radius - 14.0f) + Vector3(0.0f, 4.0f, 0.0f) + side * 0.5f, wall);
        RenderFrame();
        RenderFrame();
        const Vector3 ws = camera->WorldToScreenPoint(wall + side * 0.5f);
        // The floor sample has the same half-metre sideways offset as the wall sample, so the two
        // differ only in distance from the centre and in height.
        const Vector3 fs = camera->WorldToScreenPoint(out * (v.Radius - 5.0f) + side * 0.5f);
        const auto w = Pixel(static_cast<int>(ws.x), static_cast<int>(ws.y));
        const auto f = Pixel(static_cast<int>(fs.x), static_cast<int>(fs.y));
        // The sum over three channels must exceed 60, which is more than 20 per channel on
        // average.
        const int difference = std::abs(w[0] - f[0]) + std::abs(w[1] - f[1]) + std::abs(w[2] - f[2]);
        EXPECT_GT(difference, 60) << v.Id << ": wall (" << w[0] << ", " << w[1] << ", " << w[2] << ") floor ("
                                  << f[0] << ", " << f[1] << ", " << f[2] << ")";
        m_world->DestroyImmediate(camera->GetGameObject());
        m_world->DestroyImmediate(arena);
    }
}

TEST_F(ArenaRenderTest, TheSkyBlendsWithoutHardEdgedBlocks) {
    RegisterArenaTemplates(*m_world);
    AddLight(engine::Math::Normalized(Vector3(0.4f, -1.0f, 0.6f)), false);
    for (const Look& look : c_looks) {
        engine::GameObject* arena = m_world->Instantiate(*m_world->GetTemplate(look.Id));
        // From above the centre, looking north and up over the hills: only the dome fills the frame's top.
        const Vector3 eye(0.0f, 30.0f, 0.0f);
        // A rise of tan(30) over a forward distance of 1 pitches the view 30 degrees upward.
        engine::Camera* camera =
            AddCamera(eye, eye + Vector3(0.0f, std::tan(30.0f * engine::Math::Deg2Rad), 1.0f));
        camera->ClearFlags = engine::CameraClear::Sky;
        RenderFrame();
        RenderFrame();
        if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/" + look.Id + "_sky.png"));
        }
        // Rows at 18 and 26 degrees above the horizon (where the clouds are) and a column up to 55.
        auto screenAt = [&](float headingDegrees, float elevationDegrees) {
            // Heading 0 looks along +z. The point is placed 150 m from the eye, but as the camera
            // stands at the eye, only the direction decides which pixel it lands on.
            const float h = headingDegrees * engine::Math::Deg2Rad,
                        e = elevationDegrees * engine::Math::Deg2Rad;
            return camera->WorldToScreenPoint(
                eye + 150.0f * Vector3(std::sin(h) * std::cos(e), std::sin(e), std::cos(h) * std::cos(e)));
        };
        // Shared by the three walks through the capture below, so it ends as the worst step found
        // on any of them.
        int largest = 0;
        auto walk = [&](Vector3 a, Vector3 b) {
            // The longer screen axis sets the number of steps, so consecutive samples lie about
            // one pixel apart. A line from (100, 50) to (400, 80) takes 300 steps. A line shorter
            // than a pixel takes none, and the loop with its division is not entered.
            const int steps = static_cast<int>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
            std::array<int, 4> last = Pixel(static_cast<int>(a.x), static_cast<int>(a.y));
            for (int i = 1; i <= steps; ++i) {
                // Each position is computed from the start point instead of by adding increments,
                // so rounding does not build up along the row.
                const Vector3 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
                const auto q = Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
                largest = std::max(
                    largest, std::abs(q[0] - last[0]) + std::abs(q[1] - last[1]) + std::abs(q[2] - last[2]));
                last = q;
            }
        };
        walk(screenAt(-40.0f, 18.0f), screenAt(40.0f, 18.0f));
        walk(screenAt(-40.0f, 26.0f), screenAt(40.0f, 26.0f));
        walk(screenAt(5.0f, 12.0f), screenAt(5.0f, 55.0f));
        // The limit applies to the sum of the channels: a step of 3 in each makes 9 and passes, a
        // step of 4 in each makes 12 and fails.
        EXPECT_LE(largest, 9) << look.Id << ": a step of " << largest << " between neighbouring sky pixels";
        m_world->DestroyImmediate(camera->GetGameObject());
        m_world->DestroyImmediate(arena);
    }
}

TEST_F(ArenaRenderTest, AScorchMarkCoversThePaintedMarkingsUnderIt) {
    RegisterArenaTemplates(*m_world);
    BuildCombatPoolItems(*m_world);
    AddLight(engine::Math::Normalized(Vector3(0.0f, -1.0f, 0.2f)), false);
    engine::GameObject* arena = m_world->Instantiate(*m_world->GetTemplate("arena_bowl"));
    // The bowl's spawn ring (a white band 1 m wide at radius 56) runs through (0, 0, -56).
    engine::GameObject* scorch = m_world->Instantiate(*m_world->GetTemplate("pool_explosion_projector"));
    scorch->SetActive(true);
    scorch->GetTransform()->SetPosition(Vector3(0.0f, 1.0f, -56.0f));
    // A quarter turn about x swings the projector's z axis onto the vertical.
    scorch->GetTransform()->SetRotation(engine::Math::Euler(90.0f, 0.0f, 0.0f));
    engine::Camera* camera = AddCamera(Vector3(0.0f, 9.0f, -58.0f), Vector3(0.0f, 0.0f, -56.0f));
    RenderFrame();
    RenderFrame();
    if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
        EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/scorch_over_marking.png"));
    }
    // Sum of the three channels, from 0 for black to 765 for white.
    auto brightness = [&](const Vector3& world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        const auto p = Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
        return p[0] + p[1] + p[2];
    };
    // The band is a circle, so at x = 4 it has curved to z = -sqrt(56 * 56 - 4 * 4), about -55.86;
    // keeping z at -56 would drift off its middle line.
    const int bare = brightness(Vector3(4.0f, 0.0f, -55.86f));    // the band beside the scorch
    const int covered = brightness(Vector3(0.0f, 0.0f, -56.0f));  // the band under it
    EXPECT_GT(bare, 500) << "the marking reads white";
    // The limit is relative to the bare band in the same frame, so it follows the brightness of
    // the light. A bare reading of 600 requires less than 300 under the scorch.
    EXPECT_LT(covered, bare / 2) << "the marking shows through the scorch";
    m_world->DestroyImmediate(camera->GetGameObject());
    m_world->DestroyImmediate(scorch);
    m_world->DestroyImmediate(arena);
}

}  // namespace
