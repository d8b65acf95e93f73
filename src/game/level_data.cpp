/*
 * Turns the "levels" array of a JSON data file into a list of read-only levels, and finds the
 * arena template a level names. LoadLevels walks the array and hands each object entry to
 * ReadLevel, which starts from a default level and fills it field by field through the one
 * DataReader shared by the whole file. The limits declared here go along with the numeric fields,
 * while the car list and the bonus ids get extra checks of their own. An error in one entry does
 * not end the loop, so the result has as many levels as the array has entries. The arena name is
 * not looked up while loading, only when GetArenaTemplate is called.
 */
#include "game/level_data.h"

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "game/arena.h"
#include "game/data_file.h"

::Arena* LevelData::GetArenaTemplate() const {
    // Inside this method the string member Arena hides the class of the same name, hence the
    // leading :: on the type. An empty name or the lack of a current world skips the lookup and
    // gives null.
    engine::World* world = engine::World::Current();
    engine::GameObject* root = world && !Arena.empty() ? world->GetTemplate(Arena) : nullptr;
    return root ? root->GetComponent<::Arena>() : nullptr;
}

namespace {

// Bonus pool ids a level may name.
constexpr const char* c_bonusIds[] = {"bonus_heal", "bonus_size", "bonus_gun", "bonus_ball", "bonus_random"};

// Declared ranges. A field of 50 opponents already costs several times real time headless; spawn delays
// are seconds of game time; extra stat points are spread over three stats of at most 5 levels each.
constexpr int c_maxOpponents = 50;
constexpr int c_maxExtraStats = 30;
constexpr int c_maxStatBonus = 10;
constexpr int c_maxExperience = 1'000'000'000;
constexpr float c_maxSpawnSeconds = 3600.0f;

bool IsBonusId(const std::string& id) {
    for (const char* known : c_bonusIds) {
        if (id == known) return true;
    }
    return false;
}

LevelData ReadLevel(DataReader& reader, const nlohmann::json& entry, const std::string& path) {
    LevelData level;
    reader.UnknownFields(
        entry, path,
        {"Arena", "OpponentsCount", "OpponentsCars", "OpponentsExtraStats", "SpeedBonus", "SteerBonus",
         "StrengthBonus", "ExperienceToNextLevel", "Bonusses", "FirstSpawnDelay", "SpawnInterval"});
    reader.String(entry, path, "Arena", level.Arena, true);
    reader.Int(entry, path, "OpponentsCount", level.OpponentsCount, {IntRule::Positive, c_maxOpponents});
    reader.StringList(entry, path, "OpponentsCars", level.OpponentsCars);
    // A count of 1 is the player alone, so no opponent car ids are needed. The count defaults to
    // 20, so an entry that gives neither field is reported here too; the level is kept either way.
    if (level.OpponentsCount > 1 && level.OpponentsCars.empty())
        reader.Error(Member(path, "OpponentsCars"), "expected at least one car id for the opponents");
    reader.IntRange(entry, path, "OpponentsExtraStats", level.OpponentsExtraStats.min,
                    level.OpponentsExtraStats.max, {IntRule::NonNegative, c_maxExtraStats});
    reader.Int(entry, path, "SpeedBonus", level.SpeedBonus, {IntRule::NonNegative, c_maxStatBonus});
    reader.Int(entry, path, "SteerBonus", level.SteerBonus, {IntRule::NonNegative, c_maxStatBonus});
    reader.Int(entry, path, "StrengthBonus", level.StrengthBonus, {IntRule::NonNegative, c_maxStatBonus});
    reader.Int(entry, path, "ExperienceToNextLevel", level.ExperienceToNextLevel,
               {IntRule::Positive, c_maxExperience});
    std::vector<std::string> bonuses;
    // Ids are checked one by one: ["bonus_gun", "x", "bonus_heal"] keeps the first and third in
    // that order and reports index 1. Repeated ids stay repeated.
    if (reader.StringList(entry, path, "Bonusses", bonuses)) {
        for (size_t i = 0; i < bonuses.size(); ++i) {
            if (IsBonusId(bonuses[i]))
                level.Bonusses.push_back(bonuses[i]);
            else
                reader.Error(Element(Member(path, "Bonusses"), i), "unknown bonus id \"" + bonuses[i] + "\"");
        }
    }
    reader.Float(entry, path, "FirstSpawnDelay", level.FirstSpawnDelay,
                 {FloatRule::NonNegative, c_maxSpawnSeconds});
    reader.FloatRange(entry, path, "SpawnInterval", level.SpawnInterval.min, level.SpawnInterval.max,
                      {FloatRule::Positive, c_maxSpawnSeconds});
    return level;
}

}  // namespace

std::vector<std::shared_ptr<const LevelData>> LoadLevels(const std::string& file) {
    std::vector<std::shared_ptr<const LevelData>> levels;
    DataReader reader(file);
    auto root = reader.Load();
    if (!root) return levels;
    const nlohmann::json* list = reader.Array(*root, "levels");
    if (!list) return levels;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string path = Element("levels", i);
        const nlohmann::json& entry = (*list)[i];
        if (!entry.is_object()) {
            reader.Error(path, "expected an object; a default level is used");
            levels.push_back(std::make_shared<const LevelData>());
            continue;
        }
        levels.push_back(std::make_shared<const LevelData>(ReadLevel(reader, entry, path)));
    }
    return levels;
}
