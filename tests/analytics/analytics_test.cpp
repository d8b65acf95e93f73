// The hub with the three real engines over the local SDK stand-ins, read back from their outboxes.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>

#include "analytics/analytics.h"
#include "analytics/facebook_analytics_engine.h"
#include "analytics/firebase_analytics_engine.h"
#include "analytics/game_analytics_engine.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace {

namespace fs = std::filesystem;
using namespace Tembril::Analytics;
using engine::sdk::ServiceSettings;
using nlohmann::json;

// Each test gets an empty hub and an outbox folder of its own. SetupGame builds the three SDKs and
// their engines, the test reports through the hub, and Lines reads back what an SDK wrote, so the
// checks cover the stored form of an event.
class AnalyticsTest : public ::testing::Test {
protected:
    engine::World m_world;  // the hub is the current world's

    AnalyticsTest() {
        // The process id parts test runs that share the temp folder, and the counter parts
        // fixtures within one process; without them a test could read events another had left.
        static std::atomic<int> counter{0};
        m_dir = fs::temp_directory_path() /
                ("derby-analytics-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        Analytics::Reset();
    }
    ~AnalyticsTest() override {
        Analytics::Reset();
        fs::remove_all(m_dir);
    }

    // The game's set-up: GameAnalytics, Facebook (no activate-app tracking), Firebase; waits for Firebase.
    void SetupGame(Consent consent, bool firebaseConfigured = true) {
        m_fb = std::make_shared<engine::sdk::FacebookSdk>(ServiceSettings{{{"appId", "a"}}}, m_dir);
        // Empty settings are how a test makes Firebase's start-up fail; the other two SDKs are
        // configured either way.
        m_firebase = std::make_shared<engine::sdk::FirebaseSdk>(
            firebaseConfigured ? ServiceSettings{{{"projectId", "p"}, {"appId", "a"}}} : ServiceSettings{},
            m_dir);
        m_ga = std::make_shared<engine::sdk::GameAnalyticsSdk>(ServiceSettings{{{"gameKey", "g"}}}, m_dir);
        m_fbEngine = std::make_shared<Facebook::FacebookAnalyticsEngine>(false, m_fb);
        m_firebaseEngine = std::make_shared<Firebase::FirebaseAnalyticsEngine>(m_firebase);
        Analytics::Setup(
            consent,
            {std::make_shared<GameAnalytics::GameAnalyticsEngine>(m_ga), m_fbEngine, m_firebaseEngine},
            [this](const std::string& id) {
                // Firebase completes on a worker thread, so this push can happen while the test
                // thread is busy elsewhere; readers of m_ready take the same mutex.
                std::lock_guard lock(m_readyMutex);
                m_ready.push_back(id);
            });
        // Firebase turns ready in the background and drops reports sent before then. Waiting here
        // makes the event counts and the contents of m_ready the same on every run.
        m_firebase->WaitForPendingTasks();
    }
    // Reads the file afresh on each call and keeps file order, so the tests can index events in
    // the order they reported them. A file that doesn't exist yields an empty list, while a line
    // that isn't JSON throws and fails the test.
    std::vector<json> Lines(const std::string& file, const std::string& kind) const {
        std::vector<json> lines;
        std::ifstream in(m_dir / file);
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (j["kind"] == kind) lines.push_back(j);
        }
        return lines;
    }

    fs::path m_dir;
    engine::LogCapture m_log;
    std::shared_ptr<engine::sdk::FacebookSdk> m_fb;
    std::shared_ptr<engine::sdk::FirebaseSdk> m_firebase;
    std::shared_ptr<engine::sdk::GameAnalyticsSdk> m_ga;
    std::shared_ptr<Facebook::FacebookAnalyticsEngine> m_fbEngine;
    std::shared_ptr<Firebase::FirebaseAnalyticsEngine> m_firebaseEngine;
    std::mutex m_readyMutex;
    std::vector<std::string> m_ready;
};

