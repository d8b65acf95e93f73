/*
 * Drives the settings and message pop-ups through the whole UI, by clicks on named paths and
 * stepped time, and checks what the player sees against what is stored. The settings tests open
 * the view from the menu, then compare each switch with the save store, the master volume or the
 * prefs file, and watch the time scale that the open view holds at zero. The message tests open
 * their view directly with a parameter and follow it through fade-in, display time and closing.
 * Both depend on stepping far enough for a fade to end before the next check, since opening and
 * closing are not instant. One plain test checks the filter for web addresses without any scene.
 */
#include <gtest/gtest.h>

#include "core/save_manager.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/scene/time.h"
#include "engine/storage/prefs.h"
#include "engine/ui/canvas_group.h"
#include "input/drive_keys.h"
#include "screens/message_view.h"
#include "screens/screens_fixture.h"
#include "screens/settings_pop_up.h"
#include "screens/settings_view.h"
#include "support/temp_dir.h"
#include "ui/pop_up.h"
#include "ui/toggle_button.h"
#include "ui/ui_settings.h"

namespace {

using derby::test::ScreensTest;

class SettingsTest : public ScreensTest {
protected:
    Vosk::Core::SaveManager& Save() { return *Vosk::Core::SaveManager::Instance(); }
    // Goes through the menu's own button, so the menu must be the screen in front. The 0.4 seconds
    // let the view finish fading in before a test clicks its controls.
    void OpenSettingsByItsButton() {
        Click("MenuView/SafeArea/SettingsButton");
        StepSeconds(0.4f);
    }
    const std::string c_popup = "SettingsView/PopUp/";
};

TEST_F(SettingsTest, OpeningShowsSavedSwitchesStopsGameTimeAndSavesBothAgain) {
    Save().SetSoundEnabled(false);
    Save().SetHapticsEnabled(true);
    // Starts at full volume, so the 0 expected later can only come from opening the view with
    // sound saved as off.
    engine::AudioListener::SetVolume(1.0f);
    OpenSettingsByItsButton();
    auto* view = Ui<Vosk::UI::SettingsView>("SettingsView");
    ASSERT_TRUE(view->IsOpened());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(view->GetComponent<engine::CanvasGroup>()->Interactable) << "fades in on real time";
    auto* popup = view->PopUpPanel();
    ASSERT_NE(popup->SoundToggle(), nullptr);
    ASSERT_NE(popup->HapticsToggle(), nullptr);
    EXPECT_FALSE(popup->SoundToggle()->Selected());
    EXPECT_TRUE(popup->HapticsToggle()->Selected());
    EXPECT_EQ(engine::AudioListener::GetVolume(), 0.0f) << "the sound handler ran with the saved value";
    // Setting the switches while opening also runs their handlers; the stored pair, off and on,
    // must come out of that unchanged.
    EXPECT_FALSE(Save().GetSoundEnabled());
    EXPECT_TRUE(Save().GetHapticsEnabled());
    EXPECT_EQ(popup->GetComponent<engine::Animator>()->GetCurrentStateName(), "appearPopUp");

    const float gameTime = engine::Time::GameTime();
    StepSeconds(0.5f);
    EXPECT_EQ(engine::Time::GameTime(), gameTime) << "game time stands while the settings are open";
}

TEST_F(SettingsTest, SwitchingSoundSetsTheMasterVolumeAndSavesAtOnce) {
    OpenSettingsByItsButton();
    const struct {
        bool on;
        float volume;
    } cases[] = {{false, 0.0f}, {true, 1.0f}};
    // Each pass is one click on the same switch, so the order of the rows matters: sound starts
    // on, the first click gives volume 0 and a saved false, the second brings back 1 and true.
    for (const auto& c : cases) {
        Click(c_popup + "Content/SoundToggle/Toggle");
        EXPECT_EQ(engine::AudioListener::GetVolume(), c.volume);
        EXPECT_EQ(Save().GetSoundEnabled(), c.on);
    }
    Click(c_popup + "Content/HapticsToggle/Toggle");
    EXPECT_FALSE(Save().GetHapticsEnabled());
}

TEST_F(SettingsTest, SteeringSwitchIsOnByDefaultSavedToDiskAtOnceAndShownAgain) {
    derby::test::TempDir dir;
    const auto file = dir / "prefs.json";
    // Set before the view opens, so the switch reads from and writes to a file of this test alone.
    UsePrefsFile(file);
    OpenSettingsByItsButton();
    auto* popup = Ui<Vosk::UI::SettingsView>("SettingsView")->PopUpPanel();
    ASSERT_NE(popup->SteeringToggle(), nullptr);
    EXPECT_TRUE(popup->SteeringToggle()->Selected()) << "keys drive the car in its own frame at first";
    EXPECT_TRUE(DriveKeys::CarRelative());

    Click(c_popup + "Content/SteeringToggle/Toggle");  // screen axes, like the touch stick
    EXPECT_FALSE(DriveKeys::CarRelative());
    // A new Prefs object reads the file itself, not values held in memory. The default of -1 tells
    // a missing key from a stored 0.
    EXPECT_EQ(engine::Prefs(file).GetInt(DriveKeys::c_carRelativeKey, -1), 0) << "on disk without quitting";

    Click(c_popup + "CloseButton");
    StepSeconds(0.4f);
    OpenSettingsByItsButton();
    EXPECT_FALSE(popup->SteeringToggle()->Selected());
    Click(c_popup + "Content/SteeringToggle/Toggle");
    EXPECT_TRUE(DriveKeys::CarRelative());
    EXPECT_EQ(engine::Prefs(file).GetInt(DriveKeys::c_carRelativeKey, -1), 1);
}

TEST_F(SettingsTest, CloseButtonClosesTheViewAndRestartsGameTime) {
    OpenSettingsByItsButton();
    // No frame is stepped between this click and the next check: game time restarts with the
    // click, while the view needs its fade to close.
    Click(c_popup + "CloseButton");
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    auto* view = Ui<Vosk::UI::SettingsView>("SettingsView");
    EXPECT_TRUE(view->IsOpened()) << "still fading out";
    StepSeconds(0.4f);
    EXPECT_FALSE(view->IsOpened());
    EXPECT_EQ(Views().CurrentView()->Id(), "menu") << "the screen below is untouched";
}

TEST_F(SettingsTest, SupportButtonFollowsTheAddressAndConsentStaysHidden) {
    OpenSettingsByItsButton();
    // Compared with the address field rather than a fixed answer, so the check holds whether or
    // not an address is set.
    EXPECT_EQ(Shown(c_popup + "Content/SupportButton"),
              !Ui<Vosk::UI::SettingsPopUp>("SettingsView/PopUp")->m_supportURL.empty());
    EXPECT_FALSE(Shown(c_popup + "Content/ConsentButton"));

    // A pop-up of its own, with no address.
    engine::GameObject* go = World().CreateGameObject("Bare");
    // Kept inactive while it is built, so the pop-up first becomes active with its Content and
    // SupportButton children already in place.
    go->SetActive(false);
    go->AddChild("Content")->AddChild("SupportButton");
    go->AddComponent<Vosk::UI::SettingsPopUp>();
    go->SetActive(true);
    EXPECT_FALSE(World().Find("Bare/Content/SupportButton")->ActiveSelf());
}

// The accepted rows are http and https, with a path or a query. The others fail for being empty,
// for another scheme, for a space or a quote inside, or, in the last row, for having no colon
// after the scheme.
TEST(UiSettings, OnlyPlainWebAddressesReachTheBrowser) {
    const struct {
        const char* url;
        bool safe;
    } cases[] = {{"https://support.example/contact", true},
                 {"http://example.org/a?b=c", true},
                 {"", false},
                 {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false},
                 {"https://example.org/a b", false},
                 {"https://example.org/\"; rm -rf ~", false},
                 {"HTTPS//example.org", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Vosk::UI::IsSafeWebAddress(c.url), c.safe) << c.url;
}

class MessageTest : public ScreensTest {
protected:
    Vosk::UI::MessageView* Message() { return Ui<Vosk::UI::MessageView>("MessageView"); }
};

TEST_F(MessageTest, ShowsItsTextFadesInAndClosesItselfAfterItsTime) {
    auto* view = Message();
    const float display = view->m_displayTime;
    Views().OpenViewAdditive("message", std::string("Not enough money"));
    EXPECT_EQ(TextOf("MessageView/PopUp/Text"), "Not enough money");
    EXPECT_EQ(Ui<engine::Animator>("MessageView/PopUp")->GetCurrentStateName(), "")
        << "opened while hidden: the appear state is not played";
    StepSeconds(0.3f);
    EXPECT_EQ(view->GetComponent<engine::CanvasGroup>()->Alpha, 1.0f);

    Views().OpenViewAdditive("message", std::string("Other"));  // ignored while open
    EXPECT_EQ(TextOf("MessageView/PopUp/Text"), "Not enough money");
    // 0.3 seconds have passed already, so this stops 0.2 short of the display time and the message
    // must still be up. The next step passes that time and the fade-out with 0.4 to spare.
    StepSeconds(display - 0.5f);
    EXPECT_TRUE(view->IsOpened());
    StepSeconds(0.5f + view->m_fadingTime + 0.1f);
    EXPECT_FALSE(view->IsOpened());
}

// The message counts its display time in game time, unlike the settings view, which fades while
// the time scale is zero. A full display time plus a second therefore passes without closing it,
// and the count goes on once the scale is 1 again.
TEST_F(MessageTest, StaysOpenWhileGameTimeIsStopped) {
    Views().OpenViewAdditive("message", std::string("Paused"));
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(Message()->m_displayTime + 1.0f);
    EXPECT_TRUE(Message()->IsOpened());
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(Message()->m_displayTime + 1.0f);
    EXPECT_FALSE(Message()->IsOpened());
}

TEST_F(MessageTest, ParametersThatAreNotTextAreRefused) {
    Views().OpenViewAdditive("message", 42);
    EXPECT_FALSE(Message()->IsOpened());
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[MessageView] Invalid cast"));
    // An empty parameter differs from one of the wrong type: the view opens, with blank text.
    Views().OpenViewAdditive("message", {});
    EXPECT_TRUE(Message()->IsOpened()) << "none is accepted";
    EXPECT_EQ(TextOf("MessageView/PopUp/Text"), "");
}

TEST_F(MessageTest, SecondAndThirdShowingsAreAsVisibleAsTheFirst) {
    auto* view = Message();
    engine::GameObject* panel = Ui("MessageView/PopUp");
    ASSERT_NE(panel, nullptr);
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE(showing);
        // The number makes each text different, so one left over from an earlier showing would
        // fail the check.
        const std::string text = "Not enough money " + std::to_string(showing);
        Views().OpenViewAdditive("message", text);
        StepSeconds(0.5f);
        ASSERT_TRUE(view->IsOpened());
        EXPECT_EQ(TextOf("MessageView/PopUp/Text"), text);
        EXPECT_FLOAT_EQ(view->GetComponent<engine::CanvasGroup>()->Alpha, 1.0f);
        // Scale and alpha are checked on every round because the closing animation may leave the
        // panel shrunk or faded for the next showing.
        EXPECT_EQ(panel->GetTransform()->GetLocalScale(), engine::Vector3(1.0f)) << "the pop-up has its size";
        if (auto* group = panel->GetComponent<engine::CanvasGroup>()) {
            EXPECT_FLOAT_EQ(group->Alpha, 1.0f);
        }
        // The view must be fully closed before the next round, as a request made while it is open
        // is ignored.
        StepSeconds(view->m_displayTime + view->m_fadingTime + 0.2f);
        EXPECT_FALSE(view->IsOpened()) << "closed itself";
    }
}

}  // namespace
