#pragma once
// One simulated career: a fresh save in a scratch data folder of its own, rounds played by the autopilot
// through the real screens, and the spending policy's visit to the garage before each round.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/simulate_policy.h"

namespace derby::app {

struct CareerPlan {
    int Index = 0;  // place in the whole plan (all policies, all shards), from 0
    SpendingPolicy Policy = SpendingPolicy::None;
    uint32_t Seed = 1;
    int Rounds = 1;
    std::optional<int> Cars;  // field size of every round; the level's when absent
};

struct CareerResult {
    // One JSON line per round, then the career's own line (see the simulation's README section for the
    // fields).
    std::vector<std::string> RoundLines;
    std::string CareerLine;
    bool Ok = true;  // false when the game could not be set up or a round could not be played
    std::string Error;
};

// Plays the career in a world made on the calling thread. `scratch` is a folder the career may create
// its data folder in (removed again). `roundDone` is called after every round (from this thread).
CareerResult PlayCareer(const CareerPlan& plan, const std::filesystem::path& contentDir,
                        const std::filesystem::path& scratch, const std::function<void()>& roundDone);

}  // namespace derby::app
