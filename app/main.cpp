// The derby executable: the windowed game, or the same game headless (null backends, autopilot rounds).
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/content_setup.h"
#include "app/icon_art.h"
#include "app/replay_mode.h"
#include "app/replay_window.h"
#include "app/simulate_command.h"
#include "app/startup_checks.h"
#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/haptics/haptics.h"
#include "engine/platform/openal_backend.h"
#include "engine/platform/sdl_rumble.h"
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "engine/storage/resources.h"
#include "engine/storage/user_dirs.h"
#include "game/level_manager.h"
#include "game/match_runner.h"
#include "game/quick_match.h"
#include "prefabs/game_scene.h"

namespace {

using derby::app::Options;

constexpr float c_frameTime = 1.0f / 60.0f;
constexpr long long c_defaultHeadlessFrames = 300;

// The save file in the data directory (also returned, for the analytics outboxes); in memory (and said
// so) when there is no home at all.
// The data folder is locked first (held in `lock` for the whole run): a second copy of the game must not
// even read the save, since reading may move a damaged file aside.
std::unique_ptr<engine::Prefs> OpenSave(const Options& options, std::filesystem::path& dataDirectory,
                                        std::unique_ptr<engine::DataFolderLock>& lock, bool& ok) {
    ok = true;
    const std::filesystem::path requested = options.DataDir.value_or(std::filesystem::path());
    if (engine::UserDirs::ResolveDataDirectory(requested).empty()) {
        std::cerr << "derby: no HOME or XDG_DATA_HOME: nothing will be saved\n";
        return std::make_unique<engine::Prefs>();
    }
    if (auto dataDir = engine::UserDirs::DataDirectory(requested)) {
        dataDirectory = *dataDir;
        lock = derby::app::LockDataFolder(*dataDir, ok);
        if (!ok) return nullptr;
        return std::make_unique<engine::Prefs>(*dataDir / engine::UserDirs::c_prefsFileName);
    }
    std::cerr << "derby: cannot use the data directory '"
              << engine::UserDirs::ResolveDataDirectory(requested).string() << "'\n";
    ok = false;
    return nullptr;
}

int RunHeadless(engine::World& world, GameScene& scene, const Options& options) {
    world.GetSystem<engine::RenderSystem>().SetDrawing(false);
    int exitCode = 0;
    if (options.Matches > 0) {
        MatchRunner runner(world, options.Seed);
        runner.Boot();
        if (options.Level) scene.Save->ForceLevel(*options.Level);
        for (long long match = 0; match < options.Matches; ++match) {
            const std::string line = runner.PlayMatch().ToJson().dump();
            // Saved before the line goes out: a reader that stops reading must never cost the round.
            if (!world.GetPrefs().Save()) exitCode = 1;
            std::cout << line << std::endl;
            if (derby::app::StandardOutputFailed()) return 1;
        }
        return exitCode;
    }
    const long long frames = options.Frames > 0 ? options.Frames : c_defaultHeadlessFrames;
    long long frame = 0;
    if (options.Level) {
        // The first frame runs the save store's start-up check; the level is forced after it. It counts
        // as one of the N frames asked for.
        world.Step(c_frameTime);
        ++frame;
        scene.Save->ForceLevel(*options.Level);
    }
    for (; frame < frames; ++frame)
        world.Step(c_frameTime);
    if (!world.GetPrefs().Save()) exitCode = 1;

    const Vosk::Core::StateManager* states = scene.States;
    nlohmann::ordered_json summary = {
        {"frames", frames},
        {"game_time", world.GetTime().GameTime},
        {"state", states ? states->CurrentState() : std::string()},
        {"seed", options.Seed},
        {"save_version", world.GetPrefs().GetString(Vosk::Core::SaveManager::c_versionKey, "")},
    };
    std::cout << summary.dump() << std::endl;
    return derby::app::StandardOutputFailed() ? 1 : exitCode;
}

int RunWindow(engine::World& world, GameScene& scene, const Options& options) {
    engine::platform::WindowOptions window;
    window.Fullscreen = options.Fullscreen;
    window.VSync = options.VSync;
    window.IconSize = 64;
    window.IconRgba = derby::app::DrawIcon(window.IconSize);
    // Pads SDL does not know: shipped mappings, then the player's own, then the file SDL's variable names.
    const std::filesystem::path mappings = "gamecontrollerdb.txt";
    window.GamepadMappingFiles = {world.GetResources().ContentDir() / mappings};
    if (const auto& dataDir = world.GetApplication().DataDirectory; !dataDir.empty())
        window.GamepadMappingFiles.push_back(dataDir / mappings);
    if (const char* file = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE"))
        window.GamepadMappingFiles.push_back(file);
    if (options.Screenshot) {
        // A screenshot needs no display: SDL's offscreen driver renders through EGL.
        auto unset = [](const char* name) {
            const char* value = std::getenv(name);
            return !value || !*value;
        };
        if (unset("DISPLAY") && unset("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window.Hidden = true;
        window.ScreenshotPath = options.Screenshot->string();
        window.ScreenshotFrame = options.Frames > 0 ? static_cast<int>(options.Frames) : 1;
    } else if (options.Frames > 0) {
        window.MaxFrames = static_cast<int>(options.Frames);
    }
    std::optional<derby::replay::Replay> replay;
    if (!derby::app::PrepareReplayWindow(options, window, replay)) return 1;
    std::unique_ptr<derby::app::ReplayTheater> theater;
    window.StepFrame = [&theater, &world](float dt) { theater ? theater->StepFrame(dt) : world.Step(dt); };
    engine::platform::WindowLoop loop(world, window);
    std::string why;
    if (!loop.Open(&why)) {
        std::cerr << "derby: cannot open the game window: " << why
                  << "\n(without a display, try 'derby --headless' or 'derby --screenshot FILE')\n";
        return 1;
    }
    world.GetSystem<engine::AudioSystem>().SetBackend(std::make_unique<engine::OpenALBackend>());
    world.GetSystem<engine::HapticsSystem>().SetDevice(engine::platform::CreateHapticsDevice());
    if (options.Level) {
        world.Step(0.0f);
        scene.Save->ForceLevel(*options.Level);
    }
    theater = std::make_unique<derby::app::ReplayTheater>(loop, world, world.GetResources().ContentDir());
    if (replay && !theater->Watch(*replay)) return 1;
    engine::Ref<QuickMatch> quick;
    if (options.QuickMatch) quick.Reset(world.CreateGameObject("QuickMatch")->AddComponent<QuickMatch>());
    const int exitCode = loop.Run();
    theater.reset();
    if (quick) {
        // One line for scripts driving the window (the end-to-end input test reads it).
        nlohmann::ordered_json summary = {{"frames", loop.FrameCount()},
                                          {"rounds", quick->RoundsStarted()},
                                          {"player_distance", quick->PlayerDistance()},
                                          {"player_reverse_distance", quick->PlayerReverseDistance()},
                                          {"player_turn", quick->PlayerTurn()}};
        std::cout << summary.dump() << std::endl;
        if (derby::app::StandardOutputFailed()) return 1;
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    derby::app::ReserveStandardStreams();
    if (derby::app::IsSimulateCommand(argc, argv)) return derby::app::RunSimulateCommand(argc, argv);
    std::optional<Options> parsed = derby::app::ParseCommandLine(argc, argv);
    if (!parsed) return 2;
    // A closed output pipe is a write error to report, not a signal that ends the game before it saves.
    std::signal(SIGPIPE, SIG_IGN);
    const Options& options = *parsed;
    if (options.Help) {
        std::cout << derby::app::c_usage;
        return 0;
    }
    if (options.Version) {
        std::cout << derby::app::c_versionLine;
        return 0;
    }
    if (options.ReplayInfo) return derby::app::RunReplayInfo(*options.ReplayInfo);
    const derby::app::ContentSetup content = derby::app::PrepareContent(options, argv[0]);
    if (!content.Error.empty()) {
        std::cerr << "derby: " << content.Error << "\n";
        return 1;
    }
    if (options.Replay && options.Headless)
        return derby::app::RunHeadlessReplay(*options.Replay, content.ContentDir);

    bool saveOk = true;
    std::filesystem::path dataDirectory;
    engine::WorldOptions worldOptions;
    worldOptions.Seed = options.Seed;
    worldOptions.ContentDir = content.ContentDir;
    std::unique_ptr<engine::DataFolderLock> dataFolderLock;
    worldOptions.Preferences = OpenSave(options, dataDirectory, dataFolderLock, saveOk);
    if (!saveOk) return 1;
    engine::World world(std::move(worldOptions));
    world.GetApplication().DataDirectory = dataDirectory;

    GameSceneSettings settings;
    settings.SaveVersion = options.SaveVersion;
    GameScene scene = BuildGameScene(world, settings);
    if (!derby::app::ContentIsSound(world, scene)) return 1;
    if (options.Cars && scene.Levels) scene.Levels->SetFieldSize(*options.Cars);
    derby::app::RecordRounds(world, options);
    return options.Headless ? RunHeadless(world, scene, options) : RunWindow(world, scene, options);
}
