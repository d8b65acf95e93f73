/*
 * Drives the progression manager together with a real inventory and save store on one fresh world,
 * covering ownership, stat levels, upgrades, colour, experience and match rewards. The fixture
 * swaps in a three-car catalogue and a short reward table, so the expected numbers follow from
 * values visible here. Reads can write: asking for a speed may grant the default car or store base
 * levels, so the order of calls inside a test matters. Several tests therefore check the raw save
 * key as well as the getter's answer.
 */
#include "game/progression_manager.h"
#include "engine/storage/prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "meta_fixture.h"

namespace {

using derby::test::MetaGameTest;
using Vosk::Inventory::InventoryItemState;

class ProgressionTest : public MetaGameTest {
protected:
    // The base set-up has to run first: it creates the managers used below and steps the frame in
    // which the save store checks its version.
    void SetUp() override {
        MetaGameTest::SetUp();
        // The numbers after the id are price, then base speed, steer and strength, so car_city
        // costs 500 with levels 0, 4 and 2. car_van gives only a price and keeps level 1 for all
        // three stats.
        m_inventory->SetInventoryItems({MakeCar("car_rally", 0, 2, 3, 1, "free"),
                                        MakeCar("car_city", 500, 0, 4, 2), MakeCar("car_van", 900)});
        GeneralSettings settings;  // the defaults, plus the documented position table
        settings.CoinsPerPosition = {{1, 500, 300}, {2, 300, 200}, {3, 200, 150}, {5, 100, 80}, {10, 50, 40}};
        m_progression->SetSettings(settings);
    }
};

TEST_F(ProgressionTest, FirstReadOnAnEmptySaveGrantsAndEquipsTheDefaultCar) {
    // This read has to come first, because it is what grants the car and writes the levels checked
    // below. The fallback -9 is no real level, so a missing key cannot pass for a stored one.
    EXPECT_EQ(m_progression->GetSpeed(), 2);
    EXPECT_EQ(m_inventory->GetItemState("car_rally"), InventoryItemState::EQUIPPED);
    EXPECT_EQ(Prefs().GetInt("speed_car_rally", -9), 2);
    EXPECT_EQ(Prefs().GetInt("steer_car_rally", -9), 3);
    EXPECT_EQ(Prefs().GetInt("strength_car_rally", -9), 1);
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 0);  // granted, not bought
    EXPECT_EQ(m_progression->GetEquipedCar(), "car_rally");
}

TEST_F(ProgressionTest, EquippedCarIsKeptAndAnotherOwnedCarCanBeEquipped) {
    m_inventory->SetCurrency("coin", 500);
    ASSERT_TRUE(m_inventory->BuyItem("car_city"));
    // Buying makes car_city owned but not equipped, so the getter falls back to car_rally and
    // equips it. That is why car_rally is found OWNED, not NONE, once car_city takes its place.
    EXPECT_EQ(m_progression->GetEquipedCar(), "car_rally");  // nothing equipped yet: the default
    EXPECT_TRUE(m_progression->EquipCar("car_city"));
    EXPECT_EQ(m_progression->GetEquipedCar(), "car_city");
    EXPECT_EQ(m_inventory->GetItemState("car_rally"), InventoryItemState::OWNED);
    EXPECT_EQ(m_progression->GetSteer(), 4);  // the equipped car's levels

    // A refused car must leave the current choice alone: car_city is still equipped after the
    // warning.
    EXPECT_FALSE(m_progression->EquipCar("car_van"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "Car car_van is not owned"));
    EXPECT_EQ(m_progression->GetEquipedCar(), "car_city");
    EXPECT_TRUE(m_progression->OwnsCar("car_rally"));
    EXPECT_FALSE(m_progression->OwnsCar("car_van"));
}

