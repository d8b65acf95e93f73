#pragma once
// The simulation's folder: plan.json, rounds.jsonl, careers.jsonl, car_sheet.jsonl (and report.html,
// written by the report). Shards of one plan, each in a folder of its own, merge into the same lines a
// single run writes.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/simulate_run.h"

namespace derby::app {

// The careers' temporary data folders live here, inside the output folder, while a run lasts.
constexpr const char* c_scratchFolder = ".careers";

// An output folder may be absent, empty, or one a simulation wrote before (it has plan.json); anything
// else is refused, so that no folder of the user's is written into by mistake.
bool PrepareOutputFolder(const std::filesystem::path& dir, std::string& error);
// Writes each file whole to a temporary name first, then renames it into place.
bool WriteTextFile(const std::filesystem::path& file, const std::string& text, std::string& error);
bool WriteRawData(const std::filesystem::path& dir, const nlohmann::ordered_json& plan,
                  const SimulationData& data, std::string& error);
bool ReadRawData(const std::filesystem::path& dir, nlohmann::ordered_json& plan, SimulationData& data,
                 std::string& error);
// Reads every sub-folder of `dir` that holds a plan.json: one plan, shards 1..n each exactly once, and
// gives the lines in the order one machine writes them; the plan comes back as shard 1 of 1.
bool MergeShards(const std::filesystem::path& dir, nlohmann::ordered_json& plan, SimulationData& data,
                 std::string& error);

}  // namespace derby::app
