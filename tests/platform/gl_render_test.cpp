// Pixel checks of the GL backend, drawn offscreen.
#include <cmath>

#include "engine/render/particle_system.h"
#include "engine/render/strip_renderers.h"
#include "support/gl_render_fixture.h"

namespace {
using derby::test::GlRenderTest;
using engine::Color;
using engine::Material;
using engine::MaterialKind;
using engine::Vector3;

// A box seen face-on from above, lit straight down: the top face gets tint * (ambient + light).
TEST_F(GlRenderTest, BoxDrawsInItsMaterialOrOverrideColour) {
    struct Case {
        const char* Name;
        MaterialKind Kind;
        bool Override;
        Color Expected;
    };
    const Color material(0.0f, 0.5f, 0.0f), override(0.5f, 0.25f, 0.0f);
    const Case cases[] = {
        {"unlit, material colour", MaterialKind::Unlit, false, material},
        {"unlit, override", MaterialKind::Unlit, true, override},
        {"lit, material colour", MaterialKind::Lit, false, Color(0.0f, 0.6f, 0.0f)},
        {"lit, override", MaterialKind::Lit, true, Color(0.6f, 0.3f, 0.0f)},
        {"silhouette ignores light", MaterialKind::Silhouette, true, override},
    };
    AddCamera({0, 10, 0}, {0, 0, 0});
    AddLight({0, -1, 0}, false);
    auto* box = AddBox({0, 0, 0}, {4, 1, 4}, Material::Create("Paint", MaterialKind::Unlit, material));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto mat = Material::Create("Paint", c.Kind, material);
        box->SetSharedMaterial(mat);
        if (c.Override)
            box->SetColorOverride(0, override);
        else
            box->ClearColorOverrides();
        RenderFrame();
        EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2), c.Expected));
        EXPECT_TRUE(Near(Pixel(2, 2), Color::Black())) << "background outside the box";
        // The shared material is untouched by the override.
        EXPECT_EQ(mat->MainColor, material);
    }
}

TEST_F(GlRenderTest, NearerMeshHidesTheOneBehindInEitherDrawOrder) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near box registered first" : "far box registered first");
        NewWorld();
        AddCamera({0, 0, -10}, {0, 0, 0});
        auto red = Material::Create("Red", MaterialKind::Unlit, Color::Red());
        auto blue = Material::Create("Blue", MaterialKind::Unlit, Color::Blue());
        if (nearFirst) {
            AddBox({0, 0, -2}, {2, 2, 2}, red);
            AddBox({0, 0, 3}, {12, 2, 2}, blue);
        } else {
            AddBox({0, 0, 3}, {12, 2, 2}, blue);
            AddBox({0, 0, -2}, {2, 2, 2}, red);
        }
        RenderFrame();
        EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2), Color::Red()));
        // Beside the small near box, the wide far box shows.
        EXPECT_TRUE(Near(Pixel(c_width / 2 + 30, c_height / 2), Color::Blue()));
    }
}

TEST_F(GlRenderTest, ReversedMeshSeenFromInsideShowsItsInside) {
    AddCamera({0, 0, 0}, {0, 0, 1});
    AddLight({0, 0, 1}, false);  // shines onto the far wall's inner face
    auto* box =
        AddBox({0, 0, 0}, {10, 10, 10}, Material::Create("Dome", MaterialKind::Lit, Color(0.5f, 0.5f, 0.5f)));
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2), Color::Black()))
        << "outward faces are culled from inside";

    // Turn the mesh inside out the way a scenery component does: negate normals, swap two indices.
    engine::Mesh* mesh = box->GetComponent<engine::MeshFilter>()->GetMesh();
    for (auto& n : mesh->Normals)
        n = -n;
    auto tris = mesh->GetTriangles(0);
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        std::swap(tris[i], tris[i + 1]);
    ASSERT_TRUE(mesh->SetTriangles(tris, 0));
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2), Color(0.6f, 0.6f, 0.6f)));
}

