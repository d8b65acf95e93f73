// `derby --simulate` and `--simulate-merge` run as a user runs them, on tiny plans: the files do not
// depend on the number of jobs or on sharding, the report's numbers are those of the raw data, the
// policies shop as documented, and bad input is refused without touching anything.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A file that cannot be opened gives an empty string and not an error, so a caller that compares
// two files must also check that the text is not empty.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses one JSON value per line. A missing file gives no rows, which the callers' size checks
// catch; a line that is not JSON, even an empty one, throws and fails the test.
std::vector<Json> ReadLines(const fs::path& path) {
    std::vector<Json> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        rows.push_back(Json::parse(line));
    return rows;
}

// Runs derby with `args`, stdout and stderr to files in `dir`; the exit status and stderr.
std::pair<int, std::string> Derby(const fs::path& dir, const std::vector<std::string>& args) {
    // The two output files have fixed names in `dir`, so each run overwrites those of the run
    // before. Read stdout.txt before the next call.
    const fs::path err = dir / "stderr.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        // Only the child redirects its streams; the test's own output is untouched. The child
        // leaves by _exit, which skips the exit handlers and stream buffers copied from the test
        // process. Status 126 means that a redirect failed, 127 that the program could not be
        // started.
        if (!std::freopen((dir / "stdout.txt").c_str(), "w", stdout) ||
            !std::freopen(err.c_str(), "w", stderr))
            ::_exit(126);
        // execv wants non-const pointers, hence the casts. The strings stay alive in the child's
        // copy of `args` until the new program replaces it.
        std::vector<char*> argv{const_cast<char*>(DERBY_EXECUTABLE)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(DERBY_EXECUTABLE, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, so a crash never passes for one
    // of the expected statuses 0, 1 or 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(err)};
}

// What a full run leaves in its output folder. The shard test compares each of these byte for
// byte.
const std::vector<std::string> c_files = {"plan.json", "rounds.jsonl", "careers.jsonl", "car_sheet.jsonl",
                                          "report.html"};

// The shared small plan: 2 policies x 2 careers x 2 rounds. The seed is fixed so that runs differ
// only in `extra`, which goes after the common options.
std::vector<std::string> Plan(const fs::path& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--simulate",    "--careers", "2", "--rounds", "2",         "--policy",
                                     "none,balanced", "--seed",    "7", "--out",    out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Runs the same plan three ways: with one job, with three jobs, and as two shards merged
// afterwards. The run with one job is the reference for the other two.
TEST(SimulateTest, TheFilesAreTheSameWhateverTheJobsAndTheShards) {
    derby::test::TempDir dir;
    const auto one = Derby(dir.Path(), Plan(dir / "one", {"--jobs", "1"}));
    ASSERT_EQ(one.first, 0) << one.second;
    // Not a terminal: no progress lines, nothing on stdout.
    EXPECT_EQ(one.second.find('\r'), std::string::npos) << one.second;
    // Has to come before the next Derby call, which writes stdout.txt anew.
    EXPECT_EQ(ReadText(dir / "stdout.txt"), "");
    ASSERT_EQ(Derby(dir.Path(), Plan(dir / "three", {"--jobs", "3"})).first, 0);
    fs::create_directories(dir / "shards");
    // Folder b holds shard 2 and is written before folder a, which holds shard 1.
    ASSERT_EQ(Derby(dir.Path(), Plan(dir / "shards" / "b", {"--shard", "2/2", "--jobs", "2"})).first, 0);
    ASSERT_EQ(Derby(dir.Path(), Plan(dir / "shards" / "a", {"--shard", "1/2", "--jobs", "2"})).first, 0);
    EXPECT_FALSE(fs::exists(dir / "shards" / "a" / "report.html")) << "a shard writes only raw data";
    // The merged files land in the shards folder itself, next to a and b; the loop below reads
    // them there.
    const auto merged = Derby(dir.Path(), {"--simulate-merge", (dir / "shards").string()});
    ASSERT_EQ(merged.first, 0) << merged.second;

    EXPECT_EQ(ReadLines(dir / "one" / "rounds.jsonl").size(), 8u) << "2 policies x 2 careers x 2 rounds";
    EXPECT_EQ(ReadLines(dir / "one" / "car_sheet.jsonl").size(), 30u) << "six cars x five levels";
    // The two shards hold disjoint halves of the plan.
    EXPECT_EQ(ReadLines(dir / "shards" / "a" / "careers.jsonl").size(), 2u);
    EXPECT_EQ(ReadLines(dir / "shards" / "b" / "careers.jsonl").size(), 2u);
    for (const std::string& file : c_files) {
        SCOPED_TRACE(file);
        const std::string one = ReadText(dir / "one" / file);
        // Two missing files would both read as empty and compare equal, so the reference must hold
        // something.
        EXPECT_FALSE(one.empty());
        EXPECT_EQ(one, ReadText(dir / "three" / file)) << "--jobs 1 against --jobs 3";
        EXPECT_EQ(one, ReadText(dir / "shards" / file)) << "one machine against two merged shards";
    }
}

// The numbers drawn, by data-key ("chart|series|x").
std::map<std::string, double> DrawnValues(const std::string& html) {
    // The pattern needs data-value right after data-key, one space apart. If a key is drawn twice,
    // the later value stays in the map.
    std::map<std::string, double> values;
    const std::regex point("data-key=\"([^\"]*)\" data-value=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), point); it != std::sregex_iterator(); ++it)
        values[(*it)[1]] = std::stod((*it)[2]);
    return values;
}

// One decimal, as in the keys with a round or a car sheet level: 3 becomes "3.0". The per-level
// charts use the plain integer "3" instead, so the two forms must not be mixed.
std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Each test of this fixture makes its own run of all policies and reads the results into memory.
// If the run fails, the ASSERT in SetUp keeps the test body from running on empty data.
class SimulatedCareers : public ::testing::Test {
protected:
    void SetUp() override {
        const auto run = Derby(m_dir.Path(), {"--simulate", "--careers", "2", "--rounds", "3", "--policy",
                                              "all", "--out", (m_dir / "out").string()});
        ASSERT_EQ(run.first, 0) << run.second;
        m_rounds = ReadLines(m_dir / "out" / "rounds.jsonl");
        m_careers = ReadLines(m_dir / "out" / "careers.jsonl");
        m_sheet = ReadLines(m_dir / "out" / "car_sheet.jsonl");
        m_html = ReadText(m_dir / "out" / "report.html");
    }
    derby::test::TempDir m_dir;
    std::vector<Json> m_rounds, m_careers, m_sheet;
    std::string m_html;
};

TEST_F(SimulatedCareers, TheReportDrawsTheRawDataNumbers) {
    ASSERT_EQ(m_rounds.size(), 24u) << "four policies x 2 careers x 3 rounds";
    ASSERT_EQ(m_careers.size(), 8u);
    const std::map<std::string, double> drawn = DrawnValues(m_html);
    // The ASSERT leaves only this lambda, so one missing key does not stop the checks of the
    // remaining ones.
    auto expectDrawn = [&](const std::string& key, double expected) {
        const auto found = drawn.find(key);
        ASSERT_NE(found, drawn.end()) << key << " is not drawn";
        EXPECT_NEAR(found->second, expected, 1e-4) << key;
    };
    EXPECT_NE(m_html.find("data-rounds=\"24\""), std::string::npos);
    EXPECT_EQ(m_html.find("<script"), std::string::npos) << "a page with nothing to run";
    // The first "http" in the page must be the start of the SVG namespace, a name that browsers do
    // not load. Without any "http" both searches give npos and agree as well.
    EXPECT_EQ(m_html.find("http://www.w3.org/2000/svg\" class"), m_html.find("http")) << "nothing fetched";

    // Means per (policy, level) and per (policy, round), recomputed from the rounds.
    std::map<std::string, std::pair<double, int>> sums;
    // Keeps a total and a count for each key, both starting at zero. One win in two rounds gives
    // 1.0 and 2, so a mean of 0.5.
    auto add = [&](const std::string& key, double v) {
        sums[key].first += v;
        ++sums[key].second;
    };
    std::map<std::string, int> perPolicy;
    for (const Json& r : m_rounds) {
        const std::string p = r["policy"], level = std::to_string(r["level"].get<int>());
        const std::string round = Num(r["round"].get<int>());
        add("win-rate-per-level|" + p + "|" + level, r["position"] == 1 ? 1.0 : 0.0);
        add("position-per-level|" + p + "|" + level, r["position"].get<double>());
        // This key has the car in place of the policy, so the rounds of all policies are pooled.
        add("win-rate-per-car|" + r["car"].get<std::string>() + "|" + level, r["position"] == 1 ? 1.0 : 0.0);
        add("coins-gained-per-round|" + p + "|" + round, r["coins_gained"].get<double>());
        add("coins-per-round|" + p + "|" + round, r["coins"].get<double>());
        add("experience-per-round|" + p + "|" + round, r["experience_gained"].get<double>());
        ++perPolicy[p];
    }
    for (const auto& [key, sum] : sums)
        expectDrawn(key, sum.first / sum.second);
    // Kills: the share of the policy's rounds with each number of kills.
    std::map<std::string, int> kills;
    for (const Json& r : m_rounds)
        ++kills["kills-per-round|" + r["policy"].get<std::string>() + "|" +
                std::to_string(r["kills"].get<int>())];
    // The prefix "kills-per-round|" is 16 characters long, and the last bar stands before the kill
    // count. In "kills-per-round|none|2" that bar is at 20, so 4 characters from 16 give "none".
    // Renaming the chart means changing both 16s.
    for (const auto& [key, count] : kills)
        expectDrawn(key, static_cast<double>(count) / perPolicy[key.substr(16, key.rfind('|') - 16)]);
    // The car sheet as measured.
    for (const Json& e : m_sheet) {
        for (const char* figure : {"top_speed", "time_to_90", "turn_rate", "push_given", "damage_taken"})
            expectDrawn(std::string("sheet-") + figure + "|" + e["car"].get<std::string>() + "|" +
                            Num(e["level"].get<int>()),
                        e[figure].get<double>());
    }
    // A career's line agrees with its rounds: wins, kills, the round each level is first played.
    for (const Json& c : m_careers) {
        int wins = 0, killCount = 0;
        std::map<std::string, int> first;
        // Rounds are matched by career number alone, so the numbers must not repeat from one
        // policy to another.
        for (const Json& r : m_rounds) {
            if (r["career"] != c["career"]) continue;
            wins += r["position"] == 1 ? 1 : 0;
            killCount += r["kills"].get<int>();
            // emplace keeps the first entry, so the rows of a career must come in round order: a
            // level played in rounds 2 and 3 is recorded with 2.
            first.emplace(std::to_string(r["level"].get<int>()), r["round"].get<int>());
        }
        EXPECT_EQ(c["wins"], wins);
        EXPECT_EQ(c["kills"], killCount);
        EXPECT_EQ(c["first_round_at_level"], Json(first));
    }
}

// Replays each career row by row, carrying its wallet and bought cars forward, so it too needs the
// rows of a career in round order.
TEST_F(SimulatedCareers, PoliciesShopAsDocumented) {
    std::map<std::string, int> carPrices;
    const Json catalogue = Json::parse(ReadText(engine::WorldOptions{}.ContentDir / "data" / "cars.json"));
    for (const Json& car : catalogue["cars"])
        carPrices[car["Id"].get<std::string>()] = car["CurrencyAmount"].get<int>();
    ASSERT_EQ(carPrices.size(), 6u) << engine::WorldOptions{}.ContentDir;
    // The cost of reaching level L + 1 is entry L.
    const std::vector<int> upgradeCosts =
        Json::parse(ReadText(engine::WorldOptions{}.ContentDir / "data" / "economy.json"))["UpgradeCosts"];
    std::map<int, int> lastCoins;
    std::map<int, std::vector<std::string>> owned;  // cars bought by career
    for (const Json& r : m_rounds) {
        SCOPED_TRACE(r.dump());
        const std::string policy = r["policy"];
        const int career = r["career"];
        // A career starts with an empty wallet. With 100 before, 60 spent and 30 gained, the row
        // must show 70 coins.
        const int before = lastCoins.count(career) ? lastCoins[career] : 0;
        // The wallet adds up: before the garage, minus what it spent, plus the round's gain.
        EXPECT_EQ(r["coins"].get<int>(), before - r["spent"].get<int>() + r["coins_gained"].get<int>());
        EXPECT_LE(r["spent"].get<int>(), before);
        int carsSpent = 0;
        for (const std::string item : r["bought"]) {
            // An item with a slash is an upgrade; one without is a car id, and `at` throws if the
            // catalogue lacks it.
            const bool isCar = item.find('/') == std::string::npos;
            if (isCar) {
                carsSpent += carPrices.at(item);
                // Recorded before the search for the cheapest car below, which must not count this
                // one as still for sale.
                owned[career].push_back(item);
                EXPECT_EQ(r["car"], item) << "a bought car is driven";
            }
            if (policy == "none") ADD_FAILURE() << "none buys nothing";
            if (policy == "cheapest-upgrade") {
                EXPECT_FALSE(isCar) << "cheapest-upgrade buys no car";
            }
            if (policy == "save-for-next-car") {
                EXPECT_TRUE(isCar) << "no upgrade while a car is left";
            }
        }
        // Saving for the next car buys the cheapest priced one as soon as the wallet covers it.
        if (policy == "save-for-next-car" || policy == "balanced") {
            // Zero means that no priced car is left. Free cars are skipped: with prices 0, 300 and
            // 500 and the 300 one bought, the result is 500.
            int cheapest = 0;
            for (const auto& [id, price] : carPrices) {
                if (price > 0 && std::count(owned[career].begin(), owned[career].end(), id) == 0 &&
                    (cheapest == 0 || price < cheapest))
                    cheapest = price;
            }
            const bool boughtCar = carsSpent > 0;
            if (!boughtCar) {
                EXPECT_TRUE(cheapest == 0 || before < cheapest) << "an affordable car was not bought";
            }
        }
        if (policy == "cheapest-upgrade") {
            // What is left in the wallet after the visit buys no further level of the driven car.
            int cheapestLevel = INT_MAX;
            for (const char* stat : {"speed", "steer", "strength"}) {
                const int level = r[stat].get<int>();
                if (level < 5) cheapestLevel = std::min(cheapestLevel, upgradeCosts.at(level));
            }
            EXPECT_LT(before - r["spent"].get<int>(), cheapestLevel);
        }
        lastCoins[career] = r["coins"];
    }
}

TEST(SimulateTest, BadInputIsRefusedAndLosesNothing) {
    derby::test::TempDir dir;
    // Exit status 2 stands for a command line that is refused, 1 for folders that are. `Says` need
    // only occur somewhere in stderr.
    struct Case {
        std::vector<std::string> Args;
        int Exit;
        const char* Says;
    };
    fs::create_directories(dir / "mine");
    { std::ofstream(dir / "mine" / "notes.txt") << "keep me"; }
    // Shard folders by hand: two of a plan of three, and one of another plan.
    auto shard = [&](const std::string& name, int index, int count, int seed) {
        fs::create_directories(dir / name);
        std::ofstream(dir / name / "plan.json")
            << Json{{"careers", 1}, {"rounds", 1}, {"seed", seed}, {"shard", {index, count}}}.dump();
        // The temporary streams create empty data files, so only plan.json tells these shards
        // apart.
        for (const char* file : {"rounds.jsonl", "careers.jsonl", "car_sheet.jsonl"})
            std::ofstream(dir / name / file);
    };
    // Each pair has one defect: partial lacks shard 3, mixed has seeds 1 and 5, and twice holds
    // shard 1 two times.
    shard("partial/a", 1, 3, 1);
    shard("partial/b", 2, 3, 1);
    shard("mixed/a", 1, 2, 1);
    shard("mixed/b", 2, 2, 5);
    shard("twice/a", 1, 2, 1);
    shard("twice/b", 1, 2, 1);
    const std::vector<Case> cases = {
        {{"--simulate", "--careers", "0"}, 2, "--careers expects"},
        {{"--simulate", "--rounds", "x"}, 2, "--rounds expects"},
        {{"--simulate", "--policy", "greedy"}, 2, "unknown policy 'greedy'"},
        {{"--simulate", "--policy", "none,none"}, 2, "given twice"},
        {{"--simulate", "--shard", "3/2"}, 2, "--shard expects I/N"},
        {{"--simulate", "--shard", "0/2"}, 2, "--shard expects I/N"},
        {{"--simulate", "--jobs", "-1"}, 2, "--jobs expects"},
        {{"--simulate", "--frames", "3"}, 2, "unknown option '--frames'"},
        {{"--simulate", "--simulate-merge", (dir / "partial").string()}, 2, "cannot be combined"},
        {{"--simulate", "--rounds", "1", "--careers", "1", "--no-car-sheet", "--out",
          (dir / "mine").string()},
         1,
         "not a simulation's"},
        {{"--simulate-merge", (dir / "partial").string()}, 1, "shard 3 of 3 is missing"},
        {{"--simulate-merge", (dir / "mixed").string()}, 1, "another plan"},
        {{"--simulate-merge", (dir / "twice").string()}, 1, "shard 1 is both in"},
        {{"--simulate-merge", (dir / "mine").string()}, 1, "holds no shard folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const auto [exit, err] = Derby(dir.Path(), c.Args);
        EXPECT_EQ(exit, c.Exit);
        EXPECT_NE(err.find(c.Says), std::string::npos) << err;
    }
    EXPECT_EQ(ReadText(dir / "mine" / "notes.txt"), "keep me");
    // Counts the entries as well, since a refused run could leave the note intact and still add
    // files beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "mine"), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(dir / "partial" / "report.html"));
}

}  // namespace
