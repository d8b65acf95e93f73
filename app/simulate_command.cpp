/*
 * Runs the headless simulation from the command line, either playing careers or merging shard
 * folders. RunSimulateCommand turns argv into a SimulateOptions, then prints the usage text,
 * merges shards or starts a fresh run. A run checks the content, claims the output folder, plays
 * the careers, deletes the scratch folder and writes the raw data, in that order, so a bad content
 * folder leaves the output untouched. The report comes last and is built by reading the raw files
 * back, after a merge and after an unsharded run alike.
 */
#include "app/simulate_command.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "app/command_line.h"
#include "app/content_setup.h"
#include "app/option_values.h"
#include "app/simulate_output.h"
#include "app/simulate_report.h"
#include "app/simulate_run.h"
#include "app/startup_checks.h"
#include "engine/base/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "prefabs/game_scene.h"

namespace derby::app {

// The ranges and defaults quoted here are repeated as literals in ParseSimulateCommandLine and as
// initial values in SimulateOptions, so a change to one has to be made in the others too.
const char* const c_simulateUsage =
    "Usage: derby --simulate [options]\n"
    "       derby --simulate-merge DIR\n"
    "\n"
    "Plays whole careers headless, each from a fresh save in a scratch data folder of its own (never\n"
    "yours): the autopilot drives every round through the real stick and screens, and a spending policy\n"
    "shops in the garage through its buttons before each round. Writes the folder --out: plan.json,\n"
    "rounds.jsonl (one line per round), careers.jsonl (one per career), car_sheet.jsonl (each car at\n"
    "each stat level 1..5, measured by driving on a flat test arena) and report.html (charts).\n"
    "\n"
    "  --careers N         careers per policy, 1..100000 (default 8)\n"
    "  --rounds N          rounds per career, 1..10000 (default 20)\n"
    "  --seed S            seed of career 1; career k plays with S + k - 1 (default 1)\n"
    "  --policy P[,P...]   spending policies, each played by --careers careers, or 'all'\n"
    "                      (default balanced):\n"
    "      none              never spends; drives the free car\n"
    "      cheapest-upgrade  buys the cheapest stat level of the car it drives, as often as the\n"
    "                        wallet allows; never buys a car\n"
    "      save-for-next-car buys the cheapest car not owned as soon as the wallet covers it and\n"
    "                        drives it; upgrades only once every car is owned\n"
    "      balanced          buys the next car as soon as it can; otherwise buys the cheapest\n"
    "                        upgrade of the car it drives while half the next car's price stays\n"
    "                        in the wallet\n"
    "  --cars N            cars in every round, the player's included, 1..500 (default: the level's)\n"
    "  --jobs J            careers played at once, 0..1024; 0 is every core (default 0)\n"
    "  --shard I/N         play only slice I of N of the plan (careers and car sheet dealt round\n"
    "                      robin); writes the raw data without report.html\n"
    "  --out DIR           output folder, new, empty or a previous simulation's (default simulation)\n"
    "  --no-car-sheet      skip the car sheet\n"
    "  --content-dir DIR   folder of the game's content (as for derby)\n"
    "  --simulate-merge DIR\n"
    "                      merge the shard folders under DIR (each written by --shard I/N --out\n"
    "                      DIR/<name>) into DIR's raw data and report.html, as one machine writes them\n"
    "\n"
    "The same options give the same files whatever --jobs and however sharded. Progress goes to the\n"
    "terminal (careers done, rounds per second, time left); nothing is printed when stderr is not one.\n"
    "Exit status: 0 done, 1 a career or a file failed, 2 a wrong command line.\n";

namespace {

// Returns false so that a caller can print and fail in one expression, as in `ok = Fail(...)`. The
// hint about --help suits mistakes on the command line; failures during a run print to stderr
// directly, without it.
bool Fail(const std::string& message) {
    std::cerr << "derby: " << message << "\nTry 'derby --simulate --help'.\n";
    return false;
}

}  // namespace

// Looks at every argument, not just the first, so `derby --content-dir X --simulate` is recognised
// as well.
bool IsSimulateCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--simulate" || arg == "--simulate-merge") return true;
    }
    return false;
}

