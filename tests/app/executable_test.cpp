// Runs the built derby executable as a user would, each case in its own temporary data directory.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/prefs.h"
#include "engine/storage/user_dirs.h"
#include "replay/replay.h"

namespace {

namespace fs = std::filesystem;

// What a finished child left behind. ExitCode is the program's own status, 127 if it could not be
// started, and -1 if a signal ended it.
struct RunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Binary mode keeps the bytes as they are, which the PNG and replay checks need. A file that can't
// be opened reads as an empty string, so a caller that must tell it from an empty file checks for
// existence itself.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drives the program from outside: Run and RunGame start it as a child and collect its exit status
// and output, while ReadSave and WriteSave inspect or prepare the save between runs. The save
// under DataDir outlives a run, so several runs in one test act as successive launches by the same
// player.
class ExecutableTest : public ::testing::Test {
protected:
    ExecutableTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep tests that run side by side out of each other's
        // folders; the clearing below handles a leftover from a run that had the same id.
        m_dir =
            fs::path(::testing::TempDir()) / ("derby-app-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~ExecutableTest() override { fs::remove_all(m_dir); }

    // Runs derby with `args` (no shell involved); `env` entries are set in the child only.
    RunResult Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
        return RunProgram(DERBY_EXECUTABLE, args, env);
    }
    // Forks, points the child's stdout and stderr at two files, applies `env` and executes
    // `program`; the parent waits and reads the files back. Unlike with pipes, a child that prints
    // a lot can't block on a full buffer. Both files are truncated by the next run, so their texts
    // are copied into the result.
    RunResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}) {
        const fs::path out = m_dir / "stdout.txt", err = m_dir / "stderr.txt";
        pid_t pid = ::fork();
        if (pid == 0) {
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            // Applied on top of the inherited environment, replacing a variable that is already
            // set.
            for (const auto& [key, value] : env)
                ::setenv(key.c_str(), value.c_str(), 1);
            // execv wants a null-ended array of non-const pointers, with the program itself first
            // by convention. The pointers borrow from `program` and `args`, which stay alive until
            // the exec.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        RunResult result;
        // WEXITSTATUS has a meaning only after a normal exit; a crash by signal becomes -1, which
        // matches no status the tests expect.
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.Out = ReadText(out);
        result.Err = ReadText(err);
        return result;
    }

    // The fixture does not create this folder, so a test can see whether the game did; a test that
    // plants a file here makes the folder first.
    fs::path DataDir() const { return m_dir / "data"; }
    fs::path SaveFile() const { return DataDir() / engine::UserDirs::c_prefsFileName; }
    // Copies each value under its stored type, so an int does not come back as a float or as text.
    // Keys that only `to` has stay in place: this merges and does not replace.
    static void CopyValues(const engine::Prefs& from, engine::Prefs& to) {
        for (const auto& [key, value] : from.Values()) {
            if (auto* i = std::get_if<int>(&value))
                to.SetInt(key, *i);
            else if (auto* f = std::get_if<float>(&value))
                to.SetFloat(key, *f);
            else
                to.SetString(key, std::get<std::string>(value));
        }
    }
    // An in-memory copy of the save (a file-backed store would write itself back when it goes).
    engine::Prefs ReadSave() const {
        engine::Prefs copy;
        CopyValues(engine::Prefs(SaveFile()), copy);
        return copy;
    }
    // Merges `values` over what the file already holds. A failed ASSERT returns from this helper
    // only; the test goes on with the failure recorded.
    void WriteSave(const engine::Prefs& values) const {
        engine::Prefs prefs(SaveFile());
        CopyValues(values, prefs);
        ASSERT_TRUE(prefs.Save());
    }
    RunResult RunGame(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless", "--frames", "600", "--data-dir", DataDir().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }

    fs::path m_dir;
};

TEST_F(ExecutableTest, HeadlessRunPrintsOneSummaryLineAndWritesTheSave) {
    RunResult r = RunGame({"--seed", "42"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Standard output is a machine-readable result, so a stray log line on it fails here.
    ASSERT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 1) << r.Out;
    // With exceptions off, bad JSON gives a discarded value that is no object, so the next check
    // fails and shows the output.
    nlohmann::json summary = nlohmann::json::parse(r.Out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.Out;
    EXPECT_EQ(summary["frames"], 600);
    EXPECT_NEAR(summary["game_time"].get<double>(), 10.0, 1e-3);
    EXPECT_EQ(summary["state"], "menu");
    EXPECT_EQ(summary["seed"], 42);
    EXPECT_EQ(ReadSave().GetString("v"), "1.0");
    // Same seed, same frames: the same summary.
    EXPECT_EQ(RunGame({"--seed", "42"}).Out, r.Out);
}

TEST_F(ExecutableTest, FramesAskedForAreTheFramesSteppedWithOrWithoutALevel) {
    // A level to play must not add or swallow frames: both runs have to report 600 frames and 600
    // / 60 = 10 seconds.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--level", "3"}}) {
        SCOPED_TRACE(extra.empty() ? "no level" : "--level 3");
        RunResult r = RunGame(extra);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        nlohmann::json summary = nlohmann::json::parse(r.Out, nullptr, false);
        ASSERT_TRUE(summary.is_object()) << r.Out;
        EXPECT_EQ(summary["frames"], 600);
        EXPECT_NEAR(summary["game_time"].get<double>(), 600.0 / 60.0, 1e-3) << "600 frames of 1/60 s";
    }
}

TEST_F(ExecutableTest, SaveVersionDecidesWhetherProgressSurvives) {
    ASSERT_EQ(RunGame().ExitCode, 0);
    ASSERT_EQ(ReadSave().GetString("v"), "1.0") << "the first launch writes the save version";

    struct Step {
        std::vector<std::string> extra;
        bool keepsHighScore;
        const char* version;
    };
    // The rows are successive launches on one save, so their order matters. The save starts at
    // version 1.0: the first row matches and keeps the score, the second brings 2.0 and wipes it,
    // and the third finds 2.0 already stored and keeps the score that was set again before it.
    const Step steps[] = {
        {{}, true, "1.0"},                          // same build: nothing is wiped
        {{"--save-version", "2.0"}, false, "2.0"},  // another build: everything goes, once
        {{"--save-version", "2.0"}, true, "2.0"},
    };
    for (const Step& step : steps) {
        // Progress made before this run.
        engine::Prefs before = ReadSave();
        // Set again before each launch, because the row that wipes the save would leave the next
        // one with nothing to keep.
        before.SetInt("HighScore", 42);
        WriteSave(before);
        RunResult r = RunGame(step.extra);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        engine::Prefs after = ReadSave();
        EXPECT_EQ(after.GetString("v"), step.version);
        // The default of -1 marks a key that is gone, which a default of 0 could not tell from a
        // stored score of 0.
        EXPECT_EQ(after.GetInt("HighScore", -1), step.keepsHighScore ? 42 : -1) << step.version;
    }
}

// With no earlier good save to return to, the game must still start, put the unreadable file aside
// and write a new save.
TEST_F(ExecutableTest, DamagedSaveIsKeptAsideAndReported) {
    // An ofstream does not create folders, so without this the damaged text would never reach the
    // disk.
    fs::create_directories(DataDir());
    std::ofstream(SaveFile()) << "{ not a save";
    RunResult r = RunGame();
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("damaged"), std::string::npos) << r.Err;
    fs::path aside = SaveFile();
    // += appends to the file name without a separator, giving prefs.json.damaged beside the save.
    aside += ".damaged";
    EXPECT_EQ(ReadText(aside), "{ not a save");
    EXPECT_EQ(ReadSave().GetString("v"), "1.0");
}

// Here a good earlier save exists, so progress has to come back instead of a fresh start.
TEST_F(ExecutableTest, DamagedSaveFallsBackToThePreviousVersion) {
    fs::create_directories(DataDir());
    engine::Prefs progress;
    progress.SetString("v", "1.0");
    progress.SetInt("HighScore", 42);
    WriteSave(progress);
    WriteSave(progress);  // the second write keeps the first as the previous version
    // Only the current file is replaced by cut-off JSON; the previous version stays intact.
    std::ofstream(SaveFile(), std::ios::trunc) << "[1, 2";
    RunResult r = RunGame();
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("previous version"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadSave().GetInt("HighScore", -1), 42);
}

TEST_F(ExecutableTest, HeadlessRunSavesInTheUserDataDirectory) {
    const fs::path xdg = m_dir / "xdg";
    // No --data-dir here, since the default location is what is tested. HOME is redirected too, so
    // a fallback to it still lands in the test's folder and not in the real user's.
    RunResult r = Run({"--headless"}, {{"XDG_DATA_HOME", xdg.string()}, {"HOME", (m_dir / "home").string()}});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // 300 is the frame count of a headless run without --frames.
    EXPECT_EQ(nlohmann::json::parse(r.Out, nullptr, false)["frames"], 300);
    EXPECT_TRUE(fs::exists(xdg / "derby" / "prefs.json"));
    // A relative XDG_DATA_HOME is ignored in favour of ~/.local/share.
    r = Run({"--headless", "--frames", "1"},
            {{"XDG_DATA_HOME", "relative"}, {"HOME", (m_dir / "home").string()}});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(fs::exists(m_dir / "home" / ".local" / "share" / "derby" / "prefs.json"));
}

TEST_F(ExecutableTest, HelpAndBadOptions) {
    RunResult help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("--frames N"), std::string::npos);
    EXPECT_NE(help.Out.find("--save-version"), std::string::npos);
    EXPECT_NE(help.Out.find("--content-dir DIR"), std::string::npos);
    EXPECT_NE(help.Out.find("Exit status:"), std::string::npos);
    RunResult version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // DERBY_VERSION is a string literal that the compiler joins to its neighbours, so this
    // compares the entire output.
    EXPECT_EQ(version.Out, "derby " DERBY_VERSION "\n");
    EXPECT_NE(help.Out.find("Derby " DERBY_VERSION ","), std::string::npos);
    EXPECT_NE(help.Out.find("--cars N"), std::string::npos);

    // The first entry of a row is the text its error message must contain, so the order within a
    // row counts. Among the values, 4294967296 is 2^32, one more than 32 unsigned bits hold, and
    // --matches 3 is refused here although it is accepted together with --headless.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"extra"},
        {"--frames"},
        {"--frames", "abc"},
        {"--frames", "-5"},
        {"--frames", "1e3"},
        {"--frames", "99999999999"},
        {"--seed", "1x"},
        {"--seed", "4294967296"},
        {"--data-dir"},
        {"--content-dir"},
        {"--save-version"},
        {"--matches", "0"},
        {"--matches", "3"},
        {"--level", "0"},
        {"--cars", "0"},
        {"--cars", "501"},
        {"--cars", "x"},
        {"--cars", "20"},  // neither --matches nor --quick-match
        {"--headless", "--quick-match"},
        {"--headless", "--screenshot", "x.png"},
        {"--screenshot"},
    };
    for (const auto& args : bad) {
        std::vector<std::string> full = args;
        // Goes in front, because after a row such as --frames it would be taken for the missing
        // value. Naming a test folder also keeps a wrongly accepted command line off the user's
        // own save.
        full.insert(full.begin(), {"--data-dir", DataDir().string()});
        RunResult r = Run(full);
        // Status 2 is for a refused command line; content, write and replay failures exit with 1.
        EXPECT_EQ(r.ExitCode, 2) << args[0];
        EXPECT_NE(r.Err.find(args[0]), std::string::npos) << r.Err;
        EXPECT_TRUE(r.Out.empty()) << r.Out;
    }
    EXPECT_FALSE(fs::exists(SaveFile())) << "a refused command line must not touch the save";
}

}  // namespace