TEST_F(ProgressionTest, StatsOfACarNeverOwnedStartAtItsBaseLevels) {
    struct Case {
        const char* name;
        int storedSpeed;  // what the save holds before the read (absent when INT_MIN)
        int expected;
    };
    const Case cases[] = {{"absent", INT_MIN, 0},
                          {"negative counts as absent", -3, 0},
                          {"zero is a level", 0, 0},
                          {"stored level", 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store, otherwise the levels written by the previous case
        // would be read back.
        Prefs().DeleteAll();
        if (c.storedSpeed != INT_MIN) Prefs().SetInt("speed_car_city", c.storedSpeed);
        EXPECT_EQ(m_progression->GetSpeed("car_city"), c.expected);
        // The read also repairs the store: a saved -3 is replaced by car_city's base speed 0,
        // while a saved 4 stays.
        EXPECT_EQ(Prefs().GetInt("speed_car_city", -9), c.expected);
        // The first read of a car without a stored speed writes all three of its stats.
        if (c.storedSpeed < 0) {
            EXPECT_EQ(Prefs().GetInt("steer_car_city", -9), 4);
        }
        // Reading the stats of a car stores its levels but does not make the player its owner.
        EXPECT_EQ(m_inventory->GetItemState("car_city"), InventoryItemState::NONE);
    }
}

TEST_F(ProgressionTest, UpgradesStopAtFiveAndAreFlushed) {
    // A file-backed store, so that a flush is observable as the store becoming clean.
    const auto dir =
        std::filesystem::temp_directory_path() / ("derby_progression_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The new store is empty, so each stat below starts from car_city's base level.
    World().SetPrefs(std::make_unique<engine::Prefs>(dir / "prefs.json"));

    struct Step {
        const char* stat;
        std::function<void()> upgrade;
        std::function<int()> read;
        int times, expected;
    };
    ProgressionManager& p = *m_progression;
    const std::string car = "car_city";
    // Steer starts at 4 and is upgraded six times: the first call reaches 5 and the other five
    // must leave it there.
    const Step steps[] = {
        {"speed from base 0", [&] { p.UpgradeSpeed(car); }, [&] { return p.GetSpeed(car); }, 1, 1},
        {"steer from base 4, capped", [&] { p.UpgradeSteer(car); }, [&] { return p.GetSteer(car); }, 6, 5},
        {"strength from base 2", [&] { p.UpgradeStrength(car); }, [&] { return p.GetStrength(car); }, 1, 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.stat);
        for (int i = 0; i < step.times; ++i) {
            step.upgrade();
            // Checked after each call, including the upgrades past the cap.
            EXPECT_FALSE(Prefs().IsDirty()) << "every upgrade flushes";
        }
        EXPECT_EQ(step.read(), step.expected);
    }
    EXPECT_EQ(Prefs().GetInt("steer_car_city"), 5);
    std::filesystem::remove_all(dir);
}

TEST_F(ProgressionTest, UpgradeCostsFollowTheTable) {
    // The argument is the level to be reached, not the current one: going from 1 to 2 costs 150.
    // Level 1 and below, and anything past the cap of 5, cost 0.
    const std::pair<int, int> cases[] = {{1, 0},    {2, 150}, {3, 500}, {4, 850},
                                         {5, 1500}, {6, 0},   {0, 0},   {-2, 0}};
    for (auto [target, cost] : cases)
        EXPECT_EQ(m_progression->GetUpgradeCost(target), cost) << "target level " << target;
}

TEST_F(ProgressionTest, ColourIndexIsOneValueForEveryCar) {
    EXPECT_EQ(m_progression->GetCarColor(), 0);
    EXPECT_TRUE(Prefs().HasKey("car_color"));
    // No car id is passed, so the index must survive the switch to another car below.
    m_progression->SetCarColor(3);
    m_inventory->SetCurrency("coin", 500);
    ASSERT_TRUE(m_inventory->BuyItem("car_city"));
    ASSERT_TRUE(m_progression->EquipCar("car_city"));
    EXPECT_EQ(m_progression->GetCarColor(), 3);
    EXPECT_EQ(Prefs().GetInt("car_color"), 3);
}

TEST_F(ProgressionTest, ExperienceIsTheExpCurrency) {
    EXPECT_EQ(m_progression->GetCurrentExperience(), 0);
    m_progression->AddExperience(120);
    m_progression->AddExperience(80);
    EXPECT_EQ(m_progression->GetCurrentExperience(), 200);
    EXPECT_EQ(Prefs().GetInt("Currencyexp"), 200);
    m_progression->ResetExperience();
    EXPECT_EQ(m_progression->GetCurrentExperience(), 0);
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 0);
}

TEST_F(ProgressionTest, KillsFillTheTemporaryCoinPurse) {
    m_progression->AddPlayerKill();
    m_progression->AddPlayerKill();
    // Two kills give 200, so 100 each under the fixture's settings. They wait in the temporary
    // purse and leave the real balance at 0.
    EXPECT_EQ(m_inventory->GetTempCurrency("coin"), 200);
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 0);
}

