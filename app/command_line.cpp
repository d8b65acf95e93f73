/*
 * Turns argv into an Options value and holds the help and version texts. ParseCommandLine makes
 * one pass over the words, in which small lambdas fetch, convert and range-check the value of an
 * option, and then tests which options may stand together. A mistake in either stage goes through
 * Fail to stderr and ends the parse with an empty result, which main turns into exit status 2.
 * Nothing is acted on here: main reads the finished Options and decides what runs.
 */
#include "app/command_line.h"

#include <climits>
#include <iostream>
#include <string_view>

#include "app/option_values.h"

namespace derby::app {

// The adjacent literals and DERBY_VERSION are joined at compile time, so the macro has to be a
// string literal. The ranges and defaults in the text are typed by hand: 1..500 for --cars repeats
// the limits in ParseCommandLine, and 300 frames repeats c_defaultHeadlessFrames in main.cpp, so
// they must be changed together.
const char* const c_usage =
    "Usage: derby [options]\n"
    "\n"
    "Derby " DERBY_VERSION
    ", an arcade demolition derby. Without --headless the game opens its window.\n"
    "\n"
    "  --headless          run without window or sound card\n"
    "  --frames N          stop after N frames; headless, each frame is 1/60 s of game (default 300)\n"
    "  --matches N         headless: play N whole rounds with the autopilot, one JSON line per match\n"
    "  --level L           start from level L (1 or more; saved as the current level)\n"
    "  --quick-match       window: go straight into a match, again and again\n"
    "  --cars N            with --matches or --quick-match: N cars in every match, the player's\n"
    "                      included, 1..500 (default: the level's); past 20 the arena grows with them\n"
    "  --screenshot FILE   window: write frame N (--frames, default 1) as a PNG, then quit;\n"
    "                      works without a display\n"
    "  --fullscreen        window: start in fullscreen (F11 or Alt+Enter toggles)\n"
    "  --no-vsync          window: pace frames by sleeping instead of waiting for the display\n"
    "  --seed S            seed of the game's random generator, 0..4294967295 (default 1)\n"
    "  --data-dir DIR      directory of the save file (default $XDG_DATA_HOME/derby or "
    "~/.local/share/derby)\n"
    "  --content-dir DIR   folder of the game's content (default: $DERBY_CONTENT_DIR, else\n"
    "                      <prefix>/share/derby next to the installed executable)\n"
    "  --simulate ...      play whole careers headless on every core and write a balance report;\n"
    "                      'derby --simulate --help' lists its options and spending policies\n"
    "  --replay FILE       play a recorded round (window: at 1x, 2x or 4x, then the menu;\n"
    "                      headless: check it bit for bit, print its result line, exit 1 if it differs)\n"
    "  --replay-info FILE  print a recorded round's header and per-second hashes as JSON\n"
    "  --help              print this help\n"
    "  --version           print the version\n"
    "\n"
    "developer options:\n"
    "  --save-version V    run as a build whose save version is V (a different version wipes the save)\n"
    "\n"
    "Headless with --frames, prints one JSON line: frames, game_time, state, seed, save_version.\n"
    "With --matches, prints one JSON line per match: level, arena, cars, position, kills, match_time,\n"
    "frames, decided, seed, coins_gained, experience_gained, level_after, bonuses_taken (crates taken\n"
    "by any car, by bonus id), player_bonuses (those the player's car took).\n"
    "Every round is recorded into replays/ in the data folder (the last 20 and every round won).\n"
    "Rounds are played from the saved progress and saved as they end, so a second run goes on from\n"
    "where the first stopped; the same seed from the same save (a fresh --data-dir, say) gives the\n"
    "same output.\n"
    "\n"
    "Environment:\n"
    "  DERBY_CONTENT_DIR   the content folder, when --content-dir is not given\n"
    "  XDG_DATA_HOME       the save goes to $XDG_DATA_HOME/derby unless --data-dir says otherwise\n"
    "  SDL_GAMECONTROLLERCONFIG_FILE\n"
    "                      a file of gamepad mappings in SDL's format, loaded last (its mappings win)\n"
    "\n"
    "Files:\n"
    "  gamecontrollerdb.txt\n"
    "                      in the content folder, then in the data directory: mappings for gamepads\n"
    "                      SDL does not know (SDL's format, one pad a line), loaded when present\n"
    "\n"
    "Exit status:\n"
    "  0   the run ended normally\n"
    "  1   the game could not run or finish: content or font missing or unusable, the window could not\n"
    "      open, the save or a screenshot could not be written\n"
    "  2   the command line was wrong\n";

const char* const c_versionLine = "derby " DERBY_VERSION "\n";

namespace {

// The constant false lets a lambda report and fail in one return statement; the combination checks
// ignore it and return nullopt themselves.
bool Fail(const std::string& message) {
    std::cerr << "derby: " << message << "\nTry 'derby --help'.\n";
    return false;
}

}  // namespace

// Parsing stops at the first mistake, so one run reports one error. --help and --version only set
// a flag: the words after them are still parsed and the combination checks still apply, so '--help
// --bogus' is an error. When an option is repeated, the last value wins.
std::optional<Options> ParseCommandLine(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Advances the loop's own i, so the loop does not read the value again as an option. With
        // {"derby", "--cars", "8"}, i is 1 at --cars, value() moves it to 2 and returns "8", and
        // the loop's ++i then ends the pass. The next word is taken as it stands, even if it
        // begins with dashes. The view points into argv, so nothing is copied.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        // A whole number option in [min, max]; `what` describes it in the error.
        auto count = [&](long long min, long long max, const char* what, long long& out) {
            auto text = value();
            if (!text) return Fail(std::string(arg) + " needs a value");
            // ParseCount checks the digits and the upper limit but knows no lower one, so min is
            // tested here: '--cars 0' parses as 0 and then fails against 1. On failure `out` keeps
            // its old value.
            auto number = ParseCount(*text, max);
            if (!number || *number < min) return Fail(CountError(arg, what, min, max, *text));
            out = *number;
            return true;
        };
        // An empty word counts as a missing value, so '--data-dir ""' is refused with the same
        // message as a --data-dir at the end of the line.
        auto text = [&](std::string& out) {
            auto v = value();
            if (!v || v->empty()) return Fail(std::string(arg) + " needs a value");
            out = std::string(*v);
            return true;
        };
        // Scratch values, fresh for each word. A branch may copy them into options even after a
        // failed read; that does no harm because the !ok test below drops the whole Options.
        bool ok = true;
        long long number = 0;
        std::string word;
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == "--headless") {
            options.Headless = true;
        } else if (arg == "--quick-match") {
            options.QuickMatch = true;
        } else if (arg == "--fullscreen") {
            options.Fullscreen = true;
        } else if (arg == "--no-vsync") {
            options.VSync = false;
        } else if (arg == "--frames") {
            // The limit is INT_MAX because RunWindow casts Frames to int for the screenshot frame
            // and the frame limit. 0 is accepted and means the same as leaving the option out.
            ok = count(0, INT_MAX, "a whole number of frames", options.Frames);
        } else if (arg == "--matches") {
            ok = count(1, 100000, "a whole number of matches", options.Matches);
        } else if (arg == "--level") {
            ok = count(1, 1000000, "a level number", number);
            options.Level = static_cast<int>(number);
        } else if (arg == "--cars") {
            ok = count(1, 500, "a number of cars", number);
            options.Cars = static_cast<int>(number);
        } else if (arg == "--seed") {
            // Read as long long, which holds the whole unsigned 32-bit range, so the cast cannot
            // wrap: 4294967295 is accepted and 4294967296 is refused.
            ok = count(0, UINT32_MAX, "a whole number", number);
            options.Seed = static_cast<uint32_t>(number);
        } else if (arg == "--data-dir") {
            ok = text(word);
            options.DataDir = std::filesystem::path(word);
        } else if (arg == "--content-dir") {
            ok = text(word);
            options.ContentDir = std::filesystem::path(word);
        } else if (arg == "--save-version") {
            ok = text(word);
            options.SaveVersion = word;
        } else if (arg == "--replay") {
            ok = text(word);
            options.Replay = std::filesystem::path(word);
        } else if (arg == "--replay-info") {
            ok = text(word);
            options.ReplayInfo = std::filesystem::path(word);
        } else if (arg == "--screenshot") {
            ok = text(word);
            options.Screenshot = std::filesystem::path(word);
        } else {
            ok = Fail("unknown option '" + std::string(arg) + "'");
        }
        if (!ok) return std::nullopt;
    }
    // These checks wait until all words are read, so the order of options on the command line does
    // not matter. '--frames 0' passes here, as it equals no --frames.
    if (options.Matches > 0 && options.Frames > 0) {
        Fail("--frames and --matches cannot be combined");
        return std::nullopt;
    }
    // Only options that make no sense without a window are refused; --no-vsync is let through and
    // has no effect, since RunHeadless does not read VSync.
    if (options.Headless && (options.Screenshot || options.QuickMatch || options.Fullscreen)) {
        Fail("--screenshot, --quick-match and --fullscreen need the window (drop --headless)");
        return std::nullopt;
    }
    // After this check Matches > 0 implies Headless, and the check before it keeps QuickMatch out
    // of headless runs, so --matches and --quick-match never both reach main.
    if (!options.Headless && options.Matches > 0) {
        Fail("--matches plays headless: add --headless");
        return std::nullopt;
    }
    // A recording brings its own number of cars, which BuildPlaybackWorld applies, so a field size
    // or a series of matches from the command line would contradict it.
    if ((options.Replay || options.ReplayInfo) &&
        (options.Matches > 0 || options.QuickMatch || options.Cars)) {
        Fail(
            "--replay and --replay-info play or show a recorded round: drop --matches, --quick-match, "
            "--cars");
        return std::nullopt;
    }
    // Plain --headless --frames runs and ordinary window play are refused a field size; only the
    // two modes that start matches by themselves take one.
    if (options.Cars && options.Matches == 0 && !options.QuickMatch) {
        Fail("--cars sets the field of --matches or --quick-match: add one of them");
        return std::nullopt;
    }
    return options;
}

}  // namespace derby::app
