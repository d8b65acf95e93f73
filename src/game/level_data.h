#pragma once
// One level of the level list: which arena, how many and which cars, how strong, which bonuses and how
// often, and the experience needed to pass it.
#include <memory>
#include <string>
#include <vector>

#include "core/types/min_max.h"

class Arena;

struct LevelData {
    // Name of the arena template placed for this level (World::GetTemplate).
    std::string Arena;
    // Cars of the match, the player's included.
    int OpponentsCount = 20;
    // Car item ids each opponent is drawn from.
    std::vector<std::string> OpponentsCars;
    // Extra upgrade points per opponent (min included, max excluded).
    Vosk::Types::MinMaxInt OpponentsExtraStats{0, 0};
    int SpeedBonus = 0;
    int SteerBonus = 0;
    int StrengthBonus = 0;
    int ExperienceToNextLevel = 1000;
    // Bonus pool ids that may spawn in this level.
    std::vector<std::string> Bonusses;
    // Seconds from the match start to the first bonus.
    float FirstSpawnDelay = 15.0f;
    // Seconds between bonuses (both ends included).
    Vosk::Types::MinMaxFloat SpawnInterval{15.0f, 30.0f};

    // The Arena on the registered template named by `Arena`, or null.
    ::Arena* GetArenaTemplate() const;
};

// The level list of data/<file> ({"levels": [...]}), entry 0 being level 1. Bad fields are reported and
// keep their defaults, so the numbering of the following levels never shifts; an entry that is not an
// object is reported and replaced by a default level for the same reason.
std::vector<std::shared_ptr<const LevelData>> LoadLevels(const std::string& file);
