// The data loaders: the shipped content is valid and shaped as the game needs, and bad values are
// reported with their file and field while the rest of the file still loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "game/car_stats.h"
#include "game/general_settings.h"
#include "game/level_data.h"

namespace {

namespace fs = std::filesystem;

// A World over the shipped content, or over a scratch content folder the test writes into.
class DataLoadersTest : public ::testing::Test {
protected:
    // Must run before Write, which builds its path from m_dir. The process id and test name in the
    // folder name keep tests running in parallel from overwriting each other's files.
    void UseScratchContent() {
        m_dir = fs::temp_directory_path() / ("derby_data_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir / "data");
        engine::WorldOptions options;
        options.ContentDir = m_dir;
        m_world.reset();  // one world at a time: the new one must be the current one
        m_world = std::make_unique<engine::World>(std::move(options));
    }
    // The world is released before its content folder is deleted. m_dir stays empty in a test that
    // uses the shipped content, and then nothing is removed.
    void TearDown() override {
        m_world.reset();
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }
    // Replaces any earlier text of the same file, and the temporary stream closes at once, so a
    // loader called next reads the complete new text.
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(m_dir / "data" / file) << text;
    }

    // Declared ahead of the world so that it also captures what is logged while the default world
    // is built, and outlives that world.
    engine::LogCapture m_log;
    std::unique_ptr<engine::World> m_world = std::make_unique<engine::World>();
    fs::path m_dir;
};

TEST_F(DataLoadersTest, ShippedContentLoadsCleanAndFitsTheGame) {
    const auto cars = LoadCarCatalogue("cars.json", "palettes.json");
    const auto levels = LoadLevels("levels.json");
    const GeneralSettings economy = LoadGeneralSettings("economy.json");
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
    // Stricter than the error count above: any captured entry fails the test, and its text is
    // shown.
    for (const auto& entry : m_log.Entries())
        ADD_FAILURE() << entry.Message;

    // Cars: six, the free default first, every one paintable in several colours.
    ASSERT_EQ(cars.size(), 6u);
    EXPECT_EQ(cars.front()->Id, "car_rally");
    EXPECT_EQ(cars.front()->CurrencyType, "free");
    std::set<std::string> carIds;
    for (const auto& item : cars) {
        // The catalogue holds its items through a base type, so the cast both reaches the car
        // fields and proves that every entry is a car.
        const auto* car = dynamic_cast<const CarStats*>(item.get());
        ASSERT_NE(car, nullptr);
        carIds.insert(car->Id);
        EXPECT_FALSE(car->Name.empty()) << car->Id;
        EXPECT_FALSE(car->TagLine.empty()) << car->Id;
        ASSERT_NE(car->ColorPalette, nullptr) << car->Id;
        EXPECT_GE(car->ColorPalette->Colors.size(), 3u) << car->Id;
        EXPECT_EQ(car->Type, std::vector<std::string>{"car"});
        if (car->Id != "car_rally") {
            EXPECT_EQ(car->CurrencyType, "currency");
            EXPECT_EQ(car->Currency, "coin");
            EXPECT_GT(car->CurrencyAmount, 0);
        }
    }

    // Levels: at least twelve, four arenas each played in one run, a field growing to twenty cars.
    ASSERT_GE(levels.size(), 12u);
    // Holds an arena name each time it changes from one level to the next, so bowl, bowl, crater
    // gives bowl, crater. An arena that came back later would be listed twice and break the
    // comparison below.
    std::vector<std::string> runs;
    for (const auto& level : levels) {
        if (runs.empty() || runs.back() != level->Arena) runs.push_back(level->Arena);
        for (const auto& car : level->OpponentsCars)
            EXPECT_TRUE(carIds.count(car)) << car;
        EXPECT_FALSE(level->Bonusses.empty());
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"arena_bowl", "arena_crater", "arena_plateau", "arena_pit"}));
    EXPECT_LE(levels.front()->OpponentsCount, 6);
    EXPECT_EQ(levels.back()->OpponentsCount, 20);
    // Neighbouring levels may have equally many opponents, but the experience needed must rise
    // strictly from each level to the next.
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i]->OpponentsCount, levels[i - 1]->OpponentsCount) << "level " << i + 1;
        EXPECT_GT(levels[i]->ExperienceToNextLevel, levels[i - 1]->ExperienceToNextLevel)
            << "level " << i + 1;
    }

    // Economy: a position table from the winner down, and upgrade costs for levels 1 to 5.
    ASSERT_FALSE(economy.CoinsPerPosition.empty());
    EXPECT_EQ(economy.CoinsPerPosition.front().Position, 1);
    // The table has to reach at least position 20 so that the last place in a field of twenty has
    // a row.
    EXPECT_GE(economy.CoinsPerPosition.back().Position, 20);
    EXPECT_EQ(economy.UpgradeCosts.size(), 5u);
    EXPECT_FLOAT_EQ(economy.DamageMultiplierPerPlayersLeft.min, 0.5f);
    EXPECT_FLOAT_EQ(economy.DamageMultiplierPerPlayersLeft.max, 2.0f);
}