namespace {

// A derby copied out of its build folder has no content unless told where it is; every way of telling
// it is honoured, and every failure is exit status 1 with a message naming the folder and what is missing.
TEST_F(ExecutableTest, ContentIsFoundOrTheStartFailsNamingWhatIsMissing) {
    // The program sits in a bin folder so that the search relative to it leads to
    // elsewhere/share/derby, the path the first case expects in the message. Nothing is put there.
    const fs::path moved = m_dir / "elsewhere/bin/derby";
    fs::create_directories(moved.parent_path());
    fs::copy_file(DERBY_EXECUTABLE, moved);
    const fs::path content = fs::path(DERBY_DEFAULT_CONTENT_DIR);
    const fs::path partial = m_dir / "partial";
    fs::copy(content, partial, fs::copy_options::recursive);
    // All the content but one file, to show that the folder is checked for what it holds and not
    // just for existence.
    fs::remove(partial / "data/levels.json");
    struct Case {
        const char* what;
        fs::path executable;
        std::vector<std::string> extra;
        std::map<std::string, std::string> env;
        int exitCode;
        std::vector<std::string> messages;  // each must be in stderr
    };
    const std::string data = DataDir().string();
    // The first two rows override DERBY_CONTENT_DIR so that a value inherited from the shell
    // running the tests can't supply the content. In the row on precedence the variable names good
    // content and the option a folder that doesn't exist: the failure proves that the option wins,
    // with no fallback to the variable.
    const Case cases[] = {
        {"moved, told nothing",
         moved,
         {"--headless"},
         {{"DERBY_CONTENT_DIR", ""}},
         1,
         {"cannot find the game's content", (m_dir / "elsewhere/share/derby").string(), "--content-dir"}},
        {"moved, windowed alike",
         moved,
         {"--screenshot", (m_dir / "shot.png").string()},
         {{"DERBY_CONTENT_DIR", ""}},
         1,
         {"cannot find the game's content"}},
        {"moved, --content-dir", moved, {"--headless", "--content-dir", content.string()}, {}, 0, {}},
        {"moved, DERBY_CONTENT_DIR", moved, {"--headless"}, {{"DERBY_CONTENT_DIR", content.string()}}, 0, {}},
        {"--content-dir beats the variable",
         DERBY_EXECUTABLE,
         {"--headless", "--content-dir", (m_dir / "none").string()},
         {{"DERBY_CONTENT_DIR", content.string()}},
         1,
         {(m_dir / "none").string(), "does not exist"}},
        {"a folder lacking a file",
         DERBY_EXECUTABLE,
         {"--headless", "--content-dir", partial.string()},
         {},
         1,
         {partial.string(), "data/levels.json"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--frames", "5", "--data-dir", data};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunResult r = RunProgram(c.executable, args, c.env);
        EXPECT_EQ(r.ExitCode, c.exitCode) << c.what << "\n" << r.Err;
        for (const std::string& message : c.messages)
            EXPECT_NE(r.Err.find(message), std::string::npos) << c.what << ": no '" << message << "' in\n"
                                                              << r.Err;
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.Out.empty()) << c.what << ": a failed start printed " << r.Out;
        } else {
            // A start that succeeded must also have got as far as the menu.
            EXPECT_NE(r.Out.find("\"state\":\"menu\""), std::string::npos) << c.what << r.Out;
        }
    }
}

// Each case spoils one value in a fresh copy of the content, so the failure can be laid to that
// change alone.
TEST_F(ExecutableTest, BrokenContentStopsTheGameBeforeAnyRoundNamingFileAndField) {
    const fs::path content = fs::path(DERBY_DEFAULT_CONTENT_DIR);
    struct Case {
        const char* what;
        // Edits the parsed levels in place; the loop below writes them back to the copy.
        std::function<void(nlohmann::json&)> breakLevels;
        std::vector<std::string> messages;  // each must be in stderr
    };
    // 1000000000 still fits a 32-bit int, and 1e39 is a valid double but above the float limit of
    // about 3.4e38, so parsing the JSON alone stops neither. The last two cases name things that
    // don't exist.
    const Case cases[] = {
        {"a count past its range",
         [](nlohmann::json& levels) { levels["levels"][0]["OpponentsCount"] = 1000000000; },
         {"levels.json", "OpponentsCount"}},
        {"a number too big for a float",
         [](nlohmann::json& levels) { levels["levels"][0]["FirstSpawnDelay"] = 1e39; },
         {"levels.json", "FirstSpawnDelay"}},
        {"an unknown arena",
         [](nlohmann::json& levels) { levels["levels"][0]["Arena"] = "arena_nowhere"; },
         {"levels.json", "arena_nowhere"}},
        {"an unknown car",
         [](nlohmann::json& levels) { levels["levels"][0]["OpponentsCars"][0] = "car_nowhere"; },
         {"levels.json", "car_nowhere"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n goes up between the two folder names, so the first case uses broken0 and data1; what
        // matters is that no two cases share either.
        const fs::path broken = m_dir / ("broken" + std::to_string(n++));
        fs::copy(content, broken, fs::copy_options::recursive);
        nlohmann::json levels;
        std::ifstream(broken / "data/levels.json") >> levels;
        c.breakLevels(levels);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the game starts.
        std::ofstream(broken / "data/levels.json", std::ios::trunc) << levels.dump(2);
        const std::string data = (m_dir / ("data" + std::to_string(n))).string();
        // Both ways into a round are tried, headless and drawn, since the content must be refused
        // before either gets going.
        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{"--headless", "--matches", "1"},
              std::vector<std::string>{"--screenshot", (m_dir / "shot.png").string()}}) {
            std::vector<std::string> args{"--content-dir", broken.string(), "--data-dir", data};
            args.insert(args.end(), mode.begin(), mode.end());
            RunResult r = Run(args);
            EXPECT_EQ(r.ExitCode, 1) << c.what << " (" << mode[0] << ")\n" << r.Err;
            EXPECT_TRUE(r.Out.empty()) << c.what << ": a round was played: " << r.Out;
            for (const std::string& message : c.messages)
                EXPECT_NE(r.Err.find(message), std::string::npos) << c.what << ": no '" << message << "' in\n"
                                                                  << r.Err;
        }
        EXPECT_FALSE(fs::exists(m_dir / "shot.png")) << c.what << ": the window drew a frame";
    }
}

TEST_F(ExecutableTest, ScreenshotWritesAPictureOfTheRequestedFrameWithoutADisplay) {
    const fs::path shot = m_dir / "menu.png";
    // DISPLAY is overridden so that an X server on the test machine can't be what makes this work.
    RunResult r = Run({"--screenshot", shot.string(), "--frames", "20", "--data-dir", DataDir().string()},
                      {{"DISPLAY", ""}});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    ASSERT_TRUE(fs::exists(shot)) << r.Err;
    const std::string png = ReadText(shot);
    ASSERT_GT(png.size(), 1000u) << "a real picture, not an empty file";
    // A PNG begins with one non-text byte followed by these three letters, hence the offset of 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The analytics outbox lines of `kind` "event" in <data>/analytics/<file>.
std::vector<nlohmann::json> OutboxEvents(const fs::path& file) {
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // A broken line is recorded as a failure and skipped, so the remaining lines are still
        // examined.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << line;
        if (j.is_object() && j["kind"] == "event") events.push_back(j);
    }
    return events;
}

// Compares two records of the same matches: the level on each printed summary line and the level
// events in the three outboxes.
TEST_F(ExecutableTest, EveryMatchReportsItsLevelStartAndEndToEachAnalyticsService) {
    RunResult r = Run({"--headless", "--matches", "3", "--level", "7", "--data-dir", DataDir().string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The level of each match, as the save store held it when the match began.
    std::vector<int> levels;
    std::istringstream out(r.Out);
    for (std::string line; std::getline(out, line);)
        levels.push_back(nlohmann::json::parse(line)["level"].get<int>());
    ASSERT_EQ(levels.size(), 3u) << r.Out;
    // Only the first level is known beforehand, from --level. The later ones are taken from the
    // output, as a match can change the level the next one plays.
    EXPECT_EQ(levels[0], 7);

    // Hides the differences between the services: isStart sorts an event into start, end or
    // neither, and level digs out its number.
    struct Service {
        const char* file;
        std::function<std::optional<bool>(const nlohmann::json&)> isStart;  // nothing: not a level event
        std::function<int(const nlohmann::json&)> level;
    };
    auto name = [](const nlohmann::json& e) { return e["name"].get<std::string>(); };
    // The level is a number for Facebook and text for the other two, hence stoi.
    const Service services[] = {
        {"facebook.jsonl",
         [&](const nlohmann::json& e) -> std::optional<bool> {
             if (name(e) == "level_start") return true;
             if (name(e) == "fb_mobile_level_achieved") return false;
             return std::nullopt;
         },
         [](const nlohmann::json& e) { return e["parameters"]["fb_level"].get<int>(); }},
        {"firebase.jsonl",
         [&](const nlohmann::json& e) -> std::optional<bool> {
             if (name(e) == "level_start") return true;
             if (name(e) == "level_end") return false;
             return std::nullopt;
         },
         [](const nlohmann::json& e) { return std::stoi(e["parameters"]["level_name"].get<std::string>()); }},
        {"gameanalytics.jsonl",
         [&](const nlohmann::json& e) -> std::optional<bool> {
             // GameAnalytics has one event name for both ends of a match; the status tells them
             // apart, and whatever isn't Start counts as an end, won or lost.
             if (name(e) != "progression") return std::nullopt;
             return e["status"] == "Start";
         },
         [](const nlohmann::json& e) { return std::stoi(e["progression01"].get<std::string>()); }},
    };
    for (const Service& s : services) {
        SCOPED_TRACE(s.file);
        std::vector<int> starts, ends;
        for (const nlohmann::json& e : OutboxEvents(DataDir() / "analytics" / s.file)) {
            std::optional<bool> start = s.isStart(e);
            // An event that is neither start nor end stops the test, so these outboxes may hold no
            // other kind of report after the run.
            ASSERT_TRUE(start.has_value()) << e.dump();
            // Starts and ends alternate: every match is started, then ended.
            EXPECT_EQ(*start, starts.size() == ends.size()) << e.dump();
            (*start ? starts : ends).push_back(s.level(e));
        }
        // The alternation check lets a final start without an end pass; comparing both lists with
        // the three levels catches it.
        EXPECT_EQ(starts, levels);
        EXPECT_EQ(ends, levels);
    }
}

}  // namespace

namespace {

// Output that cannot be written, and a second copy of the game: a clear failure, never a silent loss.
TEST_F(ExecutableTest, WriteFailuresAndASecondCopyExitWithOneAndKeepTheSave) {
    // The screenshot to a full disk: the write error is reported, not "written".
    RunResult shot = Run({"--screenshot", "/dev/full", "--frames", "2", "--data-dir", DataDir().string()},
                         {{"DISPLAY", ""}});
    // /dev/full can be opened but fails each write as if the disk had no space, so the error shows
    // up only once data is written out.
    EXPECT_EQ(shot.ExitCode, 1) << shot.Err;
    EXPECT_NE(shot.Err.find("Could not write /dev/full"), std::string::npos) << shot.Err;

    // Headless rounds whose output goes to a full disk, or to a closed stdout: exit 1, and the round was
    // saved first.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed stdout" : "stdout on /dev/full");
        // Clears the save of the pass before, which would otherwise satisfy the check for a saved
        // round.
        fs::remove_all(DataDir());
        // Forks by hand because RunProgram gives the child a stdout that works.
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 2);
            if (closed) {
                ::close(1);
            } else {
                ::dup2(::open("/dev/full", O_WRONLY), 1);
            }
            // Named so that the text dir.c_str() points to lives until execl.
            const std::string dir = DataDir().string();
            ::execl(DERBY_EXECUTABLE, DERBY_EXECUTABLE, "--headless", "--matches", "2", "--data-dir",
                    dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        // Every round books experience, or a level when the bar fills: either shows the round was saved.
        const engine::Prefs saved(SaveFile());
        EXPECT_TRUE(saved.GetInt("Level", 1) > 1 || saved.GetInt("Currencyexp", 0) > 0)
            << "the first round is in the save";
        // With descriptor 1 closed, the next file the game opens can be given that number and
        // would then receive whatever is printed. An empty lock file shows that this did not
        // happen to it.
        EXPECT_EQ(ReadText(DataDir() / "derby.lock"), "") << "no output landed in a file of the game";
    }

    // While one copy holds the data folder, a second is turned away.
    const int lock = ::open((DataDir() / "derby.lock").c_str(), O_RDWR | O_CREAT, 0600);
    // flock belongs to the open file, not to the process tree: a game that opens derby.lock for
    // itself is refused although it is a child of the holder.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    RunResult second = Run({"--headless", "--data-dir", DataDir().string()});
    ::close(lock);
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_NE(second.Err.find("another copy of the game is using the data folder"), std::string::npos)
        << second.Err;
}

}  // namespace

namespace {

// A round recorded by one run plays back in another: the result line is the round's own plus
// "replay_ok"; --replay-info describes it; a recording that cannot be played is one message, exit 1.
TEST_F(ExecutableTest, ARecordedRoundPlaysBackAndABadRecordingIsRefused) {
    // Seed 5 and three cars are given so that they can be found again in the recording's header
    // below.
    const RunResult played =
        Run({"--headless", "--matches", "1", "--cars", "3", "--seed", "5", "--data-dir", DataDir().string()});
    ASSERT_EQ(played.ExitCode, 0) << played.Err;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(DataDir() / "replays"))
        files.push_back(entry.path());
    // One match must leave exactly one recording; ASSERT also protects the call to front().
    ASSERT_EQ(files.size(), 1u);
    const fs::path file = files.front();

