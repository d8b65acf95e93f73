// Every screen on a landscape window (960x540), drawn through the GL backend: the menu, the garage (a car
// owned and one not), the settings and message pop-ups, the countdown, a match under way and the results
// of a won and a lost round. On each, the screen's controls and panels stay inside the window, the ones
// that must not cover each other do not, and the HUD's corner panels are not oversized. Set
// DERBY_SCREENSHOT_DIR to keep the frames ("*_landscape").
#include <cstdlib>
#include <string>
#include <vector>

#include "core/state_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/cars_manager.h"
#include "game/inventory_manager.h"
#include "game/progression_manager.h"
#include "prefabs/game_scene.h"
#include "screens/car_pointer.h"
#include "screens/garage_view.h"
#include "support/gl_render_fixture.h"
#include "ui/ui_manager.h"
#include "vehicles/car.h"

namespace {

// Each test opens its own game with OpenLandscapeGame, brings up a screen, lets it settle for a
// number of frames and then measures rectangles. The checks use layout and not pixels, so they
// hold whether or not screenshots are kept.
class LandscapeScreensRenderTest : public derby::test::GlRenderTest {
protected:
    static constexpr int c_w = 960, c_h = 540;

    // Replaces the world, so pointers into an earlier one are no longer valid. The window and the
    // application get their size before the scene is built, so that its first layout already uses
    // the landscape shape. The 40 frames let the menu settle.
    GameScene OpenLandscapeGame() {
        m_world = std::make_unique<engine::World>();
        EXPECT_TRUE(m_context->Resize(c_w, c_h));
        auto& app = m_world->GetApplication();
        app.ScreenWidth = c_w;
        app.ScreenHeight = c_h;
        app.SafeArea = {0, 0, static_cast<float>(c_w), static_cast<float>(c_h)};
        std::string why;
        // If no backend can be made, the reason goes into the failure message and the scene is
        // still built, without a backend being set.
        auto backend = engine::platform::GlRenderBackend::Create(&why);
        EXPECT_TRUE(backend) << why;
        if (backend) Render().SetBackend(std::move(backend));
        GameScene scene = BuildGameScene(*m_world);
        Frames(40);
        return scene;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            RenderFrame();
    }
    void Keep(const std::string& name) {
        // Without the variable nothing is written and the call has no effect on the test.
        if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/" + name + "_landscape.png"));
        }
    }
    engine::Rect RectOf(const std::string& path) {
        engine::GameObject* go = m_world->Find("UICanvas/" + path);
        // A missing object is reported by its path and gives an empty rectangle, so the remaining
        // paths are still checked.
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<engine::RectTransform>()->GetWorldRect() : engine::Rect{};
    }
    // The comparisons are strict, so rectangles that share an edge do not overlap: one from 0 to
    // 100 and one starting at 100 are apart.
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
    }
    // Every named rectangle lies inside the window (a pixel of slack for rounding).
    void ExpectInside(const std::vector<std::string>& paths) {
        // Rectangles are measured after a fresh layout. ExpectApart does not run one itself, so
        // the tests call ExpectInside before it.
        m_world->GetSystem<engine::UiSystem>().UpdateLayout();
        for (const std::string& path : paths) {
            const engine::Rect r = RectOf(path);
            // With the slack, x may run from -1 to 961 and y from -1 to 541.
            EXPECT_TRUE(r.X >= -1.0f && r.Y >= -1.0f && r.X + r.Width <= c_w + 1.0f &&
                        r.Y + r.Height <= c_h + 1.0f)
                << path << " at (" << r.X << ", " << r.Y << ") size (" << r.Width << ", " << r.Height << ")";
        }
    }
    void ExpectApart(const std::vector<std::pair<std::string, std::string>>& pairs) {
        for (const auto& [a, b] : pairs)
            EXPECT_FALSE(Overlap(RectOf(a), RectOf(b))) << a << " covers " << b;
    }
    // Enters a match and steps until it runs (the countdown done).
    void EnterMatch(GameScene& scene) {
        // Goes by way of the garage and gives that screen 60 frames. The call returns right after
        // the change to the game, so callers step through the countdown themselves.
        scene.States->ChangeState("garage");
        Frames(60);
        ProgressionManager::Instance()->EquipCar(ProgressionManager::Instance()->GetEquipedCar());
        scene.States->ChangeState("game");
    }
};

