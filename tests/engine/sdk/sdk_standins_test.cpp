#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "engine/base/log.h"
#include "engine/sdk/analytics_settings.h"
#include "engine/sdk/facebook_sdk.h"
#include "engine/sdk/firebase_sdk.h"
#include "engine/sdk/game_analytics_sdk.h"
#include "engine/storage/resources.h"

namespace {

namespace fs = std::filesystem;
using namespace engine::sdk;
using nlohmann::json;

// Gives each test its own folder and log capture. GoogleTest builds a new fixture object per test,
// so neither records nor warning counts carry over from one test to the next.
class SdkStandInTest : public ::testing::Test {
protected:
    SdkStandInTest() {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running at the same time apart, and the counter
        // separates fixtures within one process. Nothing here creates the folder, so the code
        // under test has to make it before its first write.
        m_dir = fs::temp_directory_path() /
                ("derby-sdk-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)) / "analytics";
    }
    // m_dir is the inner "analytics" folder, so its parent is removed to take the uniquely named
    // folder away too. Removing a path that was never created is not an error.
    ~SdkStandInTest() override { fs::remove_all(m_dir.parent_path()); }

    // Parses one JSON document per line. A file that does not exist gives an empty list, because
    // the first getline fails; a blank or half-written line makes json::parse throw and so fails
    // the test.
    std::vector<json> Lines(const std::string& file) const {
        std::vector<json> lines;
        std::ifstream in(m_dir / file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        return lines;
    }
    // Keeps just the records whose kind is "event", leaving out initialisation and setting
    // records. The lines are not const, so a record without a kind yields null here and is
    // skipped.
    std::vector<json> Events(const std::string& file) const {
        std::vector<json> events;
        for (auto& line : Lines(file))
            if (line["kind"] == "event") events.push_back(line);
        return events;
    }
    static ServiceSettings Settings(std::map<std::string, std::string> values) {
        return ServiceSettings{std::move(values)};
    }

    fs::path m_dir;
    engine::LogCapture m_log;
};

TEST_F(SdkStandInTest, FacebookRecordsEventsWithTheirTypedParametersAndATimestamp) {
    FacebookSdk facebook(Settings({{"appId", "app"}}), m_dir);
    facebook.LogAppEvent("too_early");  // dropped before Init
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "before Init"));

    bool called = false;
    // The flag is checked straight after the call, so the callback has to run before Init returns.
    facebook.Init([&] { called = true; });
    ASSERT_TRUE(called);
    ASSERT_TRUE(facebook.IsInitialized());
    facebook.SetAdvertiserIDCollectionEnabled(true);
    facebook.ActivateApp();
    // The two parameters differ in type on purpose: 7 must stay a JSON integer and false a JSON
    // boolean. The nullopt stands for no value to sum and is expected as null in the record.
    facebook.LogAppEvent("fb_mobile_level_achieved", std::nullopt, {{"fb_level", 7}, {"fb_success", false}});
    facebook.LogAppEvent("purchase", 2.5f);

    const auto lines = Lines("facebook.jsonl");
    // Five records: init, the advertiser setting, the activation and the two events. The
    // "too_early" event would make a sixth if it were kept for later instead of dropped.
    ASSERT_EQ(lines.size(), 5u);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), iso)) << line;
    EXPECT_EQ(lines[0]["name"], "init");
    EXPECT_EQ(lines[1]["kind"], "setting");
    EXPECT_EQ(lines[1]["enabled"], true);
    EXPECT_EQ(lines[2]["name"], "fb_mobile_activate_app");
    const json& level = lines[3];
    EXPECT_EQ(level["name"], "fb_mobile_level_achieved");
    // The type is checked apart from the value because nlohmann::json compares numbers across
    // types: a stored 7.0 would also equal 7.
    EXPECT_TRUE(level["parameters"]["fb_level"].is_number_integer());
    EXPECT_EQ(level["parameters"]["fb_level"], 7);
    EXPECT_TRUE(level["parameters"]["fb_success"].is_boolean());
    EXPECT_EQ(level["parameters"]["fb_success"], false);
    EXPECT_TRUE(level["valueToSum"].is_null());
    // The setting made earlier is repeated on the event itself, so a record can be read without
    // searching back for the last setting.
    EXPECT_EQ(level["advertiserIdCollection"], true);
    EXPECT_FLOAT_EQ(lines[4]["valueToSum"].get<float>(), 2.5f);
    // The counter covers records of every kind, so it matches the number of lines and not the
    // number of events.
    EXPECT_EQ(facebook.GetOutbox().Written(), 5u);
}