TEST_F(GlRenderTest, SkyAtTheTopAndFogTowardTheHorizon) {
    auto* cam = AddCamera({0, 1, 0}, {0, 1, 10});
    cam->ClearFlags = engine::CameraClear::Sky;
    cam->FieldOfView = 60.0f;
    auto& s = Render().Settings;
    s.SkyTopColor = Color(0.0f, 0.2f, 0.8f);
    s.SkyHorizonColor = Color(0.9f, 0.9f, 1.0f);
    s.Fog = true;
    s.FogColor = Color(0.5f, 0.5f, 0.5f);
    s.FogStart = 5.0f;
    s.FogEnd = 40.0f;
    AddLight({0, -1, 0}, false);
    auto* ground = AddBox({0, -0.5f, 500}, {2000, 1, 2000},
                          Material::Create("Ground", MaterialKind::Lit, Color(0.5f, 0, 0)));
    ground->CastShadows = false;
    RenderFrame();
    // The top row looks 30 degrees up: sky halfway (sin 30) from the horizon to the zenith colour.
    const float f = 0.5f;
    const Color top(0.9f + (0.0f - 0.9f) * f, 0.9f + (0.2f - 0.9f) * f, 1.0f + (0.8f - 1.0f) * f);
    EXPECT_TRUE(Near(Pixel(c_width / 2, c_height - 1), top, 4));
    // Just above the horizon: the horizon colour.
    EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2 + 1), s.SkyHorizonColor, 6));
    // Just below it the ground is far away: all fog.
    EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2 - 2), s.FogColor, 3));
    // The bottom row sees the ground 2 units away, before the fog starts: lit red (0.5 * 1.2).
    EXPECT_TRUE(Near(Pixel(c_width / 2, 0), Color(0.6f, 0, 0), 3));
    // A material kept out of the fog shows its own colour far away.
    ground->GetSharedMaterial()->Fogged = false;
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2 - 2), Color(0.6f, 0, 0), 3));
}

TEST_F(GlRenderTest, ShadowDarkensTheGroundWhereTheCasterBlocksTheLight) {
    // Straight down, and slanted the way a sun is usually set up (pitched 50, turned -30).
    const Vector3 slanted = engine::Math::Euler(50, -30, 0) * engine::Math::Forward;
    for (const Vector3& dir : {Vector3(0, -1, 0), slanted}) {
        SCOPED_TRACE(dir.y);
        NewWorld();
        const Vector3 casterAt(0, 3, 0);
        // The caster's centre projected along the light onto the ground; the camera looks down on it
        // from the shadow's side so that the caster does not hide it.
        const Vector3 shadowCentre = casterAt + dir * (casterAt.y / -dir.y);
        const bool straight = dir.y < -0.99f;
        AddCamera(straight ? Vector3(0, 12, -12) : shadowCentre * 2.0f + Vector3(0, 14, -3), shadowCentre);
        AddLight(dir, true);
        AddBox({0, -0.5f, 0}, {60, 1, 60},
               Material::Create("Ground", MaterialKind::Lit, Color(0.5f, 0.5f, 0.5f)))
            ->CastShadows = false;
        AddBox(casterAt, {2, 2, 2}, Material::Create("Caster", MaterialKind::Lit, Color::Red()));
        RenderFrame();
        engine::Camera* cam = engine::Camera::Main();
        ASSERT_NE(cam, nullptr);
        auto at = [&](const Vector3& world) {
            const Vector3 p = cam->WorldToScreenPoint(world);
            return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };
        const float ndl = -dir.y;
        const Vector3 away = shadowCentre + Vector3(8, 0, 3);
        EXPECT_TRUE(Near(at(away), Color(0.5f * (0.2f + ndl), 0.5f * (0.2f + ndl), 0.5f * (0.2f + ndl)), 3));
        EXPECT_TRUE(Near(at(shadowCentre), Color(0.1f, 0.1f, 0.1f), 3));
        EXPECT_TRUE(Near(at(shadowCentre + Vector3(0.5f, 0, -0.5f)), Color(0.1f, 0.1f, 0.1f), 3));
    }
}

