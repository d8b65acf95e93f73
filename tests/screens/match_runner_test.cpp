// A headless round driven through the screens: the HUD's countdown starts the match and the results'
// collect button, pressed by pointer, books the coins and returns to the menu.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../game/match_fixture.h"
#include "core/pool/pool.h"
#include "core/save_manager.h"
#include "game/inventory_manager.h"
#include "game/match_runner.h"

namespace {

class MatchRunnerScreensTest : public derby::test::MatchTest {};

TEST_F(MatchRunnerScreensTest, ARoundStartsFromTheCountdownAndEndsThroughTheCollectButton) {
    MatchRunner runner(World(), 7);
    runner.Boot();
    auto& inventory = *Vosk::Inventory::InventoryManager::Instance();
    const int coinsBefore = inventory.GetCurrency("coin");
    const MatchReport report = runner.PlayMatch();
    ASSERT_TRUE(report.Decided);
    // Every screen was passed by its button, not by changing the state behind the screens' back.
    EXPECT_FALSE(m_log.Contains(engine::LogLevel::Error, "[MatchRunner]"));
    EXPECT_EQ(m_scene.States->CurrentState(), "menu");
    // The match ran from the countdown's end: at least the HUD's 7.7 s of intro and countdown.
    EXPECT_GE(static_cast<float>(report.Frames) * MatchRunner::c_frameTime, 7.7f + report.MatchTime - 0.1f);
    auto* progression = ProgressionManager::Instance();
    const int expectedCoins = progression->GetCoinsPerPosition(report.Position) +
                              report.Kills * progression->Settings().CoinsPerKill;
    EXPECT_EQ(report.CoinsGained, expectedCoins);
    EXPECT_EQ(inventory.GetCurrency("coin"), coinsBefore + expectedCoins);
    EXPECT_EQ(report.ExperienceGained, progression->GetExperiencePerPosition(report.Position));
    EXPECT_EQ(report.LevelAfter, Vosk::Core::SaveManager::Instance()->GetLevel());
    const nlohmann::ordered_json json = report.ToJson();
    for (const char* key : {"coins_gained", "experience_gained", "level_after", "position", "frames"})
        EXPECT_TRUE(json.contains(key)) << key;
    // The crate tallies come last, after the fields readers of earlier reports know.
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[keys.size() - 2], "bonuses_taken");
    EXPECT_EQ(keys.back(), "player_bonuses");
    // The player's crates are among all the crates taken.
    for (const auto& [id, count] : report.PlayerBonuses) {
        ASSERT_TRUE(report.BonusesTaken.contains(id)) << id;
        EXPECT_LE(count, report.BonusesTaken.at(id)) << id;
    }
}

TEST_F(MatchRunnerScreensTest, LaterRoundsLeaveAsManyObjectsAndPooledCopiesAsTheFirst) {
    // Eight computer cars and a crate every few seconds: sparks, wheels, scorch marks, crates, bullets and
    // kill-feed lines all come and go during a round.
    auto level = std::make_shared<LevelData>();
    level->Arena = "test_arena";
    level->OpponentsCount = 8;
    level->OpponentsCars = {"car_rally", "car_muscle"};
    level->Bonusses = {"bonus_heal", "bonus_size", "bonus_gun", "bonus_ball", "bonus_random"};
    level->FirstSpawnDelay = 2.0f;
    level->SpawnInterval = {2.0f, 3.0f};
    m_scene.Levels->SetLevels({level});
    MatchRunner runner(World(), 3);
    runner.Boot();
    Vosk::Tools::Pool::Pool& pool = *m_scene.Pool;
    auto pooled = [&pool] {
        std::map<std::string, int> counts;
        for (const std::string& id : pool.Ids()->Ids)
            counts[id] = pool.CountPooled(id);
        return counts;
    };
    ASSERT_TRUE(runner.PlayMatch().Decided);
    const size_t objects = World().CountObjects();
    const std::map<std::string, int> firstPooled = pooled();
    for (int round = 2; round <= 4; ++round) {
        SCOPED_TRACE(round);
        runner.PlayMatch();
        EXPECT_EQ(World().CountObjects(), objects);
        EXPECT_EQ(pooled(), firstPooled);
        // Nothing stays out of the pool between rounds, and no pool keeps more than its authored copies.
        for (const std::string& id : pool.Ids()->Ids) {
            EXPECT_EQ(pool.CountInUse(id), 0) << id;
            EXPECT_EQ(pool.CountPooled(id), pool.AuthoredAmount(id)) << id;
        }
    }
}

}  // namespace
