// The results screen in the real game scene: rewards booked at opening, the panel's texts and badge, the
// gauge and the level-up exactly at the bar, and the collect button pressed by pointer.
#include <gtest/gtest.h>

#include "../game/match_fixture.h"
#include "core/save_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_state.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particle_system.h"
#include "engine/ui/ui_system.h"
#include "fx/sound_manager.h"
#include "game/inventory_manager.h"
#include "prefabs/screens/screens.h"
#include "screens/success_view.h"

namespace {

TEST(SuccessViewTexts, PositionsKillsAndArenaNotice) {
    struct Position {
        int position;
        const char* text;
    } positions[] = {{1, "YOU'RE FIRST"}, {2, "2nd"},   {3, "3rd"},  {4, "4th"},
                     {11, "11th"},        {21, "21th"}, {22, "22th"}};
    for (const auto& c : positions)
        EXPECT_EQ(SuccessView::PositionText(c.position), c.text);
    struct Count {
        int n;
        const char* text;
    } kills[] = {{0, "0 vehicles destroyed"},
                 {1, "1 vehicle destroyed"},
                 {2, "2 vehicles destroyed"},
                 {3, "3 vehicles destroyed"}};
    // Only a count of one takes the singular; zero reads as a plural.
    for (const auto& c : kills)
        EXPECT_EQ(SuccessView::DestroyedText(c.n), c.text);
    Count arenas[] = {{0, "New Arena Unlocked"}, {1, "Next Arena in 1 rank"}, {4, "Next Arena in 4 ranks"}};
    // Zero ranks left switches from the countdown wording to the unlocked notice.
    for (const auto& c : arenas)
        EXPECT_EQ(SuccessView::NextArenaText(c.n), c.text);
}

// Plays short matches by killing cars directly and then reads the results screen. Each test calls
// SetLevels before entering the game, so that the match is built from those levels. The lookup
// helpers take paths relative to the SuccessView and expect the object to exist, so they are for
// use once the screen is there.
class ResultsTest : public derby::test::MatchTest {
protected:
    // Two levels: the test arena, then another arena (so a level-up from the first unlocks a new one).
    void SetLevels(int experienceToNextLevel) {
        auto level = std::make_shared<LevelData>();
        level->Arena = "test_arena";
        level->OpponentsCount = 4;
        level->OpponentsCars = {"car_rally"};
        level->ExperienceToNextLevel = experienceToNextLevel;
        // A copy of the first level, so only the arena differs; the opponents and the experience
        // bar stay the same.
        auto next = std::make_shared<LevelData>(*level);
        next->Arena = "arena_bowl";
        m_scene.Levels->SetLevels({level, next});
    }
    // Searched anew on every call, so no test holds a pointer from before the screen existed. The
    // wait loops check the result for null.
    SuccessView* View() { return World().FindObjectOfType<SuccessView>(true); }
    std::string Label(const std::string& path) {
        return View()->GetTransform()->Find(path)->GetGameObject()->GetComponent<engine::Text>()->GetText();
    }
    engine::GameObject* Child(const std::string& path) {
        return View()->GetTransform()->Find(path)->GetGameObject();
    }
    // The gauge's filled share, from 0 to 1: 60 experience out of a bar of 200 gives 0.3.
    float Fill() {
        return Child("AllInfos/Data/GaugeContainer/Gauge/ContentGauge")
            ->GetComponent<engine::Image>()
            ->GetFillAmount();
    }
    // Plays a match that the player finishes at `position`: opponents die until `position` cars are left
    // (the player is credited `playerKills` kills), then the player dies unless it is the last car;
    // returns once the results screen is open.
    void PlayMatch(int position, int playerKills) {
        EnterGame();
        // The wait for the countdown is bounded, so a match that does not start fails at the check
        // below instead of hanging the test.
        for (int i = 0; i < 720 && !Cars().InGame(); ++i)
            StepFrame();
        ASSERT_TRUE(Cars().InGame());
        // With five cars, position 4 means one opponent dies before the player, and position 1
        // means all four do.
        const int opponentsKilled = Cars().CarsTotal() - position;
        int killed = 0;
        for (Car* car : Cars().GetCars()) {
            if (car->IsPlayer() || killed == opponentsKilled) continue;
            car->Kill();
            ++killed;
        }
        // Killing a car directly gives the player no credit, so the credited kills are raised
        // apart through the event. That lets a match have one dead opponent and still show "0
        // vehicles destroyed".
        for (int i = 0; i < playerKills; ++i)
            Car::OnPlayerKilledCar.Invoke();
        // The opponents' deaths get a frame of their own before the player's, which has to come
        // after them for the player to finish at the wanted position.
        StepFrame();
        // If an opponent is still alive, the player's death is what ends the player's match. At
        // position 1 only the player is left, and must stay alive.
        if (killed < Cars().CarsTotal() - 1) Cars().GetPlayerCar()->Kill();
        for (int i = 0; i < 600 && !(View() && View()->IsOpened()); ++i)
            StepFrame();
        ASSERT_TRUE(View()->IsOpened());
    }
    // Ends a running match with the player first and waits for the results.
    void PlayMatchFromRunningGame() {
        // The caller must already have entered the game and waited out the countdown. No kills are
        // credited here.
        for (Car* car : Cars().GetCars()) {
            if (!car->IsPlayer()) car->Kill();
        }
        for (int i = 0; i < 600 && !(View() && View()->IsOpened()); ++i)
            StepFrame();
        ASSERT_TRUE(View()->IsOpened());
    }
    // Taken from the current layout on each call, because the button moves with the screen size.
    // After a resize the layout has to be updated before this is asked.
    engine::Vector2 CollectButtonCentre() {
        auto* rect = Child(SuccessView::c_collectButtonPath)->GetComponent<engine::RectTransform>();
        const engine::Rect r = rect->GetWorldRect();
        return {r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f};
    }
    // Counts the voices instead of answering yes or no, so a test can tell one new bang from two.
    // Without a manager or a voices object the count is 0.
    static int VoicesPlaying(const std::string& id) {
        auto* sounds = Vosk::Sound::SoundManager::Instance();
        engine::GameObject* voices = sounds ? sounds->GetSourcesObject(id) : nullptr;
        int playing = 0;
        if (voices) {
            for (auto* source : voices->GetComponentsInChildren<engine::AudioSource>(true))
                playing += source->IsPlaying() ? 1 : 0;
        }
        return playing;
    }
    Vosk::Inventory::InventoryManager& Inventory() { return *Vosk::Inventory::InventoryManager::Instance(); }
};

TEST_F(ResultsTest, FirstPlaceShowsTheCupAndTheCollectButtonCreditsOnceByPointer) {
    SetLevels(1000);
    const int savedCoins = Inventory().GetCurrency("coin");
    PlayMatch(1, 2);
    EXPECT_EQ(Cars().PlayerPosition(), 1);
    EXPECT_EQ(Label("AllInfos/Data/Position/Label"), "YOU'RE FIRST");
    EXPECT_EQ(Label("AllInfos/Data/DestroyedVehicles/Label"), "2 vehicles destroyed");
    EXPECT_TRUE(Child("Cup")->ActiveSelf());
    // The badge is compared with the view's own colour fields, so the colours can be changed there
    // without touching the test.
    EXPECT_EQ(Child("AllInfos/Data/Position")->GetComponent<engine::Image>()->GetColor(),
              View()->m_firstColorBack);
    EXPECT_EQ(Child("AllInfos/Data/Position/PositionFront")->GetComponent<engine::Image>()->GetColor(),
              View()->m_firstColor);
    // The kill coins of the match plus the first place's coins; nothing credited yet.
    const int expected = 2 * 100 + 500;
    // Two kills at 100 and 500 for first place make 700, and the button must show the same sum as
    // the view holds.
    EXPECT_EQ(View()->CoinsTotal(), expected);
    EXPECT_EQ(Label(std::string(SuccessView::c_collectButtonPath) + "/Label"), std::to_string(expected));
    // Opening the screen books the experience, but the coins wait for the button.
    EXPECT_EQ(Inventory().GetCurrency("coin"), savedCoins);
    EXPECT_EQ(VoicesPlaying("cheer"), 0);
    StepSeconds(0.6f);
    EXPECT_TRUE(Child("ConfettiBlastRainbow")->GetComponent<engine::UIParticleSystem>()->IsAlive());
    EXPECT_EQ(VoicesPlaying("cheer"), 1);
    StepSeconds(3.0f);  // the first place's bang is over before the button
    // The count before the press is the baseline, since the check below looks for exactly one
    // more.
    const int bangsBefore = VoicesPlaying("bang");

    // Two quick presses on the button, at its place on the screen.
    const engine::Vector2 at = CollectButtonCentre();
    // On the frame clock the tap times are frame numbers, so the two presses land at frames 0 and
    // 3, both within the six frames stepped next.
    engine::ScriptedInput& input = ScriptInput(engine::ScriptedInput::Clock::Frames);
    input.Tap(0, at).Tap(3, at);
    StepFrames(6);
    EXPECT_TRUE(View()->Skipped());
    // The second press must do nothing: one bang, and further down one credit.
    EXPECT_EQ(VoicesPlaying("bang"), bangsBefore + 1);
    StepSeconds(1.1f);
    EXPECT_EQ(Inventory().GetCurrency("coin"), savedCoins + expected);
    // The match's temporary purse must be empty once its coins are in the saved amount, or they
    // would exist twice.
    EXPECT_EQ(Inventory().GetTempCurrency("coin"), 0);
    // The coins are booked while the results are still showing; the menu follows only later.
    EXPECT_EQ(m_scene.States->CurrentState(), "success");
    StepSeconds(1.0f);
    EXPECT_EQ(m_scene.States->CurrentState(), "menu");
    // Checked again after leaving, so that a late credit from the second press or from the change
    // of state would show.
    EXPECT_EQ(Inventory().GetCurrency("coin"), savedCoins + expected);
}

TEST_F(ResultsTest, FourthWithOneKillReachingTheBarExactlyLevelsUpIntoANewArena) {
    // Fourth place earns the row of position 5: 140 experience; 60 already earned make exactly 200.
    SetLevels(200);
    ProgressionManager::Instance()->AddExperience(60);
    auto* save = Vosk::Core::SaveManager::Instance();
    // Read before the match, because the level is raised as soon as the results open.
    const int level = save->GetLevel();
    PlayMatch(4, 1);
    EXPECT_EQ(Cars().PlayerPosition(), 4);
    // Booked before anything is shown.
    EXPECT_EQ(save->GetLevel(), level + 1);
    // Reaching the bar exactly counts as a level-up: 60 + 140 - 200 leaves 0 towards the next
    // level.
    EXPECT_EQ(ProgressionManager::Instance()->GetCurrentExperience(), 0);
    EXPECT_EQ(Label("AllInfos/Data/Position/Label"), "4th");
    EXPECT_EQ(Label("AllInfos/Data/DestroyedVehicles/Label"), "1 vehicle destroyed");
    // The save already holds the new level, but the panel starts from the old one so that the
    // gauge can play the rise.
    EXPECT_EQ(Label("AllInfos/Rank/Label"), "Round " + std::to_string(level));
    EXPECT_FALSE(Child("Cup")->ActiveSelf());
    EXPECT_EQ(Child("AllInfos/Data/Position")->GetComponent<engine::Image>()->GetColor(),
              View()->m_lastColorBack);
    EXPECT_FALSE(Child("AllInfos/Data/NextArenaLabel")->ActiveSelf());
    const std::string left = "AllInfos/Data/GaugeContainer/Gauge/IcoLeft/Label";
    const std::string right = "AllInfos/Data/GaugeContainer/Gauge/IcoRight/Label";
    EXPECT_EQ(Label(left), std::to_string(level));
    EXPECT_EQ(Label(right), std::to_string(level + 1));
    // The gauge starts at the experience held before the match, not at the amount after it.
    EXPECT_NEAR(Fill(), 60.0f / 200.0f, 1e-4f);
    // 100 for the one kill and 120 for the place.
    EXPECT_EQ(View()->CoinsTotal(), 100 + 120);

    StepSeconds(1.9f);  // the gauge fills from 0.5 s to 2 s... nearly full, no notice yet
    // Filling evenly from 0.3 to 1 over that 1.5 s, the gauge would be at about 0.95 after 1.9 s.
    EXPECT_GT(Fill(), 0.9f);
    EXPECT_FALSE(Child("AllInfos/Data/NextArenaLabel")->ActiveSelf());
    // That makes 2.1 s in all, just past the end of the filling, when the level-up is shown.
    StepSeconds(0.2f);
    EXPECT_TRUE(Child("AllInfos/Data/NextArenaLabel")->ActiveSelf());
    EXPECT_EQ(Label("AllInfos/Data/NextArenaLabel/Label"), "New Arena Unlocked");
    // Both level labels move up by one and the gauge restarts empty, matching the 0 experience
    // left over.
    EXPECT_EQ(Label(left), std::to_string(level + 1));
    EXPECT_EQ(Label(right), std::to_string(level + 2));
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_TRUE(Child("ConfettiShowerRainbow")->GetComponent<engine::UIParticleSystem>()->IsPlaying());
}

TEST_F(ResultsTest, BelowTheBarTheExperienceIsAddedAndTheLevelStays) {
    SetLevels(1000);
    auto* save = Vosk::Core::SaveManager::Instance();
    const int level = save->GetLevel();
    PlayMatch(4, 0);
    EXPECT_EQ(save->GetLevel(), level);
    // Nothing was earned beforehand, so this is the match's 140 alone, well under the bar of 1000.
    EXPECT_EQ(ProgressionManager::Instance()->GetCurrentExperience(), 140);
    EXPECT_EQ(Label("AllInfos/Data/DestroyedVehicles/Label"), "0 vehicles destroyed");
    // Past the 2 s at which the gauge stops, so the fill read next is the final one: 140 / 1000 =
    // 0.14.
    StepSeconds(2.5f);
    EXPECT_NEAR(Fill(), 0.14f, 1e-4f);
    EXPECT_FALSE(Child("AllInfos/Data/NextArenaLabel")->ActiveSelf());
}

TEST_F(ResultsTest, TheCollectButtonStaysOnScreenAndTakesThePointerInPortraitAndLandscape) {
    SetLevels(1000);
    PlayMatch(2, 0);
    StepSeconds(0.6f);  // the fade-in is over
    for (engine::Vector2 screen :
         {engine::Vector2{540, 960}, engine::Vector2{960, 540}, engine::Vector2{1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        auto& app = World().GetApplication();
        app.ScreenWidth = static_cast<int>(screen.x);
        app.ScreenHeight = static_cast<int>(screen.y);
        app.SafeArea = {0, 0, screen.x, screen.y};
        auto& ui = World().GetSystem<engine::UiSystem>();
        // No frame is stepped after the resize, so the layout is brought up to date here; the
        // centre and the raycast both depend on it.
        ui.UpdateLayout();
        const engine::Vector2 at = CollectButtonCentre();
        EXPECT_GT(at.x, 0.0f);
        EXPECT_LT(at.x, screen.x);
        EXPECT_GT(at.y, 0.0f);
        EXPECT_LT(at.y, screen.y);
        engine::Graphic* hit = ui.Raycast(at);
        // An assertion that stops the test, because the checks below use the pointer.
        ASSERT_NE(hit, nullptr);
        // The graphic under the pointer must belong to a button, and by its name to the collect
        // button, so nothing laid over it takes the press.
        EXPECT_NE(hit->GetComponentInParent<engine::Button>(), nullptr);
        EXPECT_EQ(hit->GetGameObject()->GetName(), "PlayButton");
    }
}

TEST_F(ResultsTest, HudAndResultsKeepTheirPartsOnScreenAndApartInBothOrientations) {
    SetLevels(1000);
    // A missing object is reported and gives an empty rectangle, so the remaining parts are still
    // checked.
    auto rectOf = [&](const std::string& path) {
        engine::GameObject* go = World().Find("UICanvas/" + path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<engine::RectTransform>()->GetWorldRect() : engine::Rect{};
    };
    // Strict comparisons again, so parts may touch along an edge.
    auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
    };
    // Works on whichever screen is open. It leaves the application at 960x540, so what follows the
    // first call runs in landscape until the next call resets the size.
    auto check = [&](const std::vector<std::string>& parts) {
        for (engine::Vector2 screen : {engine::Vector2{540, 960}, engine::Vector2{960, 540}}) {
            SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
            auto& app = World().GetApplication();
            app.ScreenWidth = static_cast<int>(screen.x);
            app.ScreenHeight = static_cast<int>(screen.y);
            app.SafeArea = {0, 0, screen.x, screen.y};
            StepFrames(2);  // orientation layouts follow the screen in their update
            World().GetSystem<engine::UiSystem>().UpdateLayout();
            for (size_t i = 0; i < parts.size(); ++i) {
                const engine::Rect r = rectOf(parts[i]);
                // Half a pixel of slack on every side keeps rounding in the layout from failing
                // the test.
                EXPECT_TRUE(r.X >= -0.5f && r.Y >= -0.5f && r.X + r.Width <= screen.x + 0.5f &&
                            r.Y + r.Height <= screen.y + 0.5f)
                    << parts[i] << " leaves the screen";
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(overlap(r, rectOf(parts[j]))) << parts[i] << " covers " << parts[j];
            }
        }
    };
    EnterGame();
    for (int i = 0; i < 720 && !Cars().InGame(); ++i)
        StepFrame();
    check({"InGameView/CarsCounterPanel", "InGameView/DamageState", "InGameView/VirtualStick",
           "InGameView/MessageLogBloc"});
    // The match is already running after the HUD check, so it is ended from here rather than
    // entered again. Finishing first also brings up the cup, which is one of the parts checked
    // below.
    PlayMatchFromRunningGame();
    StepSeconds(1.0f);  // the panel's pop-in is over
    check({"SuccessView/Cup", "SuccessView/AllInfos", "SuccessView/NextButton/PlayButton"});
}

}  // namespace