TEST_F(DataLoadersTest, BadValuesAreReportedWithFileAndField) {
    UseScratchContent();
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    // Indices in the messages count from zero, so levels[1] is the second level. The misspelt
    // OpponentCount must be named as unknown, since otherwise the default count would quietly
    // apply. Ranges are checked both for type, as with "soon", and for order, as with min 3 above
    // max 1.
    const Case cases[] = {
        {"levels.json", R"({"levels": [{"Arena": "a", "OpponentsCount": 0}]})",
         "levels.json: levels[0].OpponentsCount: expected a positive integer"},
        {"levels.json",
         R"({"levels": [{"Arena": "a"}, {"OpponentsCount": 4, "OpponentsCars": ["car_rally"]}]})",
         "levels.json: levels[1].Arena: missing"},
        {"levels.json", R"({"levels": [{"Arena": "a", "Bonusses": ["bonus_heal", "bonus_laser"]}]})",
         "levels.json: levels[0].Bonusses[1]: unknown bonus id \"bonus_laser\""},
        {"levels.json", R"({"levels": [{"Arena": "a", "OpponentsExtraStats": {"min": 3, "max": 1}}]})",
         "levels.json: levels[0].OpponentsExtraStats: min is greater than max"},
        {"levels.json", R"({"levels": [{"Arena": "a", "SpawnInterval": ["soon", 3]}]})",
         "levels.json: levels[0].SpawnInterval: expected {\"min\": a, \"max\": b}"},
        {"levels.json", R"({"levels": [{"Arena": "a", "OpponentCount": 4}]})",
         "levels.json: levels[0].OpponentCount: unknown field"},
        {"levels.json", R"({"levels": [{"Arena": "a", "OpponentsCount": 8}]})",
         "levels.json: levels[0].OpponentsCars: expected at least one car id"},
        {"levels.json", R"({"level": []})", "levels.json: levels: expected a list"},
        {"levels.json", R"({"levels": [)", "levels.json: missing or not valid JSON"},
        {"cars.json", R"({"cars": [{"Id": "car_a", "BaseSpeed": 7}]})",
         "cars.json: cars[0].BaseSpeed: expected a level from 0 to 5"},
        {"cars.json", R"({"cars": [{"Id": "car_a", "CurrencyType": "gems"}]})",
         "cars.json: cars[0].CurrencyType: expected \"currency\", \"rewarded\" or \"free\""},
        {"cars.json", R"({"cars": [{"Id": "car_a", "Currency": "coin", "ColorPalette": "nope"}]})",
         "cars.json: cars[0].ColorPalette: no palette \"nope\" in palettes.json"},
        {"cars.json", R"({"cars": [{"Name": "Nameless"}]})", "cars.json: cars[0].Id: missing"},
        {"palettes.json", R"({"palettes": [{"Id": "p", "Colors": ["#FF0000", "red", [0, 0, 2]]}]})",
         "palettes.json: palettes[0].Colors[1]: expected a colour"},
        {"economy.json", R"({"CoinsPerKill": -1})",
         "economy.json: CoinsPerKill: expected a non-negative integer"},
        {"economy.json", R"({"UpgradeCosts": [0, "lots"]})",
         "economy.json: UpgradeCosts: expected a list of non-negative integers"},
        {"economy.json", R"({"CoinsPerPosition": [{"Position": 2}, {"Position": 1}]})",
         "economy.json: CoinsPerPosition[1].Position: rows must be in ascending order"},
        {"economy.json", R"({"MaxDamagesTime": 0})",
         "economy.json: MaxDamagesTime: expected a positive number"},
    };
    for (const Case& c : cases) {
        // Without this a message logged by an earlier case could satisfy the current one.
        m_log.Clear();
        // Written before the case's own file so that car cases find a valid but empty palette
        // list, in which "nope" cannot exist. The palettes.json case then overwrites it with its
        // own text; the other order would erase that text.
        Write("palettes.json", R"({"palettes": []})");
        Write(c.file, c.text);
        const std::string file = c.file;
        if (file == "levels.json") LoadLevels("levels.json");
        // Palettes are read as part of the car catalogue, so both files share one loader. In the
        // palette case cars.json still holds the previous case's text, which does no harm because
        // only the expected message is looked for.
        if (file == "cars.json" || file == "palettes.json") LoadCarCatalogue("cars.json", "palettes.json");
        if (file == "economy.json") LoadGeneralSettings("economy.json");
        EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, c.message)) << c.text;
    }
}

