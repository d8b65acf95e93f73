// Errors inside content files (values out of their declared ranges, numbers that are not finite as
// floats, references to things that do not exist) are recorded with their file and field, so that the
// executable can refuse to play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/base/log.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"
#include "game/arena.h"
#include "game/content_references.h"
#include "game/general_settings.h"
#include "game/inventory_manager.h"
#include "game/level_data.h"
#include "game/level_manager.h"
#include "prefabs/cars/car_tuning.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using derby::test::TempDir;

// Recorded errors belong to the world's resources, so each case gets a new world and starts
// without the errors of the case before. The folder is declared before the world, which therefore
// is destroyed first.
class ContentErrorsTest : public ::testing::Test {
protected:
    // A fresh world over a scratch content folder holding `files` (name → text) under data/.
    engine::World& WorldWith(const std::vector<std::pair<std::string, std::string>>& files) {
        // The old world goes before its files are deleted and before the next one is built, so two
        // worlds never exist at once.
        m_world.reset();
        fs::remove_all(m_dir / "data");
        fs::create_directories(m_dir / "data");
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before the world is created.
        for (const auto& [name, text] : files)
            std::ofstream(m_dir / "data" / name) << text;
        engine::WorldOptions options;
        options.ContentDir = m_dir.Path();
        m_world = std::make_unique<engine::World>(std::move(options));
        return *m_world;
    }
    bool Recorded(const std::string& start) const {
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        // A case may therefore name just the file and field and leave the rest of the wording
        // open.
        for (const std::string& error : m_world->GetResources().ContentErrors())
            if (error.rfind(start, 0) == 0) return true;
        return false;
    }
    std::string AllErrors() const {
        std::string all;
        for (const std::string& error : m_world->GetResources().ContentErrors())
            all += error + "\n";
        return all;
    }

    TempDir m_dir;
    engine::LogCapture m_log;
    std::unique_ptr<engine::World> m_world;
};