    // No seed or car count is given: both have to come from the file.
    const RunResult check = Run({"--headless", "--replay", file.string()});
    ASSERT_EQ(check.ExitCode, 0) << check.Err;
    nlohmann::json line = nlohmann::json::parse(check.Out);
    EXPECT_EQ(line["replay_ok"], true);
    // With the extra key gone, the rest must equal the line of the live round, value by value.
    line.erase("replay_ok");
    EXPECT_EQ(line, nlohmann::json::parse(played.Out));

    const RunResult info = Run({"--replay-info", file.string()});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    const nlohmann::json header = nlohmann::json::parse(info.Out);
    EXPECT_EQ(header["seed"], 5);
    EXPECT_EQ(header["field_size"], 3);
    EXPECT_FALSE(header["second_hashes"].empty());

    const std::string bytes = ReadText(file);
    std::string why;
    // Decoded and encoded again with another version, so the recording differs from the good one
    // in its version alone and that is what causes the refusal.
    derby::replay::Replay other = *derby::replay::Decode(bytes, why);
    other.Head.GameVersion = "Derby 0.0.1";
    // The entries fail for different reasons. The damaged one flips the lowest bit of byte 30 and
    // keeps the length, so it can't pass for a truncated file, while the truncated one keeps just
    // the first half.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2), "truncated"},
        {"damaged", bytes.substr(0, 30) + char(bytes[30] ^ 1) + bytes.substr(31), "checksum"},
        {"another game version", derby::replay::Encode(other), "was recorded by Derby 0.0.1"},
        {"not a replay", "hello", "not a Derby replay"},
    };
    for (const auto& c : cases) {
        const fs::path bad = m_dir / "bad.replay";
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.bytes;
        const RunResult refused = Run({"--headless", "--replay", bad.string()});
        EXPECT_EQ(refused.ExitCode, 1) << c.name;
        EXPECT_NE(refused.Err.find(c.message), std::string::npos) << c.name << ": " << refused.Err;
        // A result line here could make a script take the refused replay for a played round.
        EXPECT_TRUE(refused.Out.empty()) << c.name;
    }
    const RunResult missing = Run({"--replay-info", (m_dir / "none.replay").string()});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("cannot read"), std::string::npos) << missing.Err;
}

}  // namespace
