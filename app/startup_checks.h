#pragma once
// Checks the executable makes before it plays: one running game per data folder, and content without
// errors. Each prints one message to stderr when it fails; the caller then exits with status 1.
#include <filesystem>
#include <memory>

#include "engine/storage/data_folder_lock.h"
#include "prefabs/game_scene.h"

namespace derby::app {

// Fills closed standard streams before anything else opens a file: otherwise the first file the game
// opens (the lock, a save) would get descriptor 1 and printed lines would land in it. A closed stdin or
// stderr reads or writes /dev/null; a closed stdout gets /dev/full, so that every line fails visibly and
// the run ends with status 1 instead of losing its output quietly.
void ReserveStandardStreams();

// The data folder's lock for the whole run; null (and the message printed) when another copy holds it.
// An empty folder (nothing is saved) needs no lock and gives a lock-less success through `ok`.
std::unique_ptr<engine::DataFolderLock> LockDataFolder(const std::filesystem::path& dataDirectory, bool& ok);

// Checks the references between content files, then true when the loaders recorded no content error;
// otherwise prints how many and the first one.
bool ContentIsSound(engine::World& world, const GameScene& scene);

// Standard output could not take a line (a closed pipe, a full disk): printed once to stderr.
bool StandardOutputFailed();

}  // namespace derby::app
