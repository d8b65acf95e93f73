// The in-game HUD in the real game scene: the countdown drives the match start, the stick shows half way,
// kills feed the reward text and the kill feed, and the damage display follows the player's car.
#include <gtest/gtest.h>

#include <optional>

#include "../game/match_fixture.h"
#include "bonuses/bonus_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "fx/sound_manager.h"
#include "input/virtual_stick.h"
#include "screens/cars_counter.h"
#include "screens/count_down.h"
#include "screens/damage_state.h"
#include "screens/in_game_view.h"
#include "screens/message_log.h"
#include "screens/message_log_bloc.h"
#include "screens/reward_text_ingame.h"
#include "ui/ui_manager.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"
#include "vehicles/pilot.h"

namespace {

// Plays whole matches through the real scene. The HUD is looked up afresh on each call, closed or
// open, and the waiting helpers count frames with a limit, so a screen that never arrives ends in
// a failed check and not in a hang.
class InGameViewTest : public derby::test::MatchTest {
protected:
    InGameView* Hud() { return World().FindObjectOfType<InGameView>(true); }
    double Now() { return World().GetTime().GameTime; }
    // Some voice of the sound `id` is playing.
    static bool Playing(const std::string& id) {
        // A sound can have several voices under one object, and one of them playing is enough. No
        // sound manager, or no voices for the id, counts as not playing.
        auto* sounds = Vosk::Sound::SoundManager::Instance();
        engine::GameObject* voices = sounds ? sounds->GetSourcesObject(id) : nullptr;
        if (!voices) return false;
        for (auto* source : voices->GetComponentsInChildren<engine::AudioSource>(true)) {
            if (source->IsPlaying()) return true;
        }
        return false;
    }
    std::string CountText() { return Hud()->GetCountDown()->GetLabel()->GetText(); }
    // Enters "game" and steps until the HUD has opened (the garage screen fades out first).
    void OpenHud() {
        // Waits at most 300 frames, 5 s at 60 a second, and returns quietly when that runs out.
        // Tests that depend on the HUD being open have to check it themselves.
        EnterGame();
        for (int i = 0; i < 300 && !(Hud() && Hud()->IsOpened()); ++i)
            StepFrame();
    }
    // Steps until the match has started (at most 12 s).
    void RunToStart() {
        // Also returns quietly at its limit, so a test that needs a running match should check
        // InGame afterwards.
        for (int i = 0; i < 720 && !Cars().InGame(); ++i)
            StepFrame();
    }
    // Counts the cars other than the player's in list order, and gives null past the last one. In
    // a match of four cars the valid indexes are 0 to 2. Wrecked cars still count, so an index
    // names the same car before and after a kill.
    Car* Opponent(size_t index) {
        size_t seen = 0;
        for (Car* car : Cars().GetCars()) {
            if (car->IsPlayer()) continue;
            if (seen++ == index) return car;
        }
        return nullptr;
    }
};

TEST_F(InGameViewTest, TheCountdownStartsTheMatchSevenSecondsInAndTheStickShowsAfterThree) {
    OpenHud();
    const double opened = Now();
    ASSERT_NE(Hud(), nullptr);
    ASSERT_TRUE(Hud()->IsOpened());
    VirtualStick* stick = Hud()->GetStick();
    ASSERT_NE(stick, nullptr);
    EXPECT_FALSE(stick->GetGameObject()->ActiveSelf());

    // Each entry keeps the time its text was first seen and is not overwritten while that text
    // stays up, so it marks the moment of the change. An entry left empty means the text never
    // came.
    std::optional<double> shown[4];  // "3", "2", "1", "CRASH"
    std::optional<double> stickShown, started;
    // Ends at the match start, or after 600 frames if the match never starts; the asserts after
    // the loop then report what is missing.
    for (int frame = 0; frame < 60 * 10 && !started; ++frame) {
        StepFrame();
        const std::string text = CountText();
        const char* names[4] = {"3", "2", "1", "CRASH"};
        for (int i = 0; i < 4; ++i) {
            if (!shown[i] && text == names[i]) {
                shown[i] = Now();
                // Each number beeps as it shows; "CRASH" has its own beep.
                EXPECT_TRUE(Playing(i < 3 ? "bip1" : "bip2")) << names[i];
            }
        }
        if (!stickShown && stick->GetGameObject()->ActiveSelf()) stickShown = Now();
        if (Cars().InGame()) {
            started = Now();
            EXPECT_TRUE(Playing("game-loop"));
        }
        // Never before the countdown is over.
        if (!shown[3]) {
            EXPECT_FALSE(Cars().InGame());
        }
    }
    // These checks come before the values are dereferenced below, since reading an empty optional
    // is undefined.
    for (auto& s : shown)
        ASSERT_TRUE(s.has_value());
    ASSERT_TRUE(stickShown && started);
    // "3" appears three seconds into the countdown, so its start is worked out backwards: if "3"
    // came at 10.0, the countdown began at 7.0, "2" is due at 11.0 and the match at 14.0.
    const double countdownStart = *shown[0] - 3.0;
    const double frame = 1.0 / 60.0;
    // Each row pairs a measured interval with the expected one. Most count from the countdown's
    // start; the last counts from the HUD's opening, where 0.7 s of intro and 7.0 s of countdown
    // make 7.7.
    struct Mark {
        const char* what;
        double at, expected;
    } marks[] = {
        {"countdown starts after the intro shot", countdownStart - opened, 0.7 + 2 * frame},
        {"\"2\"", *shown[1] - countdownStart, 4.0},
        {"\"1\"", *shown[2] - countdownStart, 5.0},
        {"\"CRASH\"", *shown[3] - countdownStart, 6.0},
        {"the match starts", *started - countdownStart, 7.0},
        {"the stick shows after \"3\"", *stickShown - *shown[0], 1.5},
        {"match start from opening", *started - opened, 7.7},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.what);
        // Times are sampled once a frame, so a change can be seen late. The tolerance of two and a
        // half frames is about 42 ms.
        EXPECT_NEAR(m.at, m.expected, 2.5 * frame);
    }
    // The countdown hides itself once it is over.
    EXPECT_FALSE(Hud()->GetCountDown()->GetGameObject()->ActiveSelf());
    // Leaving the match stops the loop.
    m_scene.States->ChangeState("menu");
    StepFrame();
    EXPECT_FALSE(Playing("game-loop"));
}

