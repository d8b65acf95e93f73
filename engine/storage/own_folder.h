#pragma once
// Folders the game writes into (the data folder, its analytics folder) must be real folders of the user
// running the game: a link planted in their place, or a folder someone else owns, could send the save or
// the outboxes anywhere on the disk.
#include <filesystem>
#include <string>

namespace engine {

// Creates `dir` (with its parents) when missing, then checks that `dir` itself is a directory, not a
// symbolic link, owned by this process's user. False with the reason otherwise.
bool EnsureOwnFolder(const std::filesystem::path& dir, std::string& why);

}  // namespace engine