// Walks argv once from left to right. A repeated option replaces its earlier value, and the first
// mistake prints its message and ends the walk. --help does not end it, so a wrong option after
// --help still gives status 2.
std::optional<SimulateOptions> ParseSimulateCommandLine(int argc, char** argv) {
    SimulateOptions options;
    // Needed only after the loop, to refuse --simulate together with --simulate-merge.
    bool simulate = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument and moves i onto it, so that the loop's own ++i goes on to the
        // option after it. The argument is taken as it stands, even when it begins with dashes.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        // ParseCount is given only the upper limit, so the lower one is checked here. The messages
        // can still name the option after value() has moved i, because arg was taken from argv
        // before that.
        auto count = [&](long long min, long long max, const char* what, long long& out) {
            auto text = value();
            if (!text) return Fail(std::string(arg) + " needs a value");
            auto number = ParseCount(*text, max);
            if (!number || *number < min) return Fail(CountError(arg, what, min, max, *text));
            out = *number;
            return true;
        };
        // An empty argument is refused like a missing one, so `--out \"\"` cannot give an empty
        // path.
        auto path = [&](std::filesystem::path& out) {
            auto text = value();
            if (!text || text->empty()) return Fail(std::string(arg) + " needs a folder");
            out = std::string(*text);
            return true;
        };
        bool ok = true;
        long long number = 0;
        std::filesystem::path folder;
        if (arg == "--simulate") {
            simulate = true;
        } else if (arg == "--simulate-merge") {
            ok = path(folder);
            options.MergeDir = folder;
        } else if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--careers") {
            // When count fails, number keeps its 0 and is still copied into the options on the
            // next line. That does no harm, because the test of ok at the end of the pass returns
            // nothing instead of the options. The other counted options work the same way.
            ok = count(1, 100000, "a number of careers", number);
            options.Careers = static_cast<int>(number);
        } else if (arg == "--rounds") {
            ok = count(1, 10000, "a number of rounds", number);
            options.Rounds = static_cast<int>(number);
        } else if (arg == "--seed") {
            // The upper limit is the largest value Seed can hold, so the cast below cannot cut the
            // number short.
            ok = count(0, UINT32_MAX, "a whole number", number);
            options.Seed = static_cast<uint32_t>(number);
        } else if (arg == "--cars") {
            ok = count(1, 500, "a number of cars", number);
            options.Cars = static_cast<int>(number);
        } else if (arg == "--jobs") {
            ok = count(0, 1024, "a number of jobs", number);
            options.Jobs = static_cast<int>(number);
        } else if (arg == "--no-car-sheet") {
            options.CarSheet = false;
        } else if (arg == "--out") {
            ok = path(options.Out);
        } else if (arg == "--content-dir") {
            ok = path(folder);
            options.ContentDir = folder;
        } else if (arg == "--policy") {
            auto text = value();
            if (!text || text->empty()) {
                ok = Fail("--policy needs a value");
            } else if (*text == "all") {
                options.Policies = AllPolicies();
            } else {
                // Drops the default first, so that `--policy none` plays none alone. A second
                // --policy replaces the first list in the same way.
                options.Policies.clear();
                std::string_view rest = *text;
                // Takes one name per pass. For \"none,balanced\" the comma is at 4, the name is
                // \"none\" and the rest becomes \"balanced\"; the next pass finds no comma, takes
                // the whole rest and leaves the loop. A trailing comma leaves an empty name, which
                // ParsePolicy refuses, and so is 'all' inside a list.
                while (ok) {
                    const size_t comma = rest.find(',');
                    const std::string_view name = rest.substr(0, comma);
                    const auto policy = ParsePolicy(name);
                    if (!policy) {
                        ok = Fail("--policy: unknown policy '" + std::string(name) +
                                  "' (none, cheapest-upgrade, save-for-next-car, balanced or all)");
                    } else if (std::find(options.Policies.begin(), options.Policies.end(), *policy) !=
                               options.Policies.end()) {
                        ok = Fail("--policy: '" + std::string(name) + "' is given twice");
                    } else {
                        options.Policies.push_back(*policy);
                    }
                    if (comma == std::string_view::npos) break;
                    rest = rest.substr(comma + 1);
                }
            }
        } else if (arg == "--shard") {
            auto text = value();
            // A missing value and one without a slash both leave slash at npos, so text is not
            // read further, both numbers stay empty and the single test below covers these
            // mistakes too. \"2/4\" gives index 2 of 4, while \"5/4\" is refused because the index
            // is past the count.
            const size_t slash = text ? text->find('/') : std::string_view::npos;
            const auto index =
                slash != std::string_view::npos ? ParseCount(text->substr(0, slash), 100000) : std::nullopt;
            const auto of =
                slash != std::string_view::npos ? ParseCount(text->substr(slash + 1), 100000) : std::nullopt;
            if (!index || !of || *of < 1 || *index < 1 || *index > *of) {
                ok = Fail("--shard expects I/N with 1 <= I <= N, got '" + std::string(text.value_or("")) +
                          "'");
            } else {
                options.ShardIndex = static_cast<int>(*index);
                options.ShardCount = static_cast<int>(*of);
            }
        } else {
            ok = Fail("unknown option '" + std::string(arg) + "' for --simulate");
        }
        // The one exit for a failed branch; the message has been printed by then.
        if (!ok) return std::nullopt;
    }
    // Tested after the loop because the two options may come in either order.
    if (simulate && options.MergeDir) {
        Fail("--simulate and --simulate-merge cannot be combined");
        return std::nullopt;
    }
    return options;
}