TEST_F(InGameViewTest, LeavingDuringTheCountdownNeverStartsTheMatch) {
    OpenHud();
    for (int i = 0; i < 600 && CountText() != "CRASH"; ++i)
        StepFrame();
    ASSERT_EQ(CountText(), "CRASH");
    // "CRASH" shows 6.0 s into the countdown, so this brings it to about 6.6 s of the 7.0 it
    // needs.
    StepSeconds(0.6f);
    // The reset key 0.4 s before the start: the HUD's fade-out (0.5 s) outlasts the countdown.
    GameManager::Instance()->ResetGame();
    // 120 frames are 2 s, well past the moment the match would have started. The check runs after
    // each frame, so a match that started and stopped again would also be caught.
    for (int i = 0; i < 120; ++i) {
        StepFrame();
        ASSERT_FALSE(Cars().InGame());
    }
    EXPECT_EQ(m_scene.States->CurrentState(), "menu");
}

TEST_F(InGameViewTest, OnlyHoldingRLeavesTheRound) {
    // Key presses are scheduled ahead in seconds on the script's own clock, and take effect as the
    // frames are stepped past them.
    auto& keys = ScriptInput(engine::ScriptedInput::Clock::Seconds);
    OpenHud();
    RunToStart();
    ASSERT_TRUE(Cars().InGame());
    const double at = keys.Now();
    keys.KeyPress(at + 0.1, engine::Key::R, 0.3);  // a tap: the round goes on
    StepSeconds(1.0f);
    EXPECT_EQ(m_scene.States->CurrentState(), "game");
    // The press begins 0.1 s from now and lasts a little longer than the hold needs. If the hold
    // time were 1 s, the first check would come at 0.5 s with the key down for 0.4 s, and the
    // second at 1.5 s, after the hold completed at 1.1 s.
    keys.KeyPress(keys.Now() + 0.1, engine::Key::R, GameManager::c_leaveHoldTime + 0.2);
    StepSeconds(GameManager::c_leaveHoldTime * 0.5f);
    EXPECT_EQ(m_scene.States->CurrentState(), "game") << "not before the hold is long enough";
    StepSeconds(GameManager::c_leaveHoldTime);
    EXPECT_EQ(m_scene.States->CurrentState(), "menu");
}

