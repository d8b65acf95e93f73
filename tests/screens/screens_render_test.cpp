// The screens drawn through the GL backend: the garage on a portrait and a landscape phone frame (the 3D
// car stands on its set, the play button shows its colour at its own place, no control leaves the screen
// or covers another), a car not owned as a silhouette with its price, the settings and message pop-ups,
// and the results after a won and a lost round. Set DERBY_SCREENSHOT_DIR to keep the frames as PNG files.
#include <algorithm>
#include <cstdlib>

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/cars_manager.h"
#include "game/inventory_manager.h"
#include "game/progression_manager.h"
#include "prefabs/game_scene.h"
#include "prefabs/screens/hud_widgets.h"
#include "prefabs/screens/ui_builder.h"
#include "screens/garage_view.h"
#include "screens/message_view.h"
#include "screens/stats_bar.h"
#include "screens/success_view.h"
#include "support/gl_render_fixture.h"
#include "ui/ui_manager.h"
#include "vehicles/car.h"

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
    std::string TextOf(const std::string& path) {
        engine::GameObject* go = m_world->Find("UICanvas/" + path);
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "<missing " + path + ">";
    }
    bool Shown(const std::string& path) {
        engine::GameObject* go = m_world->Find("UICanvas/" + path);
        return go && go->ActiveInHierarchy();
    }

    // A fresh world on a 540x960 portrait frame drawing through the GL backend, with the whole game.
    GameScene OpenPortraitGame() {
        m_world = std::make_unique<engine::World>();
        EXPECT_TRUE(m_context->Resize(540, 960));
        auto& app = m_world->GetApplication();
        app.ScreenWidth = 540;
        app.ScreenHeight = 960;
        app.SafeArea = {0, 0, 540, 960};
        std::string why;
        auto backend = engine::platform::GlRenderBackend::Create(&why);
        EXPECT_TRUE(backend) << why;
        if (backend) Render().SetBackend(std::move(backend));
        GameScene scene = BuildGameScene(*m_world);
        for (int i = 0; i < 40; ++i)  // after the save store's start-up check
            RenderFrame();
        return scene;
    }
    void KeepScreenshot(const std::string& name) {
        if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/" + name + ".png"));
        }
    }
    // Share of the pixels in the square of half side `half` around (x, y) within `tolerance` of the
    // colour: particles and glyphs may cover a few of them.
    float Share(float x, float y, int half, const engine::Color& colour, int tolerance) {
        int near = 0, all = 0;
        for (int dy = -half; dy <= half; ++dy) {
            for (int dx = -half; dx <= half; ++dx) {
                ++all;
                if (Near(Pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy), colour, tolerance))
                    ++near;
            }
        }
        return static_cast<float>(near) / static_cast<float>(all);
    }
    // The garage open on the car at `index` of its list (0 is the one equipped).
    GarageView* OpenGarageOn(GameScene& scene, int index) {
        scene.States->ChangeState("garage");
        for (int i = 0; i < 60; ++i)
            RenderFrame();
        auto* garage = m_world->FindObjectOfType<GarageView>(true);
        EXPECT_NE(garage, nullptr);
        if (!garage) return nullptr;
        while (garage->Index() != index)
            garage->OnLeftArrowClicked();
        for (int i = 0; i < 120; ++i)  // the car dropped onto the stand
            RenderFrame();
        return garage;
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
    OpenPortraitGame();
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

TEST_F(ScreensRenderTest, CarNotOwnedStandsAsASilhouetteWithItsPriceOnTheBuyButton) {
    if (IsSkipped()) return;
    GameScene scene = OpenPortraitGame();
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    auto* garage = m_world->FindObjectOfType<GarageView>(true);
    ASSERT_NE(garage, nullptr);
    ASSERT_GE(garage->Cars().size(), 2u);
    const int price = garage->Cars()[1]->CurrencyAmount;
    inventory->SetCurrency("coin", price + 250);  // enough to buy it: the button is lit
    ASSERT_EQ(OpenGarageOn(scene, 1), garage);
    KeepScreenshot("garage_locked");

    ASSERT_EQ(inventory->GetItemState(garage->Cars()[1]->Id), Vosk::Inventory::InventoryItemState::NONE);
    EXPECT_EQ(TextOf("GarageView/All/CarName/LabelName").rfind("???", 0), 0u);
    EXPECT_FALSE(Shown("GarageView/All/PlayButton"));
    ASSERT_TRUE(Shown("GarageView/All/BuyButton"));
    EXPECT_EQ(TextOf("GarageView/All/BuyButton/Label"), std::to_string(price) + " <sprite=0>");
    const engine::Rect buy = RectOf("GarageView/All/BuyButton");
    EXPECT_TRUE(
        Near(Pixel(static_cast<int>(buy.X + buy.Width * 0.12f), static_cast<int>(buy.Y + buy.Height * 0.5f)),
             ScreenBuild::Palette::Buy, 6));

    // The car's body, seen through the garage camera, is the flat silhouette colour all over: no pixel
    // of the central part of its outline shows the car's paint.
    Car* model = garage->PreviewModel();
    ASSERT_NE(model, nullptr);
    const engine::MeshRenderer* body = nullptr;
    float biggest = 0.0f;
    for (auto* r : model->GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Vector3 size = r->GetWorldBounds().Size();
        if (size.x * size.y * size.z > biggest) {
            biggest = size.x * size.y * size.z;
            body = r;
        }
    }
    ASSERT_NE(body, nullptr);
    engine::Camera* camera = Render().MainCamera();
    ASSERT_NE(camera, nullptr);
    const engine::Bounds bounds = body->GetWorldBounds();
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const engine::Vector3 p((corner & 1) ? bounds.Max.x : bounds.Min.x,
                                (corner & 2) ? bounds.Max.y : bounds.Min.y,
                                (corner & 4) ? bounds.Max.z : bounds.Min.z);
        const engine::Vector3 screen = camera->WorldToScreenPoint(p);
        ASSERT_GT(screen.z, 0.0f) << "the car stands in front of the camera";
        left = std::min(left, screen.x);
        right = std::max(right, screen.x);
        bottom = std::min(bottom, screen.y);
        top = std::max(top, screen.y);
    }
    const engine::Color hidden = garage->m_hiddenMaterial->MainColor;
    int dark = 0, painted = 0, all = 0;
    for (float y = bottom + (top - bottom) * 0.3f; y < bottom + (top - bottom) * 0.7f; y += 2.0f) {
        for (float x = left + (right - left) * 0.2f; x < left + (right - left) * 0.8f; x += 2.0f) {
            const auto pixel = Pixel(static_cast<int>(x), static_cast<int>(y));
            ++all;
            dark += Near(pixel, hidden, 3) ? 1 : 0;
            painted += Near(pixel, model->Color(), 6) ? 1 : 0;
        }
    }
    ASSERT_GT(all, 50) << "the body covers a fair part of the screen";
    EXPECT_EQ(painted, 0) << "of " << all << " pixels show the paint of a car not owned";
    EXPECT_GE(dark, all / 2) << "of " << all << " pixels are the silhouette colour";
}