TEST_F(LandscapeScreensRenderTest, MenuGarageAndPopUpsFitTheWindow) {
    GameScene scene = OpenLandscapeGame();
    Keep("menu");
    ExpectInside({"MenuView/SafeArea/Title", "MenuView/SafeArea/LaunchButton",
                  "MenuView/SafeArea/GarageButton", "MenuView/SafeArea/SettingsButton",
                  "WalletView/SafeArea/Wallet"});
    ExpectApart({{"MenuView/SafeArea/Title", "MenuView/SafeArea/LaunchButton"},
                 {"MenuView/SafeArea/LaunchButton", "MenuView/SafeArea/GarageButton"},
                 {"MenuView/SafeArea/Title", "WalletView/SafeArea/Wallet"}});

    scene.States->ChangeState("garage");
    Frames(150);
    Keep("garage");
    ExpectInside({"GarageView/All/LeftArrow", "GarageView/All/RightArrow", "GarageView/All/PlayButton",
                  "GarageView/All/ColorsAndStats", "GarageView/All/CarName",
                  "GarageView/All/SettingsButton"});
    ExpectApart({{"GarageView/All/PlayButton", "GarageView/All/ColorsAndStats"},
                 {"GarageView/All/CarName", "WalletView/SafeArea/Wallet"}});

    auto* garage = m_world->FindObjectOfType<GarageView>(true);
    ASSERT_NE(garage, nullptr);
    // Too little for the car shown next, so that pressing buy leads to the message and not to a
    // purchase.
    Vosk::Inventory::InventoryManager::Instance()->SetCurrency("coin", 10);
    // Two presses move two cars away from the equipped one, to a car that is not owned and so
    // shows the buy button.
    garage->OnRightArrowClicked();
    garage->OnRightArrowClicked();
    Frames(120);
    Keep("garage_locked");
    ExpectInside({"GarageView/All/BuyButton"});
    garage->OnBuyButtonClicked();  // more than the 10 coins: the message pop-up
    Frames(30);
    Keep("message");
    ExpectInside({"MessageView/PopUp"});
    // Closed before the settings open, so the two pop-ups are not on screen together in the kept
    // frame.
    Vosk::UI::UIManager::Instance()->CloseView("message");
    Frames(30);

    Vosk::UI::UIManager::Instance()->OpenViewAdditive("settings", {});
    Frames(40);
    Keep("settings");
    ExpectInside({"SettingsView/PopUp"});
}