TEST_F(InGameViewTest, ASecondKillTextReplacesTheFirstAndStaysTwoSecondsFromItsArrival) {
    EnterGame();
    RunToStart();
    RewardTextIngame* reward = Hud()->GetRewardText();
    // The event is raised directly, so the text can be tested without wrecking a car or waiting
    // for a real hit.
    Car::OnPlayerKilledCar.Invoke();
    const std::string firstText = reward->GetLabel()->GetText();
    EXPECT_TRUE(reward->GetGameObject()->ActiveSelf());
    StepSeconds(1.5f);
    Car::OnPlayerKilledCar.Invoke();
    const std::string secondText = reward->GetLabel()->GetText();
    for (const std::string& text : {firstText, secondText}) {
        // The text is one of four phrases and the second may repeat the first, so each is checked
        // against the list and the two are not compared with each other.
        EXPECT_TRUE(text == "OMG" || text == "TAKE DOWN" || text == "AWESOME" || text == "GREAT") << text;
    }
    const engine::Color color = reward->GetLabel()->GetColor();
    EXPECT_FLOAT_EQ(color.r, Hud()->m_colorKill.r);
    EXPECT_FLOAT_EQ(color.g, Hud()->m_colorKill.g);
    StepSeconds(1.0f);  // 2.5 s after the first, 1 s after the second
    // A hide timer left over from the first text would have fired at 2.0 s and hidden the second;
    // being visible at 2.5 s shows that the time restarted.
    EXPECT_TRUE(reward->GetGameObject()->ActiveSelf());
    StepSeconds(1.1f);
    EXPECT_FALSE(reward->GetGameObject()->ActiveSelf());
}

TEST(InGameViewBonus, EachBonusHasItsTextAndColour) {
    // A bare view without a world is enough, since the lookup needs nothing but these colours. All
    // four differ, so a bonus given the wrong colour cannot pass unnoticed.
    InGameView view;
    view.m_colorKill = {1, 0, 0, 1};
    view.m_colorBonus = {1, 1, 0, 1};
    view.m_colorHeal = {0, 1, 0, 1};
    view.m_colorOther = {0, 0, 1, 1};
    struct Case {
        const char* id;
        const char* text;
        engine::Color color;
    } cases[] = {
        {"bonus_heal", "REPAIR", view.m_colorHeal}, {"bonus_gun", "GUNS", view.m_colorKill},
        {"bonus_size", "BIGGY", view.m_colorBonus}, {"bonus_ball", "ZORBY", view.m_colorOther},
        {"bonus_unknown", "", view.m_colorBonus},   {"", "", view.m_colorBonus},
    };
    // An unknown id and an empty one both give an empty text, and the colour is still set, to the
    // bonus colour. The colour comes back through the second argument.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        engine::Color color;
        EXPECT_EQ(view.BonusText(c.id, color), c.text);
        EXPECT_EQ(color, c.color);
    }
}

TEST_F(InGameViewTest, KilledCarsFeedTheKillFeedInTheirColourEvenAfterThePlayerDied) {
    EnterGame();
    RunToStart();
    MessageLogBloc* feed = Hud()->GetLogs();
    Car* first = Opponent(0);
    first->Kill();
    ASSERT_EQ(feed->GetLines().size(), 1u);
    const std::string text = feed->GetLines()[0]->GetComponentInChildren<engine::Text>(true)->GetText();
    // The line starts with the login inside the car's colour tag; what follows the prefix has to
    // equal one of the kill phrases in full.
    const std::string prefix =
        MessageLog::ColorTag(first->Color()) + first->GetPilot()->Login() + "</color> ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    bool known = false;
    for (const char* phrase : InGameView::c_killPhrases)
        known = known || text.substr(prefix.size()) == phrase;
    EXPECT_TRUE(known) << text;

    Cars().GetPlayerCar()->Kill();  // the player's own death is a line too
    Opponent(1)->Kill();
    // One line each for the first opponent, the player and the second opponent. No frame is
    // stepped between the kills, so no line has had time to leave.
    EXPECT_EQ(feed->GetLines().size(), 3u);
}

TEST(DamageStateColour, ZoneConditionThresholds) {
    DamageState state;
    state.m_green = {0, 1, 0, 1};
    state.m_orange = {1, 0.5f, 0, 1};
    state.m_red = {1, 0, 0, 1};
    const engine::Color black{0, 0, 0, 1};
    // The lower bound belongs to the better colour: 0.65 is still green and 0.25 still orange,
    // while 0.6499 and 0.2499 drop one step. Anything above zero is red, and zero or less is
    // black.
    struct Case {
        float condition;
        engine::Color expected;
    } cases[] = {{1.0f, state.m_green},   {0.65f, state.m_green}, {0.6499f, state.m_orange},
                 {0.25f, state.m_orange}, {0.2499f, state.m_red}, {0.01f, state.m_red},
                 {0.0f, black},           {-0.01f, black}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(state.ZoneColor(c.condition), c.expected);
    }
}