TEST_F(SdkStandInTest, ServicesWithoutTheirIdentifierStayUninitialisedAndSaySoOnce) {
    FacebookSdk facebook(Settings({}), m_dir);
    int calls = 0;
    // The callback runs even though there is no appId, and again on the second call. A caller that
    // waits for it is not left hanging and has to ask IsInitialized for the outcome.
    facebook.Init([&] { ++calls; });
    facebook.Init([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(facebook.IsInitialized());

    GameAnalyticsSdk ga(Settings({}), m_dir);
    ga.Initialize();
    ga.Initialize();
    ga.AddProgressionEvent(GAProgressionStatus::Start, "1");
    EXPECT_FALSE(ga.IsInitialized());

    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning), 3u);  // facebook once, GameAnalytics once, the drop
    EXPECT_TRUE(Events("facebook.jsonl").empty());
    EXPECT_TRUE(Events("gameanalytics.jsonl").empty());
}

TEST_F(SdkStandInTest, GameAnalyticsRecordsProgressionUnlessSubmissionIsOff) {
    GameAnalyticsSdk ga(Settings({{"gameKey", "key"}}), m_dir);
    ga.Initialize();
    ga.AddProgressionEvent(GAProgressionStatus::Start, "7");
    ga.AddProgressionEvent(GAProgressionStatus::Fail, "7");
    // Switching submission drops the event for "8" but is itself recorded, in both directions.
    // That is why the file holds two settings besides the events.
    ga.SetEnabledEventSubmission(false);
    ga.AddProgressionEvent(GAProgressionStatus::Complete, "8");
    ga.SetEnabledEventSubmission(true);
    ga.AddProgressionEvent(GAProgressionStatus::Complete, "9");

    const auto events = Events("gameanalytics.jsonl");
    ASSERT_EQ(events.size(), 3u);
    // The pairs are in call order, and "8" is absent: it was dropped while submission was off and
    // is not sent once it is on again.
    const std::pair<const char*, const char*> expected[] = {{"Start", "7"}, {"Fail", "7"}, {"Complete", "9"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i]["status"], expected[i].first);
        EXPECT_EQ(events[i]["progression01"], expected[i].second);
    }
    EXPECT_EQ(Lines("gameanalytics.jsonl").size(), 6u);  // initialize, 3 events, 2 settings
}

TEST_F(SdkStandInTest, FirebaseCheckCompletesOnAWorkerThreadAndReadinessIsSafeToPoll) {
    // Both identifiers are given here; the next test shows that projectId alone is not enough.
    FirebaseSdk firebase(Settings({{"projectId", "proj"}, {"appId", "app"}}), m_dir);
    firebase.LogEvent(FirebaseSdk::EventLevelStart, FirebaseSdk::ParameterLevelName,
                      "1");  // not ready: dropped
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "dependency check"));

    const auto mainThread = std::this_thread::get_id();
    // Atomic because the worker writes them while this thread may read. The completion holds them
    // by reference, so WaitForPendingTasks must return before they go out of scope.
    std::atomic<bool> onWorker{false};
    std::atomic<int> status{-1};
    firebase.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        onWorker = std::this_thread::get_id() != mainThread;
        // The game applies consent from the completion, on the worker thread.
        firebase.SetAnalyticsCollectionEnabled(true);
        status = static_cast<int>(s);
    });
    // The main thread reads the application object while the worker may be writing it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls and logs at the same time to provoke overlap with the worker. The deadline ends the
    // loop after ten seconds if the instance never appears.
    while (!firebase.DefaultInstance() && std::chrono::steady_clock::now() < deadline) {
        firebase.LogEvent(FirebaseSdk::EventLevelStart, FirebaseSdk::ParameterLevelName, "racing");
        std::this_thread::yield();
    }
    // Seeing the instance does not prove that the completion has finished, so its results are read
    // only after this wait.
    firebase.WaitForPendingTasks();
    ASSERT_NE(firebase.DefaultInstance(), nullptr);
    EXPECT_EQ(firebase.DefaultInstance()->ProjectId, "proj");
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(status, static_cast<int>(DependencyStatus::Available));

    firebase.LogEvent(FirebaseSdk::EventLevelEnd, FirebaseSdk::ParameterLevelName, "7");
    firebase.SetAnalyticsCollectionEnabled(false);
    firebase.LogEvent(FirebaseSdk::EventLevelEnd, FirebaseSdk::ParameterLevelName, "8");  // not collected
    const auto events = Events("firebase.jsonl");
    // Checked first because back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["name"], "level_end");
    EXPECT_EQ(events.back()["parameters"]["level_name"], "7");
    // Timing decides how many "racing" events got in, possibly none, so their number is not
    // checked. The event logged before the check, with level "1", matches neither side and would
    // fail here.
    for (const auto& e : events)
        EXPECT_TRUE(e["name"] == "level_end" || e["parameters"]["level_name"] == "racing");
}