// A car-sized box standing on the floor under a slanted sun, seen from a chase camera: its shadow must
// start at its side with the full darkness, the floor on its other side and a wall facing the light must
// stay evenly lit (no acne), however far the shadow map reaches.
TEST_F(GlRenderTest, CarStandingOnTheFloorCastsItsShadowBesideItAndLeavesTheRestLit) {
    const Vector3 dir = engine::Math::Euler(50, -35, 0) * engine::Math::Forward;  // towards -x, +z
    for (float shadowDistance : {40.0f, 60.0f, 200.0f}) {
        SCOPED_TRACE(shadowDistance);
        NewWorld();
        Render().Settings.ShadowDistance = shadowDistance;
        AddCamera({0, 6, -9}, {0, 0, 1});
        AddLight(dir, true);
        const auto grey = Material::Create("Ground", MaterialKind::Lit, Color(0.5f, 0.5f, 0.5f));
        AddBox({0, -0.5f, 0}, {300, 1, 300}, grey);
        AddBox({0, 0.75f, 0}, {2, 1.5f, 4}, Material::Create("Car", MaterialKind::Lit, Color::Red()));
        AddBox({0, 1.5f, 9}, {12, 3, 0.5f}, grey);  // its near face takes the light at a slant
        RenderFrame();
        engine::Camera* cam = engine::Camera::Main();
        ASSERT_NE(cam, nullptr);
        auto at = [&](const Vector3& world) {
            const Vector3 p = cam->WorldToScreenPoint(world);
            return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };
        const Color shadowed(0.1f, 0.1f, 0.1f);
        const float floorLight = 0.5f * (0.2f - dir.y);
        const Color floorLit(floorLight, floorLight, floorLight);
        // The car's left side: the floor a third of a unit out from it is under its shadow.
        for (float z : {-1.0f, 0.0f, 1.0f}) {
            SCOPED_TRACE(z);
            EXPECT_TRUE(Near(at({-1.35f, 0.0f, z}), shadowed, 3)) << "in the shadow beside the car";
            EXPECT_TRUE(Near(at({1.35f, 0.0f, z}), floorLit, 3)) << "the sunny side";
            EXPECT_TRUE(Near(at({3.5f + z, 0.0f, 3.0f}), floorLit, 3)) << "open floor";
        }
        const float wallLight = 0.5f * (0.2f + dir.z);
        for (float x : {-4.0f, -1.0f, 2.0f, 4.5f}) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(Near(at({x, 1.8f, 8.74f}), Color(wallLight, wallLight, wallLight), 3)) << "lit wall";
        }
    }
}

