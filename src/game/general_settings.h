#pragma once
// The game's economy: coins per kill, coins and experience per finishing position, upgrade costs and
// the damage multiplier that grows with match time.
#include <string>
#include <vector>

#include "core/types/min_max.h"

// One row of the position table; rows are kept in ascending order of Position.
struct CoinsPerPosition {
    int Position = 0;
    int Coins = 0;
    int Experience = 0;
};

struct GeneralSettings {
    int CoinsPerKill = 100;
    std::vector<::CoinsPerPosition> CoinsPerPosition;
    // Coin cost of upgrading a stat to level 1, 2, 3, 4, 5.
    std::vector<int> UpgradeCosts = {0, 150, 500, 850, 1500};
    // From the start of a match to MaxDamagesTime (seconds) the multiplier goes from min to max.
    Vosk::Types::MinMaxFloat DamageMultiplierPerPlayersLeft{0.5f, 2.0f};
    float MaxDamagesTime = 90.0f;
};

// Settings of data/<file>; fields that are absent or bad (reported) keep the defaults above. Position
// rows that are bad or repeat a position are skipped; rows out of order are reported and sorted.
GeneralSettings LoadGeneralSettings(const std::string& file);
