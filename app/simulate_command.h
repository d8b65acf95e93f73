#pragma once
// `derby --simulate` (careers played headless on every core, raw data and a report) and
// `derby --simulate-merge DIR` (the shards of one plan merged into the report one machine gives).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/simulate_policy.h"

namespace derby::app {

struct SimulateOptions {
    bool Help = false;
    std::optional<std::filesystem::path> MergeDir;  // --simulate-merge DIR
    int Careers = 8;                                // per policy
    int Rounds = 20;
    uint32_t Seed = 1;
    std::vector<SpendingPolicy> Policies{SpendingPolicy::Balanced};
    std::optional<int> Cars;
    int Jobs = 0;  // 0: every core
    int ShardIndex = 1, ShardCount = 1;
    bool CarSheet = true;
    std::filesystem::path Out = "simulation";
    std::optional<std::filesystem::path> ContentDir;
};

extern const char* const c_simulateUsage;

// Whether the command line asks for a simulation or a merge (then RunSimulateCommand handles all of it).
bool IsSimulateCommand(int argc, char** argv);
// Parses the simulation's command line; on a mistake prints it to stderr and returns nothing.
std::optional<SimulateOptions> ParseSimulateCommandLine(int argc, char** argv);
// The whole command: exit status 0 done, 1 could not run or write, 2 a wrong command line.
int RunSimulateCommand(int argc, char** argv);

}  // namespace derby::app