// Casters out of view: one whose shadow falls into view must still be drawn into the shadow map, one
// whose shadow lands out of view costs no draw.
TEST_F(GlRenderTest, CasterOutOfViewShadesTheGroundInViewOnlyWhenItsShadowReachesIt) {
    const Vector3 dir = engine::Math::Euler(50, -30, 0) * engine::Math::Forward;
    const Vector3 casterAt(0, 8, 0);
    const Vector3 shadowCentre = casterAt + dir * (casterAt.y / -dir.y);
    // Straight down from below the caster: the caster is behind the camera.
    AddCamera(shadowCentre + Vector3(0, 5, 0.01f), shadowCentre);
    AddLight(dir, true);
    AddBox({0, -0.5f, 0}, {60, 1, 60}, Material::Create("Ground", MaterialKind::Lit, Color(0.5f, 0.5f, 0.5f)))
        ->CastShadows = false;
    AddBox(casterAt, {2, 2, 2}, Material::Create("Caster", MaterialKind::Lit, Color::Red()));
    RenderFrame();
    const int drawsWithOne = m_backend->LastStats().DrawCalls;
    EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2), Color(0.1f, 0.1f, 0.1f), 3))
        << "the shadow is in view";

    // Inside the shadowed area but far to the side, with a short shadow that stays out of view.
    AddBox(shadowCentre + Vector3(30, 1, 0), {2, 2, 2},
           Material::Create("Aside", MaterialKind::Lit, Color::Red()));
    RenderFrame();
    EXPECT_EQ(m_backend->LastStats().DrawCalls, drawsWithOne);
    EXPECT_TRUE(Near(Pixel(c_width / 2, c_height / 2), Color(0.1f, 0.1f, 0.1f), 3));

    // A box out of view on the light's path to the middle of the view is drawn into the map.
    AddBox(shadowCentre - dir * (4.0f / -dir.y), {1, 1, 1},
           Material::Create("OnPath", MaterialKind::Lit, Color::Red()));
    RenderFrame();
    EXPECT_EQ(m_backend->LastStats().DrawCalls, drawsWithOne + 1);
}

TEST_F(GlRenderTest, ScreenBatchesDrawOnTopAtTheirPixelsClippedAndTextured) {
    AddCamera({0, 0, -10}, {0, 0, 0});
    AddBox({0, 0, 0}, {40, 40, 1}, Material::Create("Wall", MaterialKind::Unlit, Color::Blue()));
    engine::Texture image;
    image.Width = 1;
    image.Height = 2;
    image.Filtered = false;
    image.Rgba = {255, 0, 0, 255, 0, 255, 0, 255};  // top row red, bottom row green
    auto quad = [](engine::ScreenBatch& b, float x0, float y0, float x1, float y1, const Color& tint) {
        const uint32_t base = static_cast<uint32_t>(b.Vertices.size());
        b.Vertices.push_back({{x0, y0}, {0, 1}, tint});
        b.Vertices.push_back({{x0, y1}, {0, 0}, tint});
        b.Vertices.push_back({{x1, y1}, {1, 0}, tint});
        b.Vertices.push_back({{x1, y0}, {1, 1}, tint});
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            b.Indices.push_back(base + k);
    };
    // Batches are appended during the render stage, as the UI does.
    struct Overlay : engine::WorldSystem {
        using WorldSystem::WorldSystem;
        std::function<void(engine::RenderList&)> Fill;
        void OnRenderStage() override { Fill(m_world.GetSystem<engine::RenderSystem>().FrameList()); }
    };
    auto& overlay = m_world->GetSystem<Overlay>();
    overlay.Fill = [&](engine::RenderList& list) {
        quad(list.AddScreenBatch(), 10, 20, 30, 40, Color::White());  // plain white square
        auto& clipped = list.AddScreenBatch();
        quad(clipped, 50, 10, 90, 30, Color::Yellow());
        clipped.HasClip = true;
        clipped.Clip = {50, 10, 20, 20};  // only the left half shows
        auto& textured = list.AddScreenBatch();
        textured.Image = &image;
        quad(textured, 100, 40, 120, 80, Color::White());
        auto& half = list.AddScreenBatch();
        quad(half, 10, 60, 30, 80, Color(1, 1, 1, 0.5f));  // half-transparent white over blue
    };
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(20, 30), Color::White()));
    EXPECT_TRUE(Near(Pixel(40, 30), Color::Blue())) << "outside the square";
    EXPECT_TRUE(Near(Pixel(60, 20), Color::Yellow()));
    EXPECT_TRUE(Near(Pixel(80, 20), Color::Blue())) << "clipped away";
    EXPECT_TRUE(Near(Pixel(110, 75), Color::Red())) << "v = 0 is the texture's top row";
    EXPECT_TRUE(Near(Pixel(110, 45), Color::Green()));
    EXPECT_TRUE(Near(Pixel(20, 70), Color(0.5f, 0.5f, 1.0f), 3)) << "alpha blended";
    EXPECT_EQ(m_backend->CachedTextureCount(), 1u);
}