TEST_F(ScreensRenderTest, EveryCarsNameAndTaglineSitOnADarkPlateClearOfTheCarAndOfTheStripes) {
    if (IsSkipped()) return;
    GameScene scene = OpenPortraitGame();
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    auto* garage = m_world->FindObjectOfType<GarageView>(true);
    ASSERT_NE(garage, nullptr);
    for (const auto& car : garage->Cars())
        inventory->BuyItem(car->Id, true);
    for (int index = 0; index < static_cast<int>(garage->Cars().size()); ++index) {
        SCOPED_TRACE(garage->Cars()[static_cast<size_t>(index)]->Id);
        ASSERT_EQ(OpenGarageOn(scene, index), garage);
        if (index == 1) KeepScreenshot("garage_name_plate");
        const engine::Rect plate = RectOf("GarageView/All/CarName");
        auto* label =
            m_world->Find("UICanvas/GarageView/All/CarName/LabelName")->GetComponent<engine::Text>();
        EXPECT_LE(label->GetPreferredHeight(),
                  label->GetGameObject()->GetComponent<engine::RectTransform>()->GetSize().y)
            << "the text stays on its plate";
        // The plate's left and right margins, at the height of the tagline's lines and the name's: dark,
        // never the stripes' yellow.
        for (float y : {0.2f, 0.5f, 0.8f}) {
            for (float x : {0.01f, 0.99f}) {
                const auto p = Pixel(static_cast<int>(plate.X + plate.Width * x),
                                     static_cast<int>(plate.Y + plate.Height * y));
                EXPECT_TRUE(p[0] < 90 && p[1] < 90 && p[2] < 110)
                    << x << ", " << y << ": " << p[0] << ", " << p[1] << ", " << p[2];
            }
        }
        // The car stands wholly below the plate.
        Car* model = garage->PreviewModel();
        ASSERT_NE(model, nullptr);
        engine::Camera* camera = Render().MainCamera();
        ASSERT_NE(camera, nullptr);
        float top = -1e9f;
        for (auto* r : model->GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
            const engine::Bounds b = r->GetWorldBounds();
            for (int corner = 0; corner < 8; ++corner) {
                const engine::Vector3 p((corner & 1) ? b.Max.x : b.Min.x, (corner & 2) ? b.Max.y : b.Min.y,
                                        (corner & 4) ? b.Max.z : b.Min.z);
                top = std::max(top, camera->WorldToScreenPoint(p).y);
            }
        }
        EXPECT_LT(top, plate.Y) << "the plate covers no part of the car";
    }
}