// An unanswered consent counts as agreement: Unknown and Agree must both collect, and Disagree
// must stop the collection flags and the events of all three services.
TEST_F(AnalyticsTest, ConsentDecidesWhatEachServiceCollects) {
    struct Case {
        Consent consent;
        bool collect;
    };
    for (Case c :
         {Case{Consent::Unknown, true}, Case{Consent::Agree, true}, Case{Consent::Disagree, false}}) {
        SCOPED_TRACE(static_cast<int>(c.consent));
        // The outboxes go along with the hub between cases; otherwise the Agree case could find
        // two level starts, its own and the one from Unknown, where one is expected.
        Analytics::Reset();
        fs::remove_all(m_dir);
        SetupGame(c.consent);
        EXPECT_EQ(m_fb->AdvertiserIDCollectionEnabled(), c.collect);
        EXPECT_EQ(m_firebase->AnalyticsCollectionEnabled(), c.collect);
        EXPECT_EQ(m_ga->EventSubmissionEnabled(), c.collect);
        EXPECT_EQ(m_fbEngine->UserConsent(), c.collect);

        Analytics::LogLevelStart(3);
        const size_t expected = c.collect ? 1u : 0u;
        EXPECT_EQ(Lines("facebook.jsonl", "event").size(), expected);
        EXPECT_EQ(Lines("firebase.jsonl", "event").size(), expected);
        EXPECT_EQ(Lines("gameanalytics.jsonl", "event").size(), expected);
    }
}

// One lost and one won level are sent so that both outcomes are seen. Parameters are compared
// whole, so an extra or missing key fails as well as a wrong value.
TEST_F(AnalyticsTest, LevelEndReachesEveryServiceInItsOwnForm) {
    SetupGame(Consent::Unknown);
    {
        // Ready ids are expected in the order the engines were passed to Setup; the inner scope
        // frees the mutex before the reports start.
        std::lock_guard lock(m_readyMutex);
        EXPECT_EQ(m_ready,
                  (std::vector<std::string>{"game_analytics", "facebook_analytics", "firebase_analytics"}));
    }
    Analytics::LogLevelStart(7);
    Analytics::LogLevelEnd(7, false);
    Analytics::LogLevelEnd(8, true);

    const auto fb = Lines("facebook.jsonl", "event");
    // One start and two ends. ASSERT stops the test here, since the indexing below needs the
    // entries to exist.
    ASSERT_EQ(fb.size(), 3u);
    EXPECT_EQ(fb[0]["name"], "level_start");
    EXPECT_EQ(fb[0]["parameters"], (json{{"fb_level", 7}}));
    EXPECT_EQ(fb[1]["name"], "fb_mobile_level_achieved");
    EXPECT_EQ(fb[1]["parameters"], (json{{"fb_level", 7}, {"fb_success", false}}));
    EXPECT_TRUE(fb[1]["valueToSum"].is_null());

    const auto firebase = Lines("firebase.jsonl", "event");
    ASSERT_EQ(firebase.size(), 3u);
    EXPECT_EQ(firebase[0]["name"], "level_start");
    EXPECT_EQ(firebase[1]["name"], "level_end");
    // Firebase's level_end gets the level as text and nothing about the result, unlike Facebook's
    // fb_success.
    EXPECT_EQ(firebase[1]["parameters"], (json{{"level_name", "7"}}));

    const auto ga = Lines("gameanalytics.jsonl", "event");
    ASSERT_EQ(ga.size(), 3u);
    EXPECT_EQ(ga[0]["status"], "Start");
    // The flag given to LogLevelEnd becomes the status: false for level 7 gives Fail, true for
    // level 8 gives Complete.
    EXPECT_EQ(ga[1]["status"], "Fail");
    EXPECT_EQ(ga[1]["progression01"], "7");
    EXPECT_EQ(ga[2]["status"], "Complete");
}

TEST_F(AnalyticsTest, FirebaseThatIsNotReadyGetsNoReportsAndTheOthersDo) {
    SetupGame(Consent::Agree, false);
    EXPECT_FALSE(m_firebaseEngine->IsReadyToUse());
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error,
                               "Could not resolve all Firebase dependencies: UnavailableInvalid"));
    Analytics::LogLevelStart(1);
    EXPECT_EQ(Lines("facebook.jsonl", "event").size(), 1u);
    EXPECT_EQ(Lines("gameanalytics.jsonl", "event").size(), 1u);
    EXPECT_TRUE(Lines("firebase.jsonl", "event").empty());
    std::lock_guard lock(m_readyMutex);
    // SetupGame has already waited for the worker, so Firebase's absence here means it was not
    // announced, not that it is late.
    EXPECT_EQ(m_ready, (std::vector<std::string>{"game_analytics", "facebook_analytics"}));
}