TEST_F(DataLoadersTest, BadLevelFieldsKeepDefaultsAndTheNumbering) {
    UseScratchContent();
    Write("levels.json", R"({"levels": [
        {"Arena": "a", "OpponentsCount": -4, "OpponentsCars": ["car_rally"], "FirstSpawnDelay": "late",
         "Bonusses": ["bonus_gun", 3, "bonus_ball"], "OpponentsExtraStats": [1, 3], "SpawnInterval": {"min": 5, "max": 9}},
        "not a level",
        {"Arena": "c", "OpponentsCount": 9, "OpponentsCars": ["car_rally"]}
    ]})");
    const auto levels = LoadLevels("levels.json");
    // The string in the middle still yields a level, so the third entry keeps index 2.
    ASSERT_EQ(levels.size(), 3u);
    // The rejected -4 gives way to the default 20 and is not clamped to the nearest legal count;
    // "late" likewise leaves the default delay of 15.
    EXPECT_EQ(levels[0]->OpponentsCount, 20);
    EXPECT_FLOAT_EQ(levels[0]->FirstSpawnDelay, 15.0f);
    // Only the entry 3, which is not a string, is dropped; the ids around it keep their order.
    EXPECT_EQ(levels[0]->Bonusses, (std::vector<std::string>{"bonus_gun", "bonus_ball"}));
    // A range can be written as a pair or as an object: [1, 3] is read here, and {"min": 5, "max":
    // 9} for SpawnInterval.
    EXPECT_EQ(levels[0]->OpponentsExtraStats.min, 1);
    EXPECT_EQ(levels[0]->OpponentsExtraStats.max, 3);
    EXPECT_FLOAT_EQ(levels[0]->SpawnInterval.max, 9.0f);
    EXPECT_EQ(levels[1]->OpponentsCount, 20);  // a default level keeps level 3 in its place
    EXPECT_EQ(levels[2]->Arena, "c");
    EXPECT_EQ(levels[2]->OpponentsCount, 9);
}