TEST_F(ScreensRenderTest, StatRowsShowOneSegmentPerLevelAndTheirBadgeAndPriceApart) {
    if (IsSkipped()) return;
    GameScene scene = OpenPortraitGame();
    GarageView* garage = OpenGarageOn(scene, 0);
    ASSERT_NE(garage, nullptr);
    auto* bar =
        m_world->Find("UICanvas/GarageView/All/ColorsAndStats/Stats/SpeedBar")->GetComponent<StatsBar>();
    bar->SetValues(garage->Cars()[0]->Id, 2, 3);  // two base levels, one bought, two to go
    for (int i = 0; i < 3; ++i)
        RenderFrame();
    const std::string row = "GarageView/All/ColorsAndStats/Stats/SpeedBar/";
    for (int i = 1; i <= StatsBar::c_segments; ++i) {
        SCOPED_TRACE(i);
        const engine::Rect segment = RectOf(row + "Bar/b" + std::to_string(i));
        const engine::Color want = i <= 2   ? bar->m_colorBase
                                   : i <= 3 ? bar->m_colorUpgraded
                                            : bar->m_colorOff;
        EXPECT_GE(Share(segment.X + segment.Width * 0.5f, segment.Y + segment.Height * 0.5f, 2, want, 6),
                  0.9f);
    }
    EXPECT_EQ(m_world->Find("UICanvas/" + row + "Bar/b6"), nullptr) << "no segment beyond level 5";
    // The "+1" badge stands in the gap between the bar and the button, touching neither.
    const engine::Rect badge = RectOf(row + "ButtonUpgrade/+1");
    const engine::Rect button = RectOf(row + "ButtonUpgrade/Button");
    const engine::Rect segments = RectOf(row + "Bar");
    EXPECT_FALSE(Overlap(badge, button));
    EXPECT_FALSE(Overlap(badge, segments));
    int yellow = 0;
    for (int x = static_cast<int>(badge.X); x < static_cast<int>(badge.X + badge.Width); ++x)
        yellow +=
            Near(Pixel(x, static_cast<int>(badge.Y + badge.Height * 0.5f)), ScreenBuild::Palette::Buy, 10)
                ? 1
                : 0;
    EXPECT_GE(yellow, 4) << "the +1 is drawn in its place";
    // The price and the coin icon apart.
    EXPECT_NE(TextOf(row + "ButtonUpgrade/Button/Label").find(" <sprite=2>"), std::string::npos);
}