// Uses its own engine and callback instead of SetupGame, which would wait for the worker and hide
// the race under test.
TEST_F(AnalyticsTest, FirebaseReadinessIsPublishedFromTheWorkerThread) {
    auto sdk = std::make_shared<engine::sdk::FirebaseSdk>(
        ServiceSettings{{{"projectId", "p"}, {"appId", "a"}}}, m_dir);
    auto firebase = std::make_shared<Firebase::FirebaseAnalyticsEngine>(sdk);
    // Written by the callback on the worker and read by the test thread, hence atomic.
    std::atomic<bool> completedOnWorker{false};
    const auto mainThread = std::this_thread::get_id();
    Analytics::Setup(Consent::Unknown, {firebase}, [&](const std::string&) {
        completedOnWorker = std::this_thread::get_id() != mainThread;
    });
    // Level reports on the main thread race the completion: each one is either sent or dropped.
    int reports = 0;
    // Goes on reporting levels 1, 2, 3 and so on until readiness shows; the cap keeps the loop
    // from running forever if it never does.
    while (!firebase->IsReadyToUse() && reports < 1000000)
        Analytics::LogLevelStart(++reports);
    // Readiness may be visible before the callback has run, so the wait must come before
    // completedOnWorker is read.
    sdk->WaitForPendingTasks();
    ASSERT_TRUE(firebase->IsReadyToUse());
    ASSERT_NE(firebase->FirebaseApp(), nullptr);
    EXPECT_EQ(firebase->FirebaseApp()->ProjectId, "p");
    EXPECT_TRUE(completedOnWorker);
    Analytics::LogLevelEnd(5, true);
    const auto events = Lines("firebase.jsonl", "event");
    ASSERT_FALSE(events.empty());
    // How many of the racing reports got through is unknown, so only the last event is checked:
    // the end of level 5, sent after readiness.
    EXPECT_EQ(events.back()["parameters"]["level_name"], "5");
}

TEST_F(AnalyticsTest, FacebookInitFailureKeepsItSilentAndResumeTracksActivation) {
    // Without an app id the SDK can't start. Its own subfolder keeps its output apart from the
    // facebook.jsonl that the working SDK writes further down.
    auto failing = std::make_shared<engine::sdk::FacebookSdk>(ServiceSettings{}, m_dir / "failing");
    int ready = 0;
    Analytics::Setup(Consent::Agree, {std::make_shared<Facebook::FacebookAnalyticsEngine>(true, failing)},
                     [&](const std::string&) { ++ready; });
    EXPECT_EQ(ready, 0);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "Failed to Initialize the Facebook SDK"));
    Analytics::LogLevelStart(1);
    Analytics::OnResume();                                  // retried, and fails again
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning), 3u);  // the SDK's own note once, the engine's twice

    Analytics::Reset();
    auto sdk = std::make_shared<engine::sdk::FacebookSdk>(ServiceSettings{{{"appId", "a"}}}, m_dir);
    Analytics::Setup(Consent::Agree, {std::make_shared<Facebook::FacebookAnalyticsEngine>(true, sdk)});
    Analytics::OnResume();
    const auto events = Lines("facebook.jsonl", "event");
    ASSERT_EQ(events.size(), 2u);  // activation at set-up and on resume
    EXPECT_EQ(events[1]["name"], "fb_mobile_activate_app");
}

TEST_F(AnalyticsTest, ReportsBeforeSetupReachNoEngineAndAnEngineIsNeverAddedTwice) {
    Analytics::LogLevelStart(1);  // nothing set up: nothing happens
    auto ga = std::make_shared<engine::sdk::GameAnalyticsSdk>(ServiceSettings{{{"gameKey", "g"}}}, m_dir);
    auto gaEngine = std::make_shared<GameAnalytics::GameAnalyticsEngine>(ga);
    Analytics::Setup(Consent::Unknown, {gaEngine});
    Analytics::Setup(Consent::Unknown, {gaEngine});
    EXPECT_EQ(Analytics::Instance().EngineCount(), 1u);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "not added twice"));
    Analytics::LogLevelEnd(2, true);
    // A second registration would have doubled this event, and a kept report of level 1 would have
    // added another.
    EXPECT_EQ(Lines("gameanalytics.jsonl", "event").size(), 1u);
}

}  // namespace
