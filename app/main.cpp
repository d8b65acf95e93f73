// The derby executable. Until the window and its backends exist every run is headless: the game scene is
// built, stepped a number of frames at the fixed frame time and one JSON summary line is printed.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/scene/world.h"
#include "engine/storage/user_dirs.h"
#include "game/match_runner.h"
#include "prefabs/game_scene.h"

namespace {

constexpr float c_frameTime = 1.0f / 60.0f;
// Plain `derby` runs this many frames (5 s of game) while there is no window to play in.
constexpr long long c_defaultFrames = 300;

constexpr const char* c_usage =
    "usage: derby [--headless] [--frames N | --matches N [--level L]] [--seed S] [--data-dir DIR]\n"
    "\n"
    "  --headless        run without window or sound (currently every run is headless)\n"
    "  --frames N        number of frames to step at 1/60 s (default 300)\n"
    "  --matches N       play N whole rounds with the autopilot, one JSON line per match\n"
    "  --level L         start from level L (1 or more; saved as the current level)\n"
    "  --seed S          seed of the game's random generator, 0..4294967295 (default 1)\n"
    "  --data-dir DIR    directory of the save file (default $XDG_DATA_HOME/derby or ~/.local/share/derby)\n"
    "  --help            print this help\n"
    "\n"
    "developer options:\n"
    "  --save-version V  run as a build whose save version is V (a different version wipes the save)\n"
    "\n"
    "With --frames, prints one JSON line: frames, game_time, state, seed, save_version.\n"
    "With --matches, prints one JSON line per match: level, arena, cars, position, kills, match_time,\n"
    "frames, decided, seed.\n";

struct Options {
    long long Frames = c_defaultFrames;
    bool FramesGiven = false;
    long long Matches = 0;
    std::optional<int> Level;
    uint32_t Seed = 1;
    std::optional<std::filesystem::path> DataDir;
    std::optional<std::string> SaveVersion;
    bool Help = false;
};

// Whole-string decimal in [0, max]; no sign, no blanks, no trailing characters.
std::optional<long long> ParseCount(std::string_view text, long long max) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > max) return std::nullopt;
    }
    return value;
}

// Parses the command line into `options`; on a mistake prints it and returns false.
bool ParseOptions(int argc, char** argv, Options& options) {
    auto fail = [](const std::string& message) {
        std::cerr << "derby: " << message << "\nTry 'derby --help'.\n";
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--headless") {
            // Every run is headless for now; accepted so scripts keep working once the window exists.
        } else if (arg == "--frames") {
            auto text = value();
            if (!text) return fail("--frames needs a value");
            auto frames = ParseCount(*text, INT_MAX);
            if (!frames)
                return fail("--frames expects a whole number of frames from 0 to 2147483647, got '" +
                            std::string(*text) + "'");
            options.Frames = *frames;
            options.FramesGiven = true;
        } else if (arg == "--matches") {
            auto text = value();
            if (!text) return fail("--matches needs a value");
            auto matches = ParseCount(*text, 100000);
            if (!matches || *matches == 0)
                return fail("--matches expects a whole number of matches from 1 to 100000, got '" +
                            std::string(*text) + "'");
            options.Matches = *matches;
        } else if (arg == "--level") {
            auto text = value();
            if (!text) return fail("--level needs a value");
            auto level = ParseCount(*text, 1000000);
            if (!level || *level == 0)
                return fail("--level expects a level number from 1 to 1000000, got '" + std::string(*text) +
                            "'");
            options.Level = static_cast<int>(*level);
        } else if (arg == "--seed") {
            auto text = value();
            if (!text) return fail("--seed needs a value");
            auto seed = ParseCount(*text, UINT32_MAX);
            if (!seed)
                return fail("--seed expects a whole number from 0 to 4294967295, got '" + std::string(*text) +
                            "'");
            options.Seed = static_cast<uint32_t>(*seed);
        } else if (arg == "--data-dir") {
            auto text = value();
            if (!text || text->empty()) return fail("--data-dir needs a directory");
            options.DataDir = std::filesystem::path(std::string(*text));
        } else if (arg == "--save-version") {
            auto text = value();
            if (!text || text->empty()) return fail("--save-version needs a version text");
            options.SaveVersion = std::string(*text);
        } else {
            return fail("unknown option '" + std::string(arg) + "'");
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    if (options.Matches > 0 && options.FramesGiven) {
        std::cerr << "derby: --frames and --matches cannot be combined\nTry 'derby --help'.\n";
        return 2;
    }
    if (options.Help) {
        std::cout << c_usage;
        return 0;
    }
    if (argc == 1) {
        std::cerr << "derby: no window yet; running the game headless for " << c_defaultFrames
                  << " frames. See 'derby --help'.\n";
    }

    // The save lives in the data directory; without one the run still plays, in memory, and says so.
    std::unique_ptr<engine::Prefs> prefs;
    std::filesystem::path dataDirectory;
    const std::filesystem::path requested = options.DataDir.value_or(std::filesystem::path());
    if (engine::UserDirs::ResolveDataDirectory(requested).empty()) {
        std::cerr << "derby: no HOME or XDG_DATA_HOME: nothing will be saved\n";
        prefs = std::make_unique<engine::Prefs>();
    } else if (auto dataDir = engine::UserDirs::DataDirectory(requested)) {
        prefs = std::make_unique<engine::Prefs>(*dataDir / engine::UserDirs::c_prefsFileName);
        dataDirectory = *dataDir;
    } else {
        std::cerr << "derby: cannot use the data directory '" << engine::UserDirs::ResolveDataDirectory(requested).string()
                  << "'\n";
        return 1;
    }

    engine::WorldOptions worldOptions;
    worldOptions.Seed = options.Seed;
    worldOptions.Preferences = std::move(prefs);
    engine::World world(std::move(worldOptions));
    world.GetApplication().DataDirectory = dataDirectory;

    GameSceneSettings settings;
    settings.SaveVersion = options.SaveVersion;
    GameScene scene = BuildGameScene(world, settings);

    int exitCode = 0;
    if (options.Matches > 0) {
        MatchRunner runner(world, options.Seed);
        runner.Boot();
        if (options.Level) scene.Save->ForceLevel(*options.Level);
        for (long long match = 0; match < options.Matches; ++match) {
            std::cout << runner.PlayMatch().ToJson().dump() << std::endl;
            // Keep progress even if a later round is interrupted.
            if (!world.GetPrefs().Save()) exitCode = 1;
        }
        return exitCode;
    }

    for (long long frame = 0; frame < options.Frames; ++frame)
        world.Step(c_frameTime);

    if (!world.GetPrefs().Save()) exitCode = 1;

    const Vosk::Core::StateManager* states = scene.States;
    nlohmann::ordered_json summary = {
        {"frames", options.Frames},
        {"game_time", world.GetTime().GameTime},
        {"state", states ? states->CurrentState() : std::string()},
        {"seed", options.Seed},
        {"save_version", world.GetPrefs().GetString(Vosk::Core::SaveManager::c_versionKey, "")},
    };
    std::cout << summary.dump() << std::endl;
    return exitCode;
}