TEST_F(DataLoadersTest, BadCarsAreSkippedAndBadFieldsKeepDefaults) {
    UseScratchContent();
    Write("palettes.json", R"({"palettes": [{"Id": "p", "Colors": ["#FF0000", [0, 0, 1, 0.5], "bad"]},
                                            {"Id": "p", "Colors": ["#00FF00"]}, {"Id": "empty", "Colors": []}]})");
    Write("cars.json", R"({"cars": [
        {"Id": "car_a", "Currency": "coin", "CurrencyAmount": -5, "BaseSteer": 9, "ColorPalette": "p"},
        {"Id": "car_a", "Currency": "coin"},
        {"Id": 12},
        {"Id": "car_b", "Type": ["car", "skin"], "CurrencyType": "rewarded", "Template": "car_b_model", "ColorPalette": "empty"}
    ]})");
    const auto cars = LoadCarCatalogue("cars.json", "palettes.json");
    // Of the four entries the repeated car_a and the one with a numeric Id are skipped, leaving
    // car_a and car_b.
    ASSERT_EQ(cars.size(), 2u);
    const auto* a = dynamic_cast<const CarStats*>(cars[0].get());
    const auto* b = dynamic_cast<const CarStats*>(cars[1].get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->CurrencyAmount, 0);
    // An out-of-range level falls back to the default 1; clamping 9 would have given 5.
    EXPECT_EQ(a->BaseSteer, 1);
    EXPECT_EQ(a->Template, "car_a");  // the id names the template unless told otherwise
    EXPECT_EQ(a->Type, std::vector<std::string>{"car"});
    ASSERT_NE(a->ColorPalette, nullptr);
    ASSERT_EQ(a->ColorPalette->Colors.size(), 2u);  // the first palette "p"; the bad colour dropped
    // A hex colour without an alpha part is opaque, while in the number form the fourth value is
    // the alpha.
    EXPECT_EQ(a->ColorPalette->Colors[0], engine::Color(1, 0, 0, 1));
    EXPECT_EQ(a->ColorPalette->Colors[1], engine::Color(0, 0, 1, 0.5f));
    EXPECT_EQ(b->Type, (std::vector<std::string>{"car", "skin"}));
    EXPECT_EQ(b->CurrencyType, "rewarded");
    EXPECT_EQ(b->Template, "car_b_model");
    EXPECT_EQ(b->ColorPalette, nullptr);  // its palette had no colour
    // The index is the place in the file, not in the returned list, where index 1 is car_b.
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "cars.json: cars[1].Id: repeats the car \"car_a\""));
    EXPECT_TRUE(
        m_log.Contains(engine::LogLevel::Error, "palettes.json: palettes[1].Id: repeats the palette"));
}

TEST_F(DataLoadersTest, EconomyFallsBackFieldByField) {
    UseScratchContent();
    Write("economy.json", R"({"CoinsPerKill": 40, "UpgradeCosts": [0, -1],
        "DamageMultiplierPerPlayersLeft": {"min": 2, "max": 1},
        "CoinsPerPosition": [{"Position": 3, "Coins": 10}, {"Position": 1, "Coins": 30}, {"Position": 3, "Coins": 99},
                             {"Coins": 5}]})");
    const GeneralSettings settings = LoadGeneralSettings("economy.json");
    EXPECT_EQ(settings.CoinsPerKill, 40);
    // One negative cost discards the whole list: the result is the full default table, not the
    // valid 0 followed by defaults. The reversed damage range below likewise returns to 0.5 and 2
    // as a pair.
    EXPECT_EQ(settings.UpgradeCosts, (std::vector<int>{0, 150, 500, 850, 1500}));
    EXPECT_FLOAT_EQ(settings.DamageMultiplierPerPlayersLeft.min, 0.5f);
    EXPECT_FLOAT_EQ(settings.DamageMultiplierPerPlayersLeft.max, 2.0f);
    ASSERT_EQ(settings.CoinsPerPosition.size(), 2u);  // repeated and position-less rows skipped
    // The rows come in the order 3, 1, 3 and are sorted by position on loading. For the repeated
    // position 3 the first row wins, so its coins are 10 and not 99.
    EXPECT_EQ(settings.CoinsPerPosition[0].Position, 1);
    EXPECT_EQ(settings.CoinsPerPosition[1].Coins, 10);

    // The same world stays open, so this also shows that the file is read again on each call: the
    // result is the default 100, not the 40 loaded before. Clearing the log ties the message to
    // this second load.
    fs::remove(m_dir / "data" / "economy.json");
    m_log.Clear();
    EXPECT_EQ(LoadGeneralSettings("economy.json").CoinsPerKill, 100);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "economy.json: missing"));
}

}  // namespace
