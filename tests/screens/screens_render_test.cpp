// The garage drawn through the GL backend on a portrait and a landscape phone frame: the 3D car stands
// on its set, the play button shows its colour at its own place, and no control leaves the screen or
// covers another. Set DERBY_SCREENSHOT_DIR to keep the frames as PNG files.
#include <cstdlib>

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "prefabs/game_scene.h"
#include "prefabs/screens/ui_builder.h"
#include "support/gl_render_fixture.h"
#include "ui/ui_manager.h"

namespace {

class ScreensRenderTest : public derby::test::GlRenderTest {
protected:
    engine::Rect RectOf(const std::string& path) {
        engine::GameObject* go = m_world->Find("UICanvas/" + path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<engine::RectTransform>()->GetWorldRect() : engine::Rect{};
    }
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
    }
};

TEST_F(ScreensRenderTest, GarageFitsPortraitAndLandscapeWithTheCarOnItsStand) {
    if (IsSkipped()) return;
    const struct {
        const char* name;
        int width, height;
    } frames[] = {{"portrait", 540, 960}, {"landscape", 960, 540}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.name);
        m_world = std::make_unique<engine::World>();
        ASSERT_TRUE(m_context->Resize(frame.width, frame.height));
        auto& app = m_world->GetApplication();
        app.ScreenWidth = frame.width;
        app.ScreenHeight = frame.height;
        app.SafeArea = {0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
        std::string why;
        auto backend = engine::platform::GlRenderBackend::Create(&why);
        ASSERT_TRUE(backend) << why;
        Render().SetBackend(std::move(backend));
        GameScene scene = BuildGameScene(*m_world);
        RenderFrame();
        scene.States->ChangeState("garage");
        for (int i = 0; i < 150; ++i)  // menu out, garage in, the car dropped onto the stand
            RenderFrame();
        if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/garage_" + frame.name + ".png"));
        }

        const engine::Rect screen{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
        const char* controls[] = {"GarageView/All/LeftArrow",  "GarageView/All/RightArrow",
                                  "GarageView/All/PlayButton", "GarageView/All/ColorsAndStats",
                                  "GarageView/All/CarName",    "GarageView/All/SettingsButton",
                                  "WalletView/SafeArea/Wallet"};
        for (const char* control : controls) {
            const engine::Rect r = RectOf(control);
            EXPECT_TRUE(screen.Contains(r.X, r.Y) && screen.Contains(r.X + r.Width, r.Y + r.Height))
                << control;
        }
        EXPECT_FALSE(Overlap(RectOf("GarageView/All/PlayButton"), RectOf("GarageView/All/ColorsAndStats")));
        const char* apart[][2] = {{"GarageView/All/CarName", "WalletView/SafeArea/Wallet"},
                                  {"GarageView/All/CarName", "GarageView/All/ColorsAndStats"},
                                  {"GarageView/All/LeftArrow", "GarageView/All/PlayButton"},
                                  {"GarageView/All/RightArrow", "GarageView/All/PlayButton"},
                                  {"GarageView/All/LeftArrow", "GarageView/All/ColorsAndStats"},
                                  {"GarageView/All/RightArrow", "GarageView/All/ColorsAndStats"},
                                  {"GarageView/All/CarName", "GarageView/All/LeftArrow"}};
        for (const auto& pair : apart)
            EXPECT_FALSE(Overlap(RectOf(pair[0]), RectOf(pair[1]))) << pair[0] << " covers " << pair[1];

        // The play button's face, beside its label.
        const engine::Rect play = RectOf("GarageView/All/PlayButton");
        EXPECT_TRUE(Near(Pixel(static_cast<int>(play.X + play.Width * 0.12f),
                               static_cast<int>(play.Y + play.Height * 0.5f)),
                         ScreenBuild::Palette::Play, 6));
        // The middle of the screen, above the panel, shows the 3D set (the car or the stand), not the sky.
        const auto middle = Pixel(frame.width / 2, static_cast<int>(RectOf("GarageView/All/LeftArrow").Y));
        EXPECT_FALSE(middle[2] > middle[0] + 40 && middle[2] > 150) << "sky blue where the car should stand";
    }
}

TEST_F(ScreensRenderTest, SettingsPopUpDrawsItsSwitchesInTheirStateColours) {
    if (IsSkipped()) return;
    m_world = std::make_unique<engine::World>();
    ASSERT_TRUE(m_context->Resize(540, 960));
    auto& app = m_world->GetApplication();
    app.ScreenWidth = 540;
    app.ScreenHeight = 960;
    app.SafeArea = {0, 0, 540, 960};
    std::string why;
    auto backend = engine::platform::GlRenderBackend::Create(&why);
    ASSERT_TRUE(backend) << why;
    Render().SetBackend(std::move(backend));
    BuildGameScene(*m_world);
    for (int i = 0; i < 40; ++i)  // after the save store's start-up check
        RenderFrame();
    Vosk::Core::SaveManager::Instance()->SetHapticsEnabled(false);
    Vosk::UI::UIManager::Instance()->OpenViewAdditive("settings", {});
    for (int i = 0; i < 40; ++i)
        RenderFrame();
    if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
        EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/settings.png"));
    }
    // Beside the knob on each track: green when on, grey when off.
    const struct {
        const char* track;
        engine::Color colour;
    } cases[] = {{"SettingsView/PopUp/Content/SoundToggle/Toggle/Background", ScreenBuild::Palette::Play},
                 {"SettingsView/PopUp/Content/HapticsToggle/Toggle/Background", ScreenBuild::Palette::Off}};
    for (const auto& c : cases) {
        const engine::Rect r = RectOf(c.track);
        const bool on = c.colour == ScreenBuild::Palette::Play;
        const float x = on ? r.X + r.Width * 0.2f : r.X + r.Width * 0.8f;
        EXPECT_TRUE(Near(Pixel(static_cast<int>(x), static_cast<int>(r.Y + r.Height * 0.5f)), c.colour, 6))
            << c.track;
    }
    m_world.reset();
}

}  // namespace