namespace {

// The content folder, checked once by building one game scene before any career starts.
bool CheckContent(const SimulateOptions& simulate, const char* argv0, std::filesystem::path& contentDir) {
    // PrepareContent takes the game's general options, so the content folder is carried over and
    // everything else keeps its default.
    Options options;
    options.ContentDir = simulate.ContentDir;
    const ContentSetup content = PrepareContent(options, argv0);
    if (!content.Error.empty()) {
        std::cerr << "derby: " << content.Error << "\n";
        return false;
    }
    // The careers are given this resolved folder, the same one that is checked below, and not the
    // raw option.
    contentDir = content.ContentDir;
    engine::WorldOptions worldOptions;
    worldOptions.ContentDir = contentDir;
    // This world lasts only for the check and is gone before the careers start. The scene is
    // declared after it and so is destroyed before it.
    engine::World world(std::move(worldOptions));
    world.GetSystem<engine::RenderSystem>().SetDrawing(false);
    GameScene scene = BuildGameScene(world, {});
    return ContentIsSound(world, scene);
}

// Gives an exit status, not a bool, and prints its own message, so callers add none. When reading
// fails, the || skips the writing and no page is made from half-read data.
int WriteReport(const std::filesystem::path& dir) {
    nlohmann::ordered_json plan;
    SimulationData data;
    std::string error;
    // The report is built from the files as written, so that a merged folder gives the same page.
    if (!ReadRawData(dir, plan, data, error) ||
        !WriteTextFile(dir / "report.html", BuildReportHtml(plan, data), error)) {
        std::cerr << "derby: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunSimulateCommand(int argc, char** argv) {
    std::optional<SimulateOptions> parsed = ParseSimulateCommandLine(argc, argv);
    if (!parsed) return 2;
    const SimulateOptions& options = *parsed;
    // Help wins over a run and a merge, so nothing is read or written when it is asked for.
    if (options.Help) {
        std::cout << c_simulateUsage;
        return 0;
    }
    std::string error;
    // The merged files go into the parent folder itself, beside the shard folders. MergeShards
    // looks only at sub-folders, so merging the same folder again does not pick up its own earlier
    // result.
    if (options.MergeDir) {
        nlohmann::ordered_json plan;
        SimulationData data;
        if (!MergeShards(*options.MergeDir, plan, data, error) ||
            !WriteRawData(*options.MergeDir, plan, data, error)) {
            std::cerr << "derby: " << error << "\n";
            return 1;
        }
        return WriteReport(*options.MergeDir);
    }

    // The game's own log lines (states, saves) would drown the progress; warnings and errors still show.
    engine::Log::SetEchoLevel(engine::LogLevel::Warning);
    std::filesystem::path contentDir;
    if (!CheckContent(options, argv[0], contentDir)) return 1;
    if (!PrepareOutputFolder(options.Out, error)) {
        std::cerr << "derby: " << error << "\n";
        return 1;
    }
    const std::filesystem::path scratch = options.Out / c_scratchFolder;
    // Started after the content check, so the time reported at the end covers playing the careers
    // and writing the files and the report.
    const auto start = std::chrono::steady_clock::now();
    SimulationData data;
    const bool ran = RunSimulation(options, contentDir, scratch, data, error);
    // The scratch folder goes whether or not the run succeeded, hence before ran is tested. A
    // failed removal can be ignored: PrepareOutputFolder accepts a folder that holds nothing but
    // the scratch folder, or one with a plan beside it.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    // After a failed run the || skips the writing, so the message below is the run's own and not
    // one about files.
    if (!ran || !WriteRawData(options.Out, PlanJson(options), data, error)) {
        std::cerr << "derby: " << error << "\n";
        return 1;
    }
    if (options.ShardCount == 1 && WriteReport(options.Out) != 0) return 1;
    if (isatty(STDERR_FILENO)) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Names the page for an unsharded run and the folder for a shard, which has no page. The
        // temporary path lives until fprintf returns, so its c_str() stays valid for the call.
        std::fprintf(stderr, "derby: %zu rounds in %.1f s; %s\n", data.Rounds.size(), seconds,
                     options.ShardCount == 1 ? (options.Out / "report.html").c_str() : options.Out.c_str());
    }
    return 0;
}

}  // namespace derby::app