TEST_F(InGameViewTest, TheDamageDisplayFollowsThePlayersCarAndRebindsForTheNextMatch) {
    OpenHud();
    DamageState* display = Hud()->GetDamageState();
    Car* player = Cars().GetPlayerCar();
    ASSERT_EQ(display->GetDamages(), player->GetDamages());
    // Reads the image on each call, so it shows the colour at that moment and not the one from
    // when the lambda was made.
    auto zoneColour = [&](const char* zone) {
        return display->GetTransform()
            ->Find(std::string("Background/") + zone)
            ->GetGameObject()
            ->GetComponent<engine::Image>()
            ->GetColor();
    };
    EXPECT_EQ(zoneColour("FrontL"), display->m_green);
    CarDamages* damages = player->GetDamages();
    // With a multiplier of 1 the 0.5 counts as given, which leaves the zone at a condition of 0.5,
    // between the 0.25 and 0.65 thresholds, so orange.
    damages->SetMultiplier(1.0f);
    // Applied at the zone's own point, so the zone beside it stays green. No frame is stepped
    // before the check: the display has to react to the damage at once.
    damages->AddDamage(damages->GetPointByName("FrontL")->GetTransform()->GetPosition(), 0.5f);
    EXPECT_EQ(zoneColour("FrontL"), display->m_orange);
    EXPECT_EQ(zoneColour("FrontR"), display->m_green);

    // Next match: back to the menu and into a new game with a new player car.
    m_scene.States->ChangeState("menu");
    StepSeconds(1.5f);
    EnterGame();
    StepSeconds(1.5f);
    Car* next = Cars().GetPlayerCar();
    ASSERT_NE(next, nullptr);
    // The display pointer is the one from the first match: the HUD object is kept, and has to let
    // go of the old car's damages and take up the new one's.
    EXPECT_EQ(display->GetDamages(), next->GetDamages());
    EXPECT_EQ(zoneColour("FrontL"), display->m_green);
}

}  // namespace

namespace {

TEST_F(InGameViewTest, ABonusTakenByThePlayerShowsItsRewardTextUntilTheHudCloses) {
    EnterGame();
    RunToStart();
    BonusManager* bonuses = BonusManager::Instance();
    ASSERT_NE(bonuses, nullptr);
    // Given through the manager, so the player's car does not have to drive to a bonus.
    bonuses->TakeBonus(Cars().GetPlayerCar(), BonusIds::Heal);
    RewardTextIngame* reward = Hud()->GetRewardText();
    EXPECT_TRUE(reward->GetGameObject()->ActiveSelf());
    EXPECT_EQ(reward->GetLabel()->GetText(), "REPAIR");
    EXPECT_EQ(reward->GetLabel()->GetColor(), Hud()->m_colorHeal);

    // Once the HUD has closed its handlers are gone: kills no longer reach the feed.
    m_scene.States->ChangeState("menu");
    StepSeconds(1.0f);
    EXPECT_FALSE(Hud()->IsOpened());
    // The feed may still hold lines from the match, so the count is compared with itself and not
    // with zero.
    const size_t lines = Hud()->GetLogs()->GetLines().size();
    Car::OnCarKilled.Invoke("Ghost", engine::Color(1, 1, 1), true);
    EXPECT_EQ(Hud()->GetLogs()->GetLines().size(), lines);
}

}  // namespace

TEST_F(InGameViewTest, TheCounterReadsOutOnceThePlayersCarIsWrecked) {
    OpenHud();
    RunToStart();
    auto* counter = World().FindObjectOfType<CarsCounter>(true);
    ASSERT_NE(counter, nullptr);
    auto* label = counter->GetComponent<engine::Text>();
    // The counter brings its text up to date in a frame and not at the kill, so each change is
    // followed by a step before the label is read.
    StepFrame();
    EXPECT_EQ(label->GetText(), "4/4");
    Opponent(1)->Kill();
    Opponent(2)->Kill();
    StepFrame();
    EXPECT_EQ(label->GetText(), "2/4");
    // One opponent is left standing here, so a plain count would give 1/4.
    Cars().GetPlayerCar()->Kill();
    StepFrame();
    EXPECT_EQ(label->GetText(), "OUT") << "not 1/4, which reads as the last car standing";
}