TEST_F(ContentErrorsTest, ValuesOutsideTheirRangeOrInfiniteAsFloatsAreRecordedWithFileAndField) {
    struct Case {
        const char* file;
        const char* text;
        std::function<void()> load;
        const char* expected;  // how the recorded error starts
    };
    const auto levels = [] { LoadLevels("levels.json"); };
    const auto tuning = [] { LoadCarTuning(); };
    const auto economy = [] { LoadGeneralSettings("economy.json"); };
    // The physics file is read when the system is created on first request, so asking for the
    // system is the load. The pointer is looked up at call time because each case replaces the
    // world.
    const auto physics = [this] { m_world->GetSystem<engine::PhysicsSystem>(); };
    // 1e39 is a valid JSON number and fits a double, but exceeds the largest float, about 3.4e38.
    // The layer value 4294967304 is 2^32 + 8 and would wrap to a harmless-looking 8 in 32 bits.
    // 2147483647 still fits an int, so only the declared range can reject it.
    const Case cases[] = {
        {"levels.json",
         R"({"levels": [{"Arena": "a", "OpponentsCount": 1000000000, "OpponentsCars": ["c"]}]})", levels,
         "levels.json: levels[0].OpponentsCount: expected a positive integer up to 50"},
        {"levels.json",
         R"({"levels": [{"Arena": "a", "OpponentsExtraStats": {"min": 0, "max": 1000000000}}]})", levels,
         "levels.json: levels[0].OpponentsExtraStats"},
        {"levels.json", R"({"levels": [{"Arena": "a", "FirstSpawnDelay": 1e39}]})", levels,
         "levels.json: levels[0].FirstSpawnDelay"},
        {"levels.json", R"({"levels": [{"Arena": "a", "SpawnInterval": [1, 1e39]}]})", levels,
         "levels.json: levels[0].SpawnInterval"},
        {"cars_tuning.json", R"({"cars": {"car_rally": {"boxMass": 1e39}}})", tuning,
         "cars_tuning.json: cars.car_rally.boxMass"},
        {"cars_tuning.json", R"({"cars": {"car_van": {"sphereDiameter": 5000}}})", tuning,
         "cars_tuning.json: cars.car_van.sphereDiameter"},
        {"cars_tuning.json", R"({"statRanges": {"velocity": [30, 1e39]}})", tuning,
         "cars_tuning.json: statRanges.velocity"},
        {"economy.json", R"({"CoinsPerKill": 2147483647})", economy, "economy.json: CoinsPerKill"},
        {"physics.json", R"({"gravity": [0, -1e39, 0]})", physics, "physics.json: field 'gravity'"},
        {"physics.json", R"({"layers": {"Ground": 4294967304}})", physics,
         "physics.json: field 'layers.Ground'"},
        {"levels.json", "{ not json", levels, "levels.json: missing or not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.text);
        WorldWith({{c.file, c.text}});
        c.load();
        EXPECT_TRUE(Recorded(c.expected)) << AllErrors();
    }
    // A physics file that is missing is an error too: nothing would collide as authored.
    WorldWith({});
    m_world->GetSystem<engine::PhysicsSystem>();
    EXPECT_TRUE(Recorded("physics.json: missing")) << AllErrors();
}

TEST_F(ContentErrorsTest, ReferencesToUnknownArenasCarsAndTemplatesAreRecorded) {
    struct Case {
        const char* levels;
        const char* cars;
        std::vector<std::string> expected;
    };
    // The first case is fully valid and expects nothing, which guards against false alarms. In the
    // second, car_ghost is absent from the catalogue, while car_lost is listed there but has no
    // template. The third has well-formed files whose lists are empty.
    const Case cases[] = {
        {R"({"levels": [{"Arena": "arena_ok", "OpponentsCount": 3, "OpponentsCars": ["car_ok"]}]})",
         R"({"cars": [{"Id": "car_ok", "CurrencyType": "free"}]})",
         {}},
        {R"({"levels": [{"Arena": "arena_ok", "OpponentsCount": 3, "OpponentsCars": ["car_ok"]},
                        {"Arena": "arena_nowhere", "OpponentsCount": 3, "OpponentsCars": ["car_ok", "car_ghost"]}]})",
         R"({"cars": [{"Id": "car_ok", "CurrencyType": "free"}, {"Id": "car_lost", "CurrencyType": "free"}]})",
         {"levels.json: levels[1].Arena: no arena \"arena_nowhere\"",
          "levels.json: levels[1].OpponentsCars[1]: no car \"car_ghost\" in cars.json",
          "cars.json: cars[1].Template: no car template \"car_lost\""}},
        {R"({"levels": []})",
         R"({"cars": []})",
         {"levels.json: levels: the level list is empty", "cars.json: cars: the catalogue has no car"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        engine::World& world = WorldWith(
            {{"levels.json", c.levels}, {"cars.json", c.cars}, {"palettes.json", R"({"palettes": []})"}});
        // Only arena_ok and car_ok are registered, so any other name in the cases is unknown. The
        // arena template carries an Arena component, while a bare object is enough for the car.
        auto arena = std::make_unique<engine::GameObject>("arena_ok");
        arena->AddComponent<Arena>();
        world.RegisterTemplate("arena_ok", std::move(arena));
        world.RegisterTemplate("car_ok", std::make_unique<engine::GameObject>("car_ok"));
        engine::GameObject* managers = world.CreateGameObject("Managers");
        auto* inventory = managers->AddComponent<Vosk::Inventory::InventoryManager>();
        auto* levels = managers->AddComponent<LevelManager>();
        // Loading the files may record errors of its own, so only the growth from here on is
        // compared. The second case must add exactly 3, and the check must return 3 as well.
        const size_t before = world.GetResources().ContentErrors().size();
        const int found = CheckContentReferences(world, levels, inventory);
        EXPECT_EQ(static_cast<size_t>(found), c.expected.size()) << AllErrors();
        EXPECT_EQ(world.GetResources().ContentErrors().size() - before, c.expected.size()) << AllErrors();
        for (const std::string& expected : c.expected)
            EXPECT_TRUE(Recorded(expected)) << AllErrors();
    }
}

}  // namespace
