#pragma once
// Runs the careers and car-sheet measurements of one shard of a simulation plan on a pool of threads,
// each in worlds of its own; the lines come back in plan order whatever the number of threads.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/simulate_command.h"

namespace derby::app {

// Raw data of a simulation (or of one shard of it): JSON lines in plan order.
struct SimulationData {
    std::vector<std::string> Rounds;    // one per round: career by career, round by round
    std::vector<std::string> Careers;   // one per career
    std::vector<std::string> CarSheet;  // one per car and level
};

// The plan as stored in plan.json: everything that decides the results, and the shard.
nlohmann::ordered_json PlanJson(const SimulateOptions& options);

// Plays this shard's part of the plan with `options.Jobs` threads (0: every core). `scratch` holds the
// careers' temporary data folders. False with `error` set when a career failed.
bool RunSimulation(const SimulateOptions& options, const std::filesystem::path& contentDir,
                   const std::filesystem::path& scratch, SimulationData& data, std::string& error);

}  // namespace derby::app