TEST_F(SdkStandInTest, FirebaseCheckFailsWithoutItsSettings) {
    FirebaseSdk firebase(Settings({{"projectId", "proj"}}), m_dir);
    std::atomic<int> status{-1};
    // A failed check still calls the completion, here with UnavailableInvalid because appId is
    // missing.
    firebase.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = static_cast<int>(s); });
    firebase.WaitForPendingTasks();
    EXPECT_EQ(status, static_cast<int>(DependencyStatus::UnavailableInvalid));
    EXPECT_EQ(firebase.DefaultInstance(), nullptr);
    EXPECT_STREQ(ToString(DependencyStatus::UnavailableInvalid), "UnavailableInvalid");
}

TEST_F(SdkStandInTest, SettingsComeFromDataAndTheEnvironmentAndAreNeverLoggedOrRecorded) {
    ::setenv("DERBY_TEST_SDK_SECRET", "s3cr3t-value", 1);
    // Holds one good section and two kinds of mistake: a number where a string belongs, and a
    // string where a whole section belongs. The secretKey names an environment variable instead of
    // holding the value.
    const json document = {
        {"gameAnalytics", {{"gameKey", "gk-identifier"}, {"secretKey", "${DERBY_TEST_SDK_SECRET}"}}},
        {"facebook", {{"appId", "fb-identifier"}, {"clientToken", 12}}},
        {"firebase", "nope"}};
    // The variable is unset right after this call, so the lookups below succeed only if Parse has
    // already replaced the reference with its value.
    const AnalyticsSettings settings = AnalyticsSettings::Parse(document, "analytics.json");
    ::unsetenv("DERBY_TEST_SDK_SECRET");
    EXPECT_EQ(settings.GameAnalytics.Get("secretKey"), "s3cr3t-value");
    EXPECT_EQ(settings.GameAnalytics.Get("gameKey"), "gk-identifier");
    // Only the bad entry is lost. The appId beside it stays usable, as the Facebook event recorded
    // further down shows.
    EXPECT_FALSE(settings.Facebook.Has("clientToken"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "facebook.clientToken must be a string"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "firebase must be an object"));

    GameAnalyticsSdk ga(settings.GameAnalytics, m_dir);
    FacebookSdk facebook(settings.Facebook, m_dir);
    FirebaseSdk firebase(settings.Firebase, m_dir);
    ga.Initialize();
    ga.AddProgressionEvent(GAProgressionStatus::Start, "1");
    facebook.Init(nullptr);
    facebook.LogAppEvent("level_start", std::nullopt, {{"fb_level", 1}});
    firebase.CheckAndFixDependenciesAsync(nullptr);
    firebase.WaitForPendingTasks();

    // Gathers the log messages and all three record files into one text to search. A file that was
    // never written adds nothing.
    std::string everything;
    for (const auto& entry : m_log.Entries())
        everything += entry.Message + "\n";
    for (const char* file : {"gameanalytics.jsonl", "facebook.jsonl", "firebase.jsonl"}) {
        std::ifstream in(m_dir / file);
        everything += std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Proves that the text holds real records; without it the searches below would also pass on
    // empty text.
    EXPECT_NE(everything.find("level_start"), std::string::npos);
    for (const char* value : {"s3cr3t-value", "gk-identifier", "fb-identifier"})
        EXPECT_EQ(everything.find(value), std::string::npos) << value;
}

TEST_F(SdkStandInTest, UnwritableOutboxIsReportedOnceAndNothingIsThrown) {
    fs::create_directories(m_dir.parent_path());
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // outbox tries to use its path as a folder.
    std::ofstream(m_dir).put('x');  // a file where the folder should be
    Outbox outbox(m_dir / "facebook.jsonl");
    EXPECT_FALSE(outbox.Append("event", "a"));
    EXPECT_FALSE(outbox.Append("event", "b"));
    EXPECT_EQ(outbox.Written(), 0u);
    // Two failed appends give one error, so a disk problem cannot flood the log.
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 1u);
    fs::remove(m_dir);
}

TEST_F(SdkStandInTest, ContentSettingsConfigureEveryService) {
    const AnalyticsSettings settings = AnalyticsSettings::Load(engine::Resources(DERBY_DEFAULT_CONTENT_DIR));
    EXPECT_TRUE(settings.Facebook.Has("appId"));
    EXPECT_TRUE(settings.Firebase.Has("projectId"));
    EXPECT_TRUE(settings.Firebase.Has("appId"));
    EXPECT_TRUE(settings.GameAnalytics.Has("gameKey"));
    // An entry of the wrong type would be logged as an error, so a count of zero also covers
    // entries not named above.
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error) + m_log.Count(engine::LogLevel::Warning), 0u);
}

}  // namespace