TEST_F(ProgressionTest, PositionRewardsTakeTheNearestRowAtOrAfterThePosition) {
    struct Case {
        int position, coins, experience;
    };
    // Position 4 has no row and takes the one for 5 (100 coins, 80 experience); 9 likewise takes
    // the row for 10. Position 11 is past the last row and earns nothing, while 0 falls to the
    // first row.
    const Case cases[] = {{1, 500, 300}, {2, 300, 200}, {3, 200, 150}, {4, 100, 80}, {5, 100, 80},
                          {9, 50, 40},   {10, 50, 40},  {11, 0, 0},    {0, 500, 300}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_progression->GetCoinsPerPosition(c.position), c.coins) << "position " << c.position;
        EXPECT_EQ(m_progression->GetExperiencePerPosition(c.position), c.experience)
            << "position " << c.position;
    }
    m_progression->SetSettings(GeneralSettings{});
    EXPECT_EQ(m_progression->GetCoinsPerPosition(1), 0);  // empty table
}

TEST_F(ProgressionTest, RankDamageMultiplierGrowsOverTheMatch) {
    // The multiplier rises linearly from 0.5 to 2.0 over 90 seconds and is clamped at both ends:
    // at 45 s it is 0.5 + 1.5 * 45 / 90 = 1.25.
    const std::pair<float, float> cases[] = {
        {-5.0f, 0.5f}, {0.0f, 0.5f}, {45.0f, 1.25f}, {90.0f, 2.0f}, {300.0f, 2.0f}};
    for (auto [seconds, expected] : cases)
        EXPECT_FLOAT_EQ(m_progression->GetRankDamageMultiplierAt(seconds), expected) << seconds << " s";

    // Through the match clock: 45 s of real time after a match that started at 10 s.
    EXPECT_FLOAT_EQ(m_progression->GetRankDamageMultiplier(), 0.5f);  // no match
    // Set-up has already stepped a frame, so only the time still missing up to 10 s is stepped.
    StepSeconds(10.0f - World().GetTime().UnscaledTime, 0.05f);
    const float start = engine::Time::RealtimeSinceStartup();
    // The start is captured by value and stays fixed while the clock runs on.
    m_progression->SetMatchStartTimeSource([start] { return start; });
    StepSeconds(45.0f, 0.05f);
    // The clock advances in many small float steps, hence a tolerance instead of an exact
    // comparison.
    EXPECT_NEAR(m_progression->GetRankDamageMultiplier(), 1.25f, 1e-3f);
}

TEST_F(ProgressionTest, MissingDefaultCarIsReportedInsteadOfLooping) {
    // The catalogue is replaced before the first read, so car_rally has not been granted yet and
    // cannot be found.
    m_inventory->SetInventoryItems({MakeCar("car_city", 500)});
    EXPECT_EQ(m_progression->GetEquipedCar(), "");
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "default car car_rally"));
    EXPECT_EQ(m_progression->GetSpeed(), 1);  // a new car's level
    EXPECT_EQ(m_progression->GetSpeed("not_a_car"), 1);
    // An unknown id gets a level to work with, but its stats are not written to the save.
    EXPECT_FALSE(Prefs().HasKey("steer_not_a_car"));
}

}  // namespace
