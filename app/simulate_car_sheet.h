#pragma once
// The car sheet: what each car does at each stat level, measured by driving it on the flat test arena
// (real physics, the real damage model), not read from the tuning data.
#include <filesystem>
#include <string>
#include <vector>

namespace derby::app {

struct CarSheetEntry {
    std::string Car;  // template id
    int Level = 1;    // the stat level the figures were measured at, 1..5
};

// Every car of the catalogue at every level 1..5, car by car.
std::vector<CarSheetEntry> CarSheetPlan();

// One JSON line: car, level and
//  top_speed     m/s, the highest ground speed of a full-throttle run from a standstill (speed at Level)
//  time_to_90    s from the start of that run to 90 % of its top speed
//  turn_rate     degrees per second of heading at full lock after 1 s at full throttle (steer at Level)
//  push_given    m/s the car's ram gives a standing standard car (strength at Level)
//  damage_taken  condition lost over all zones when a standard car rams it standing (strength at Level)
// The stats not measured stay at level 1; the standard car is the rally car at level 1 in everything,
// and the standard ram is the rammer at 60 % throttle from 14 m into the other's side.
std::string MeasureCarSheetEntry(const CarSheetEntry& entry, const std::filesystem::path& contentDir);

}  // namespace derby::app