TEST_F(GlRenderTest, ParticlesLinesAndTransparentMeshesBlendOverTheScene) {
    auto* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    Render().Settings.AmbientColor = Color::White();  // no light: lit colours are the base colours
    AddBox({0, 0, 5}, {40, 40, 1}, Material::Create("Wall", MaterialKind::Unlit, Color::Blue()));
    // A half-transparent lit pane in front of part of the wall.
    AddBox({-3, -2, 0}, {2, 2, 0.1f},
           Material::Create("Glass", MaterialKind::Transparent, Color(1, 1, 1, 0.5f)));
    // One particle placed by hand, in world space.
    auto* ps = m_world->CreateGameObject("Fx")->AddComponent<engine::ParticleSystem>();
    ps->Stop(false, engine::ParticleStopBehavior::StopEmittingAndClear);
    ps->Space = engine::SimulationSpace::World;
    engine::Particle p;
    p.Position = {0, 0, 0};
    p.StartSize = 2.0f;
    p.StartLifetime = p.RemainingLifetime = 100.0f;
    p.StartColor = Color::Green();
    ps->SetParticles(&p, 1);
    // A red line across the top.
    auto* line = m_world->CreateGameObject("Line")->AddComponent<engine::LineRenderer>();
    line->SetPositions({{-3, 2, 0}, {3, 2, 0}});
    line->StartWidth = line->EndWidth = 0.5f;
    line->StartColor = line->EndColor = Color::Red();
    RenderFrame();
    auto at = [&](const Vector3& world) {
        const Vector3 s = cam->WorldToScreenPoint(world);
        return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    EXPECT_TRUE(Near(at({0, 0, 0}), Color::Green())) << "particle billboard";
    EXPECT_TRUE(Near(at({0.9f, 0.9f, 0}), Color::Blue())) << "untextured particles are round spots";
    EXPECT_TRUE(Near(at({1.5f, 2, 0}), Color::Red())) << "line";
    EXPECT_TRUE(Near(at({-3, -2, 0}), Color(0.5f, 0.5f, 1.0f), 3)) << "transparent pane over the wall";
    EXPECT_TRUE(Near(at({3, -2, 0}), Color::Blue())) << "wall alone";
    EXPECT_EQ(m_backend->LastStats().Billboards, 1);
    EXPECT_EQ(m_backend->LastStats().StripDraws, 1);
}

TEST_F(GlRenderTest, TexturesReuploadWhenTheirVersionChangesAndBadBatchesAreSkipped) {
    engine::Texture image;
    image.Width = image.Height = 1;
    image.Rgba = {255, 0, 0, 255};
    struct Overlay : engine::WorldSystem {
        using WorldSystem::WorldSystem;
        const engine::Texture* Image = nullptr;
        bool Broken = false;
        void OnRenderStage() override {
            auto& b = m_world.GetSystem<engine::RenderSystem>().FrameList().AddScreenBatch();
            b.Image = Image;
            b.Vertices = {{{0, 0}, {0, 0}, Color::White()},
                          {{0, 96}, {0, 0}, Color::White()},
                          {{128, 96}, {0, 0}, Color::White()},
                          {{128, 0}, {0, 0}, Color::White()}};
            b.Indices = {0, 1, 2, 0, 2, Broken ? 9u : 3u};
        }
    };
    auto& overlay = m_world->GetSystem<Overlay>();
    overlay.Image = &image;
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(64, 48), Color::Red()));
    image.Rgba = {0, 255, 0, 255};
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(64, 48), Color::Red())) << "same version: the uploaded copy is used";
    ++image.Version;
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(64, 48), Color::Green()));
    overlay.Broken = true;
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(64, 48), Color::Black()))
        << "a batch with an index past its vertices is not drawn";
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "Screen batch"));
}

}  // namespace