TEST_F(ScreensRenderTest, MessagePopUpDrawsItsTextOverTheGarageAtEveryShowing) {
    if (IsSkipped()) return;
    GameScene scene = OpenPortraitGame();
    Vosk::Inventory::InventoryManager::Instance()->SetCurrency("coin", 10);
    GarageView* garage = OpenGarageOn(scene, 2);
    ASSERT_NE(garage, nullptr);
    auto* message = m_world->FindObjectOfType<Vosk::UI::MessageView>(true);
    ASSERT_NE(message, nullptr);
    // The pop-up closes itself; the next tap on the buy button shows it again.
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE(showing);
        garage->OnBuyButtonClicked();  // a car that costs more than the 10 coins
        for (int i = 0; i < 30; ++i)   // faded and popped in
            RenderFrame();
        if (showing == 1) KeepScreenshot("message");

        ASSERT_TRUE(message->IsOpened());
        EXPECT_EQ(TextOf("MessageView/PopUp/Text"), "Not enough money");
        const engine::Rect popup = RectOf("MessageView/PopUp");
        const float middle = popup.Y + popup.Height * 0.5f;
        // Near its left end, inside the rounded corners, the panel: dark and blue-violet whatever lies
        // below.
        const auto panel = Pixel(static_cast<int>(popup.X + popup.Width * 0.04f), static_cast<int>(middle));
        EXPECT_TRUE(panel[0] < 70 && panel[1] < 70 && panel[2] < 90 && panel[2] > panel[0])
            << panel[0] << ", " << panel[1] << ", " << panel[2];
        // Along its middle line, the yellow glyphs of the text.
        int yellow = 0;
        for (int x = static_cast<int>(popup.X); x < static_cast<int>(popup.X + popup.Width); ++x)
            yellow += Near(Pixel(x, static_cast<int>(middle)), ScreenBuild::Palette::Buy, 8) ? 1 : 0;
        EXPECT_GE(yellow, 20) << "the text is drawn";

        const float closing = message->m_displayTime + message->m_fadingTime + 0.3f;
        for (int i = 0; i < static_cast<int>(closing * 60.0f); ++i)
            RenderFrame();
        ASSERT_FALSE(message->IsOpened());
    }
}

TEST_F(ScreensRenderTest, ResultsOfAWonAndALostRoundShowTheirBadgeColoursAndTheCupOnlyForTheWinner) {
    if (IsSkipped()) return;
    const struct {
        const char* name;
        bool win;
    } rounds[] = {{"results_win", true}, {"results_loss", false}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        GameScene scene = OpenPortraitGame();
        // The match itself is not drawn: only the results are looked at.
        Render().SetDrawing(false);
        scene.States->ChangeState("garage");
        for (int i = 0; i < 60; ++i)
            RenderFrame();
        ProgressionManager::Instance()->EquipCar(ProgressionManager::Instance()->GetEquipedCar());
        scene.States->ChangeState("game");
        CarsManager* cars = CarsManager::Instance();
        for (int i = 0; i < 1200 && !cars->InGame(); ++i)
            RenderFrame();
        ASSERT_TRUE(cars->InGame());
        for (Car* car : cars->GetCars()) {
            if (car->IsPlayer() != round.win) car->Kill();
        }
        for (int i = 0; i < 600 && scene.States->CurrentState() != "success"; ++i)
            RenderFrame();
        ASSERT_EQ(scene.States->CurrentState(), "success");
        for (int i = 0; i < 150; ++i)  // the panel in, the gauge filled, the confetti falling
            RenderFrame();
        Render().SetDrawing(true);
        for (int i = 0; i < 3; ++i)
            RenderFrame();
        KeepScreenshot(round.name);

        auto* view = m_world->FindObjectOfType<SuccessView>(true);
        ASSERT_TRUE(view && view->IsOpened());
        EXPECT_EQ(TextOf("SuccessView/AllInfos/Data/Position/Label"),
                  SuccessView::PositionText(round.win ? 1 : cars->CarsTotal()));
        EXPECT_EQ(Shown("SuccessView/Cup"), round.win);
        // The badge's face, left of its text (a long one, "YOU'RE FIRST", nearly fills it).
        const engine::Rect badge = RectOf("SuccessView/AllInfos/Data/Position/PositionFront");
        EXPECT_GE(Share(badge.X + badge.Width * 0.03f, badge.Y + badge.Height * 0.5f, 2,
                        round.win ? view->m_firstColor : view->m_lastColor, 6),
                  0.6f);
        // The cup's yellow disc, left of its "#1", only above a won round's panel.
        const engine::Rect cup = RectOf("SuccessView/Cup");
        const float cupYellow =
            Share(cup.X + cup.Width * 0.2f, cup.Y + cup.Height * 0.5f, 2, MatchWidgets::c_yellow, 6);
        if (round.win) {
            EXPECT_GE(cupYellow, 0.6f);
        } else {
            EXPECT_EQ(cupYellow, 0.0f);
        }
        const engine::Rect collect = RectOf(std::string("SuccessView/") + SuccessView::c_collectButtonPath);
        EXPECT_GE(Share(collect.X + collect.Width * 0.1f, collect.Y + collect.Height * 0.5f, 2,
                        ScreenBuild::Palette::Play, 6),
                  0.6f);
        m_world.reset();
    }
}

}  // namespace
