/*
 * Takes a match from spawning to its result through the MatchTest fixture, checking placement, car
 * stats, target search, engine sounds, finishing position and how a round ends. EnterGame fills
 * the manager's car list with the player at index 0 and the opponents behind it, so tests that
 * need another field size call SetLevel first. Deaths decide a result only after the match has
 * been started, by StartGame or by the in-game countdown. A kill made by hand is noticed on the
 * next stepped frame, and the results state follows about two seconds of stepped time later, so
 * the tests alternate kills, steps and state checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bonuses/bonus_manager.h"
#include "engine/physics/rigidbody.h"
#include "game/match_fixture.h"
#include "pilots/ia_pilot.h"
#include "pilots/player.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_sound_engine.h"

namespace {

using derby::test::MatchTest;

TEST_F(MatchTest, FourCarsStandAtQuarterTurnsOfTheSpawnCircle) {
    EnterGame();
    const auto& cars = Cars().GetCars();
    ASSERT_EQ(cars.size(), 4u);
    const float r = 80.0f;
    // Car i stands i quarter turns from -Z towards +X, so with r = 80 car 1 is at x = 80 and car 2
    // at z = 80.
    const engine::Vector3 expected[] = {{0, 0, -r}, {r, 0, 0}, {0, 0, r}, {-r, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        const engine::Vector3 p = cars[i]->GetTransform()->GetLocalPosition();
        EXPECT_NEAR(p.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(p.z, expected[i].z, 1e-3f) << i;
        EXPECT_NEAR(p.y, 0.0f, 0.05f) << "on the test floor";
    }
    EXPECT_TRUE(cars[0]->IsPlayer());
    EXPECT_NE(cars[0]->GetGameObject()->GetComponent<Player>(), nullptr);
    EXPECT_EQ(cars[0]->GetPilot()->Login(), "YOU") << "no nickname saved yet";
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(cars[i]->IsPlayer());
        EXPECT_NE(cars[i]->GetGameObject()->GetComponent<IAPilot>(), nullptr);
        EXPECT_FALSE(cars[i]->GetPilot()->Login().empty());
    }
    // Before anyone has died the player's position equals the size of the field.
    EXPECT_EQ(Cars().PlayerPosition(), 4);
    EXPECT_EQ(Cars().CarsTotal(), 4);
}

TEST_F(MatchTest, StatsComeFromUpgradeLevelsClampedToZeroToFive) {
    EnterGame();
    Car* car = Cars().GetCars()[1];
    struct Case {
        int speed, steer;
        float velocity, steering;
    };
    // Expected values come from the manager's own ranges, so retuning them does not break the
    // test. Levels 7 and 9 must give the same as 5, and -2 and -1 the same as 0.
    const auto& v = Cars().m_velocityRange;
    const auto& s = Cars().m_steeringRange;
    for (const Case& c : {Case{0, 0, v.min, s.min}, Case{5, 5, v.max, s.max}, Case{7, 9, v.max, s.max},
                          Case{-2, -1, v.min, s.min}}) {
        Cars().SetCarStats(car, c.speed, c.steer, 0);
        EXPECT_FLOAT_EQ(car->GetMaxVelocity(), c.velocity) << c.speed;
        EXPECT_FLOAT_EQ(car->GetSteering(), c.steering) << c.steer;
    }
}

TEST_F(MatchTest, ClosestCarSkipsTheDeadAndKeepsTheEarlierOnTies) {
    EnterGame();
    const auto& cars = Cars().GetCars();
    float distance = 0.0f;
    // From the player at (0,-80): cars 1 and 3 are both at distance 80*sqrt(2); the earlier one wins.
    EXPECT_EQ(Cars().GetClosestCar(cars[0], distance), cars[1]);
    EXPECT_NEAR(distance, 80.0f * std::sqrt(2.0f), 0.1f);
    cars[1]->Kill();
    // Car 3 was the other half of the tie, and car 2 across the circle is 160 away.
    EXPECT_EQ(Cars().GetClosestCar(cars[0], distance), cars[3]);
    cars[2]->Kill();
    cars[3]->Kill();
    EXPECT_EQ(Cars().GetClosestCar(cars[0], distance), nullptr);
    // With nobody left the distance is the square root of the largest float, about 1.84e19, so a
    // null result also reads as out of range.
    EXPECT_GT(distance, 1.8e19f);
}

TEST_F(MatchTest, GroundHeightComesFromTheGroundLayer) {
    EnterGame();
    EXPECT_NEAR(Cars().GetGroundHeight({10, 0, 10}), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Cars().GetGroundHeight({5000, 0, 5000}), 0.0f);  // nothing hit: 0
}

TEST_F(MatchTest, EnginesOfThePlayerAndTheFourNearestLivingOpponentsAreEligible) {
    SetLevel(11, {"car_rally"});
    EnterGame();
    const auto& cars = Cars().GetCars();
    ASSERT_EQ(cars.size(), 11u);
    StepFrame();
    // Indices are gathered in ascending order, so the vectors compared below are sorted by index
    // and not by distance.
    auto eligible = [&] {
        std::vector<size_t> result;
        for (size_t i = 0; i < cars.size(); ++i) {
            if (Cars().IsEngineEligible(i)) result.push_back(i);
            // Each car's sound engine is told the same.
            EXPECT_NE(cars[i]->GetSoundEngine(), nullptr);
            // EXPECT_NE lets the test go on after a failure, so this guard keeps a missing sound
            // engine from being dereferenced.
            if (cars[i]->GetSoundEngine()) {
                EXPECT_EQ(cars[i]->GetSoundEngine()->IsEligible(), Cars().IsEngineEligible(i)) << i;
            }
        }
        return result;
    };
    // On the circle the nearest to the player (index 0) are its neighbours 1, 10, then 2, 9.
    EXPECT_EQ(eligible(), (std::vector<size_t>{0, 1, 2, 9, 10}));
    cars[1]->Kill();
    cars[0]->Kill();  // a dead player keeps its engine
    StepFrame();
    // Next nearest living: 10, then 2 and 9, then one of 3 and 8 (equally far: either may come first).
    const std::vector<size_t> now = eligible();
    // Cars 3 and 8 tie for the last place, so the exact set cannot be compared. The size, the four
    // certain members and the absence of car 1 are checked instead.
    ASSERT_EQ(now.size(), 5u);
    for (size_t index : {0u, 2u, 9u, 10u})
        EXPECT_NE(std::find(now.begin(), now.end(), index), now.end()) << index;
    EXPECT_EQ(std::find(now.begin(), now.end(), 1u), now.end());
}

TEST_F(MatchTest, PlayerPositionIsTheCountAliveAtTheLastCheckBeforeItDied) {
    SetLevel(20, {"car_rally"});
    EnterGame();
    Cars().StartGame();
    const auto& cars = Cars().GetCars();
    for (size_t i = 1; i <= 13; ++i)
        cars[i]->Kill();  // 7 alive, the player included
    StepFrame();
    EXPECT_EQ(Cars().PlayerPosition(), 7);
    // Both die between two checks, leaving 5 alive. The position must stay at the 7 counted
    // before, not drop to 5 or 6.
    cars[0]->Kill();
    cars[14]->Kill();
    StepFrame();
    EXPECT_EQ(Cars().PlayerPosition(), 7);
    EXPECT_FALSE(Cars().InGame());
    // The two waits, 1.9 s and then 2.1 s in total, bracket the two-second delay before the
    // results.
    StepSeconds(1.9f);
    EXPECT_EQ(m_scene.States->CurrentState(), "game");
    StepSeconds(0.2f);
    EXPECT_EQ(m_scene.States->CurrentState(), "success");
}

TEST_F(MatchTest, KillingTheLastOpponentWinsAndEndsTwoSecondsLater) {
    EnterGame();
    Cars().StartGame();
    const auto& cars = Cars().GetCars();
    for (size_t i = 1; i < cars.size(); ++i)
        cars[i]->Kill();
    StepFrame();
    EXPECT_EQ(Cars().PlayerPosition(), 1);
    StepSeconds(2.1f);
    EXPECT_EQ(m_scene.States->CurrentState(), "success");
    EXPECT_FALSE(cars[0]->IsPlaying());
}

TEST_F(MatchTest, FallingDuringTheCountdownKillsButDecidesOnlyOnceRunning) {
    EnterGame();
    Car* player = Cars().GetCars()[0];
    player->GetRollingSphere()->GetTransform()->SetPosition({0, -150, 0});
    player->GetCarModel()->SetPosition({0, -150, 0});
    StepFrame();
    EXPECT_FALSE(player->Alive());
    EXPECT_TRUE(m_scene.States->CurrentState() == "game");
    StepSeconds(3.0f);
    EXPECT_EQ(m_scene.States->CurrentState(), "game");  // not running yet: nothing decided
    // The player died before the start, so the first running step has to notice a death that
    // already happened, not only a new one.
    Cars().StartGame();
    StepFrame();
    EXPECT_FALSE(Cars().InGame());
    StepSeconds(2.1f);
    EXPECT_EQ(m_scene.States->CurrentState(), "success");
}

TEST_F(MatchTest, ResetKeyDuringTheEndingDoesNotJumpToResults) {
    EnterGame();
    Cars().StartGame();
    for (size_t i = 1; i < Cars().GetCars().size(); ++i)
        Cars().GetCars()[i]->Kill();
    StepFrame();
    GameManager::Instance()->ResetGame();
    EXPECT_EQ(m_scene.States->CurrentState(), "menu");
    // Three seconds outlast the two-second ending, so a switch to the results left pending by the
    // reset would show up here.
    StepSeconds(3.0f);
    EXPECT_EQ(m_scene.States->CurrentState(), "menu");
    EXPECT_TRUE(Cars().GetCars().empty());
}

}  // namespace

namespace {

using derby::test::MatchTest;

TEST_F(MatchTest, AFieldThatCouldNotBeBuiltGoesBackToTheMenuWithoutResults) {
    SetLevel(0, {"car_rally"});  // no car in the field
    EnterGame();
    EXPECT_TRUE(Cars().GetCars().empty());
    GameManager::Instance()->StartGame();
    EXPECT_EQ(m_scene.States->CurrentState(), "menu");
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[CarsManager] No cars to start the match with"));
    EXPECT_FALSE(BonusManager::Instance()->IsSpawnPending()) << "no crates in the menu";
    StepSeconds(3.0f);
    EXPECT_EQ(m_scene.States->CurrentState(), "menu");
}

}  // namespace

TEST_F(MatchTest, SuddenDeathEndsARoundWhoseCarsNeverMeet) {
    SetLevel(3, {"car_rally"});
    EnterGame();
    const auto& cars = Cars().GetCars();
    // Nobody drives: the computer cars lose their pilots, the player touches nothing.
    for (size_t i = 1; i < cars.size(); ++i)
        engine::DestroyImmediate(cars[i]->GetPilot());
    // The limit of 1200 frames keeps a countdown that never starts the match from hanging the
    // test; the InGame check further down then fails.
    for (int frame = 0; frame < 20 * 60 && !Cars().InGame(); ++frame)
        StepFrame();  // the in-game screen's countdown starts the match
    auto lowest = [&cars] {
        // 1 is the condition of an undamaged zone, so a result of exactly 1 means no zone of any
        // car has worn.
        float low = 1.0f;
        for (Car* car : cars) {
            for (CarDamagePoint* zone : car->GetDamages()->DamagePoints())
                low = std::min(low, zone->Condition());
        }
        return low;
    };
    StepSeconds(CarsManager::c_suddenDeathTime - 1.0f);
    EXPECT_EQ(lowest(), 1.0f) << "no wear before sudden death";
    EXPECT_TRUE(Cars().InGame());
    float waited = 0.0f;
    // The wait begins one second before sudden death, so a car lasting 37 s gives about 38 here,
    // within the 40 allowed. The cap of 60 only stops an endless loop.
    while (Cars().InGame() && waited < 60.0f) {
        StepSeconds(0.5f);
        waited += 0.5f;
    }
    EXPECT_FALSE(Cars().InGame()) << "still undecided " << waited << " s into sudden death";
    EXPECT_LE(waited, 40.0f) << "the toughest car lasts about 37 s";
    EXPECT_LT(Cars().CarsAlive(), 3) << "a car exploded";
}