TEST_F(LandscapeScreensRenderTest, CountdownAndMatchHudFitTheWindow) {
    GameScene scene = OpenLandscapeGame();
    // Drawing is off while the game is merely stepped, and goes on again just before a frame is
    // kept.
    Render().SetDrawing(false);
    EnterMatch(scene);
    // Until "2" shows.
    for (int i = 0; i < 1200; ++i) {
        RenderFrame();
        engine::GameObject* label = m_world->Find("UICanvas/InGameView/CountDown/Text");
        if (label && label->ActiveInHierarchy() && label->GetComponent<engine::Text>()->GetText() == "2")
            break;
    }
    Frames(10);  // popped in
    Render().SetDrawing(true);
    Frames(2);
    Keep("countdown");
    // Checked twice, during the countdown and in the running match, because the HUD has to fit at
    // both times.
    const std::vector<std::string> hud = {"InGameView/CarsCounterPanel", "InGameView/DamageState",
                                          "InGameView/VirtualStick"};
    ExpectInside(hud);
    // The corner panels keep about the share of the height they have on a portrait phone (a sixth),
    // instead of a quarter or more of a short landscape window.
    EXPECT_LE(RectOf("InGameView/DamageState").Height, c_h * 0.22f);
    EXPECT_LE(RectOf("InGameView/CarsCounterPanel").Height, c_h * 0.1f);
    ExpectApart({{"InGameView/CarsCounterPanel", "InGameView/DamageState"},
                 {"InGameView/MessageLogBloc", "InGameView/DamageState"},
                 {"InGameView/VirtualStick", "InGameView/DamageState"}});
    Render().SetDrawing(false);
    // 720 frames are 12 s at 60 a second. From "2" to the start takes about 3 s, so the match has
    // been running for some time when the frame is kept.
    for (int i = 0; i < 60 * 12; ++i)
        RenderFrame();
    Render().SetDrawing(true);
    Frames(2);
    Keep("match");
    ExpectInside(hud);
    // Every login shown sits wholly inside the window.
    for (auto* pointer : m_world->FindObjectsOfType<CarPointer>()) {
        engine::GameObject* nick = pointer->GetNickName();
        // Pointers whose login is not on show have nothing to measure and are passed over.
        if (!nick || !nick->ActiveInHierarchy()) continue;
        const engine::Rect r = nick->GetComponent<engine::RectTransform>()->GetWorldRect();
        // Tests the top and bottom edges, without the pixel of slack that ExpectInside allows.
        EXPECT_TRUE(r.Y >= 0.0f && r.Y + r.Height <= c_h) << nick->GetComponent<engine::Text>()->GetText();
    }
}

TEST_F(LandscapeScreensRenderTest, ResultsOfAWonAndALostRoundFitTheWindow) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        GameScene scene = OpenLandscapeGame();
        Render().SetDrawing(false);
        EnterMatch(scene);
        CarsManager* cars = CarsManager::Instance();
        // Steps out the countdown, since cars are to be wrecked in a running match; the assert
        // below catches a countdown that did not end in time.
        for (int i = 0; i < 1200 && !cars->InGame(); ++i)
            RenderFrame();
        ASSERT_TRUE(cars->InGame());
        // One condition serves both rounds. When win is true, the cars that are not the player's
        // are wrecked and the player is left; when it is false, only the player's car is.
        for (Car* car : cars->GetCars())
            if (car->IsPlayer() != win) car->Kill();
        // Both outcomes lead to the state named "success", so the same wait and the same view
        // serve a lost round too.
        for (int i = 0; i < 600 && scene.States->CurrentState() != "success"; ++i)
            RenderFrame();
        ASSERT_EQ(scene.States->CurrentState(), "success");
        // Time for the results to finish appearing, so that the rectangles are measured at rest.
        Frames(150);
        Render().SetDrawing(true);
        Frames(3);
        Keep(win ? "results_win" : "results_loss");
        ExpectInside({"SuccessView/AllInfos", "SuccessView/NextButton", "WalletView/SafeArea/Wallet",
                      "SuccessView/AllInfos/Data/Position", "SuccessView/AllInfos/Data/GaugeContainer"});
        ExpectApart({{"SuccessView/AllInfos", "SuccessView/NextButton"},
                     {"SuccessView/AllInfos/Data/Position", "WalletView/SafeArea/Wallet"}});
        // The cup is checked for the won round alone.
        if (win) {
            ExpectInside({"SuccessView/Cup"});
            ExpectApart(
                {{"SuccessView/AllInfos", "SuccessView/Cup"}, {"SuccessView/Cup", "SuccessView/NextButton"}});
        }
        // Ends this world before the next pass builds another. Assigning over it would create the
        // new world while the old one still existed, and the managers are reached through shared
        // Instance calls.
        m_world.reset();
    }
}

}  // namespace
