#pragma once
// The replays folder of the data folder: each finished round is written there (atomically, as the save
// is) as round-<number>.replay, or round-<number>-won.replay for a round the player won; then only the
// newest c_keptRounds rounds and every won round are kept, the oldest others deleted first.
#include <filesystem>
#include <string>
#include <vector>

#include "replay/replay.h"

namespace derby::replay {

class ReplayStore {
public:
    static constexpr const char* c_folderName = "replays";
    static constexpr size_t c_keptRounds = 20;

    explicit ReplayStore(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // Writes the round; its path, or empty (with the reason in `why`) when it could not be written.
    std::filesystem::path Keep(const Replay& replay, std::string& why);
    // The round files in the folder, oldest first.
    std::vector<std::filesystem::path> Rounds() const;
    static bool Won(const Replay& replay) {
        return replay.End.EndState == "success" && replay.End.Position == 1;
    }

private:
    std::filesystem::path m_folder;
};

}  // namespace derby::replay
