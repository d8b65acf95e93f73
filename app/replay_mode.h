#pragma once
// The recorded rounds on the command line: every round of a run is recorded into the data folder;
// --replay-info describes a recording; --headless --replay checks one bit for bit; --replay (window)
// plays one, then goes on to the menu (app/replay_window.h).
#include <filesystem>
#include <memory>

#include "app/command_line.h"
#include "prefabs/game_scene.h"
#include "replay/replay.h"

namespace engine {
class World;
}

namespace derby::app {

// "Derby <version>": what a recording names as the game that made it.
extern const char* const c_gameVersion;

// Records every round `world` plays into <data directory>/replays (nothing without a data directory).
void RecordRounds(engine::World& world, const Options& options);

// --replay-info FILE: the header and the per-second hashes as one JSON object; exit status.
int RunReplayInfo(const std::filesystem::path& file);

// --headless --replay FILE: plays the recording as fast as it can, prints the round's result line with
// "replay_ok", exit 0 when every hash and the result agree, else 1 (naming the first differing
// game-second).
int RunHeadlessReplay(const std::filesystem::path& file, const std::filesystem::path& contentDir);

// Reads a recording made by this version of the game; nothing (and the reason on stderr) otherwise.
std::optional<replay::Replay> LoadReplay(const std::filesystem::path& file);

// The game world a recording plays in: seeded as the recorded run, its save an in-memory copy of the one
// the round started with (the player's own save is never touched), its scene built and checked.
struct PlaybackWorld {
    std::unique_ptr<engine::World> World;
    GameScene Scene;
};
// Null (reported on stderr) when the content is not sound.
std::unique_ptr<PlaybackWorld> BuildPlaybackWorld(const std::filesystem::path& contentDir,
                                                  const replay::Replay& replay);

}  // namespace derby::app
