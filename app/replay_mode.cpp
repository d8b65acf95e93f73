/*
 * Records rounds as they are played, and reads recordings back to describe or check them.
 * RecordRounds hooks a store in the data folder to the world's recorder. RunReplayInfo prints a
 * recording's contents without building a world, whereas RunHeadlessReplay goes through LoadReplay
 * and BuildPlaybackWorld and then compares the replayed round with the recording. Errors go to
 * stderr and JSON to stdout, so scripts can read the output.
 */
#include "app/replay_mode.h"

#include <cinttypes>
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/startup_checks.h"
#include "engine/base/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "game/level_manager.h"
#include "replay/recorded_save.h"
#include "replay/replay_store.h"
#include "replay/replay_verifier.h"
#include "replay/round_recorder.h"

namespace derby::app {

// Handed to the recorder by RecordRounds and compared as a whole string by LoadReplay, so any
// change to it makes earlier recordings unplayable.
const char* const c_gameVersion = "Derby " DERBY_VERSION;

namespace {

// Zero-padded to 16 digits, so 255 becomes "00000000000000ff". Hashes go into the JSON as text
// because many readers hold numbers as doubles, which are not exact above 2^53.
std::string Hex(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

}  // namespace

void RecordRounds(engine::World& world, const Options& options) {
    const std::filesystem::path data = world.GetApplication().DataDirectory;
    // Without a data folder, as when there is no home directory, rounds are not recorded.
    if (data.empty()) return;
    // Shared ownership, because the callback below holds the store and runs long after this
    // function has returned.
    auto store = std::make_shared<replay::ReplayStore>(data / replay::ReplayStore::c_folderName);
    world.GetSystem<replay::RoundRecorder>().Start(
        c_gameVersion, options.Seed, [store](const replay::Replay& round) {
            std::string why;
            // A replay that cannot be written costs the replay only, never the round or the save.
            if (store->Keep(round, why).empty())
                engine::Log::Warning("[Replays] Cannot keep the round: " + why);
        });
}

// The loader for playing: besides reading the file it insists on the same game version, and it has
// already printed the reason when it returns nothing.
std::optional<replay::Replay> LoadReplay(const std::filesystem::path& file) {
    std::string why;
    std::optional<replay::Replay> replay = replay::Load(file.string(), why);
    if (!replay) {
        std::cerr << "derby: " << why << "\n";
        return std::nullopt;
    }
    if (replay->Head.GameVersion != c_gameVersion) {
        std::cerr << "derby: " << file.string() << " was recorded by " << replay->Head.GameVersion
                  << "; this is " << c_gameVersion << ", which plays only its own recordings\n";
        return std::nullopt;
    }
    return replay;
}

int RunReplayInfo(const std::filesystem::path& file) {
    std::string why;
    // Any version's header is shown (that is what a bug report needs); only playing checks the version.
    std::optional<replay::Replay> replay = replay::Load(file.string(), why);
    if (!replay) {
        std::cerr << "derby: " << why << "\n";
        return 1;
    }
    const replay::Header& h = replay->Head;
    // Made an object explicitly, and hashes an array, so that an empty one prints as {} or [] and
    // not as null.
    nlohmann::ordered_json save = nlohmann::ordered_json::object();
    // Each saved value is a variant; visiting it stores the value with its own JSON type, where
    // turning all of them into text would lose the difference between 1 and "1".
    for (const auto& [key, value] : h.Save)
        std::visit([&save, &key](const auto& v) { save[key] = v; }, value);
    nlohmann::ordered_json hashes = nlohmann::ordered_json::array();
    for (uint64_t hash : replay->SecondHashes)
        hashes.push_back(Hex(hash));
    // Adds up the recorded frame times, which need not be equal, so the length cannot be had from
    // the frame count alone.
    double seconds = 0.0;
    for (const replay::Frame& f : replay->Frames)
        seconds += f.FrameTime;
    nlohmann::ordered_json info = {
        {"format_version", replay::Replay::c_formatVersion},
        {"game_version", h.GameVersion},
        {"seed", h.Seed},
        {"random_state", {h.RandomState[0], h.RandomState[1], h.RandomState[2], h.RandomState[3]}},
        {"level", h.Level},
        {"arena", h.Arena},
        {"field_size", h.FieldSize},
        {"player_car", h.PlayerCar},
        {"player_max_velocity", h.MaxVelocity},
        {"player_acceleration", h.Acceleration},
        {"player_steering", h.Steering},
        {"player_color", {h.PlayerColor[0], h.PlayerColor[1], h.PlayerColor[2], h.PlayerColor[3]}},
        {"drawn_cars", h.Opponents},
        {"screen", {h.ScreenWidth, h.ScreenHeight}},
        {"start_game_time", h.GameTime},
        {"start_frame", h.FrameCount},
        {"frames", replay->Frames.size()},
        {"real_seconds", seconds},
        {"end_state", replay->End.EndState},
        {"position", replay->End.Position},
        {"kills", replay->End.Kills},
        {"cars", replay->End.Cars},
        {"save", save},
        {"second_hashes", hashes},
    };
    std::cout << info.dump(2) << std::endl;
    return StandardOutputFailed() ? 1 : 0;
}

// Rebuilds the starting conditions from the recording's header: its seed, its save and its field
// size. The player's own save is not opened, so playback neither depends on it nor changes it.
// Returns null when the content check fails.
std::unique_ptr<PlaybackWorld> BuildPlaybackWorld(const std::filesystem::path& contentDir,
                                                  const replay::Replay& replay) {
    engine::WorldOptions options;
    options.Seed = replay.Head.Seed;
    options.ContentDir = contentDir;
    options.Preferences = replay::RecordedSave(replay.Head);
    auto playback = std::make_unique<PlaybackWorld>();
    playback->World = std::make_unique<engine::World>(std::move(options));
    playback->Scene = BuildGameScene(*playback->World);
    if (!ContentIsSound(*playback->World, playback->Scene)) return nullptr;
    // A recorded size of 0 leaves the level's own number of cars in force.
    if (playback->Scene.Levels && replay.Head.FieldSize > 0)
        playback->Scene.Levels->SetFieldSize(replay.Head.FieldSize);
    return playback;
}

// The result line is printed even if the replay differs, with replay_ok telling which; the exit
// status is 0 only when the verification holds and the output could be written.
int RunHeadlessReplay(const std::filesystem::path& file, const std::filesystem::path& contentDir) {
    std::optional<replay::Replay> replay = LoadReplay(file);
    if (!replay) return 1;
    std::unique_ptr<PlaybackWorld> playback = BuildPlaybackWorld(contentDir, *replay);
    if (!playback) return 1;
    playback->World->GetSystem<engine::RenderSystem>().SetDrawing(false);
    const replay::Verification v = replay::Verify(*playback->World, *replay);
    nlohmann::ordered_json line = v.Report.ToJson();
    line["replay_ok"] = v.Ok();
    std::cout << line.dump() << std::endl;
    if (StandardOutputFailed()) return 1;
    // Tests whether a mismatch exists, not its value, so index 0 is reported as well. The index
    // counts from 0 and the message from 1: index 4 of 90 hashes reads "game-second 5" and "hash 5
    // of 90".
    if (v.FirstMismatch) {
        std::cerr << "derby: " << file.string() << ": the state differs from the recording at game-second "
                  << *v.FirstMismatch + 1 << " of the round (hash " << *v.FirstMismatch + 1 << " of "
                  << replay->SecondHashes.size() << ")\n";
    }
    // Separate from the hash check, so a run may print both messages.
    if (!v.ResultEqual) std::cerr << "derby: " << file.string() << ": " << v.ResultDifference << "\n";
    return v.Ok() ? 0 : 1;
}

}  // namespace derby::app
