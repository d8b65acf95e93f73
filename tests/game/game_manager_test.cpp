// The game manager's start-up and state reactions that reach sound and analytics.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "analytics/analytics.h"
#include "core/save_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/storage/prefs.h"
#include "fx/sound_manager.h"
#include "game/match_fixture.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

class GameManagerTest : public derby::test::MatchTest {
protected:
    void SetUp() override {
        // The analytics state is static and outlives a fixture, so it is reset here and again in
        // TearDown to keep one test's setup out of the next.
        Tembril::Analytics::Analytics::Reset();
        // A save of the current version, so that the store's first start keeps it.
        World().GetPrefs().SetString(Vosk::Core::SaveManager::c_versionKey, "1.0");
        // Has to be in the prefs before MatchTest::SetUp runs. A derived fixture that wants
        // another value sets m_soundEnabled in its constructor, because a test body would come too
        // late.
        World().GetPrefs().SetInt("SoundEnabled", m_soundEnabled ? 1 : 0);
        World().GetApplication().DataDirectory = m_data.Path();
        MatchTest::SetUp();
    }
    void TearDown() override { Tembril::Analytics::Analytics::Reset(); }

    // Gives false when the sound manager or the theme's holder does not exist, as well as for a
    // stopped source. A holder that exists is expected to carry at least one source.
    bool ThemePlaying() const {
        auto* sounds = Vosk::Sound::SoundManager::Instance();
        auto* holder = sounds ? sounds->GetSourcesObject("main-theme") : nullptr;
        return holder && holder->GetComponents<engine::AudioSource>()[0]->IsPlaying();
    }
    // Reads one JSON object per line and keeps those of kind "event", in file order. A file that
    // cannot be opened gives an empty list; a malformed line throws and fails the test.
    std::vector<json> Events(const std::string& file) const {
        std::vector<json> events;
        std::ifstream in(m_data.Path() / "analytics" / file);
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (j["kind"] == "event") events.push_back(j);
        }
        return events;
    }

    bool m_soundEnabled = true;
    derby::test::TempDir m_data;
};

TEST_F(GameManagerTest, ThemeStartsAfterATenthOfASecondStopsForTheMatchAndReturnsForTheResults) {
    EXPECT_FALSE(ThemePlaying());  // the first "menu" reaction ran before the theme
    StepSeconds(0.1f);
    EXPECT_TRUE(ThemePlaying());
    EXPECT_FLOAT_EQ(engine::AudioListener::GetVolume(), 1.0f);
    for (const char* results : {"success", "failed"}) {
        SCOPED_TRACE(results);
        // The second round enters the match from the results of the first, with the theme playing
        // again, so the stop is checked from the menu and from a results state.
        EnterGame();
        EXPECT_FALSE(ThemePlaying());
        m_scene.States->ChangeState(results);
        EXPECT_TRUE(ThemePlaying());
    }
}

class GameManagerSoundOffTest : public GameManagerTest {
protected:
    GameManagerSoundOffTest() { m_soundEnabled = false; }
};

TEST_F(GameManagerSoundOffTest, SavedSoundOffMutesFromTheFirstFrame) {
    EXPECT_FLOAT_EQ(engine::AudioListener::GetVolume(), 0.0f);
    StepSeconds(0.2f);
    // The theme was asked for at 0.1 s, before the sound manager followed the save at 0.15 s: it plays,
    // unheard under the master volume. Later requests are refused.
    EXPECT_TRUE(ThemePlaying());
    EXPECT_FLOAT_EQ(engine::AudioListener::GetVolume(), 0.0f);
    EXPECT_FALSE(Vosk::Sound::SoundManager::Instance()->IsSoundActive());
    EnterGame();
    m_scene.States->ChangeState("success");
    EXPECT_FALSE(ThemePlaying());
}

TEST_F(GameManagerTest, LevelsAreReportedWithTheSavedLevelAndTheirOutcome) {
    StepSeconds(0.2f);
    // Events are counted exactly below, so the analytics setup is waited for before the first
    // match is reported.
    GameManager::Instance()->WaitForAnalyticsSetup();
    m_scene.Save->ForceLevel(3);
    EnterGame();
    m_scene.States->ChangeState("failed");
    m_scene.Save->ForceLevel(4);
    EnterGame();
    m_scene.States->ChangeState("success");

    const auto ga = Events("gameanalytics.jsonl");
    ASSERT_EQ(ga.size(), 4u);
    // Two matches, each with a start and an outcome, make four events. The level is text here,
    // while the facebook events carry it as a number.
    const std::pair<const char*, const char*> expected[] = {
        {"Start", "3"}, {"Fail", "3"}, {"Start", "4"}, {"Complete", "4"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ga[i]["status"], expected[i].first) << i;
        EXPECT_EQ(ga[i]["progression01"], expected[i].second) << i;
    }
    const auto fb = Events("facebook.jsonl");
    ASSERT_EQ(fb.size(), 4u);
    EXPECT_EQ(fb[1]["parameters"], (json{{"fb_level", 3}, {"fb_success", false}}));
    EXPECT_EQ(fb[3]["parameters"], (json{{"fb_level", 4}, {"fb_success", true}}));
    EXPECT_EQ(Events("firebase.jsonl").size(), 4u);
}

}  // namespace
