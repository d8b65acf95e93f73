// The bonus manager in the whole game scene: the spawn timing of a level, the game flow's clean-ups and
// nothing left over from one match to the next.
#include <gtest/gtest.h>

#include <algorithm>

#include "bonuses/bonus.h"
#include "bonuses/bonus_manager.h"
#include "bonuses/bonus_spawn.h"
#include "bonuses/gun_bullet.h"
#include "game/match_fixture.h"
#include "prefabs/bonuses/bonus_templates.h"
#include "prefabs/test_arena.h"
#include "vehicles/pilot.h"

namespace derby::test {
namespace {

using engine::Vector3;

class BonusMatchTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // Two spawn markers on the test arena, far from the player's start at (0, 0, -80).
        engine::GameObject* markers = World().GetTemplate("test_arena")->AddChild("BonusSpawns");
        for (const Vector3& at : m_spawnPoints) {
            engine::GameObject* marker = markers->AddChild("Spawn");
            marker->GetTransform()->SetLocalPosition(at);
            marker->AddComponent<BonusSpawn>();
        }
        World().RegisterTemplate("bare_arena", BuildTestArena());
        m_bonuses = BonusManager::Instance();
        m_bonuses->OnBonusSpawned.Add([this] { ++m_spawned; });
        m_bonuses->OnBonusTaken.Add([this](const std::string& id) { m_taken.push_back(id); });
    }

    void UseBonusLevel(float firstSpawn, Vosk::Types::MinMaxFloat interval,
                       std::vector<std::string> bonusses = {"bonus_heal"},
                       const std::string& arena = "test_arena", int cars = 1) {
        auto level = std::make_shared<LevelData>();
        level->Arena = arena;
        level->OpponentsCount = cars;  // by default the player alone: no computer car takes a crate
        level->OpponentsCars = {"car_rally"};
        level->Bonusses = std::move(bonusses);
        level->FirstSpawnDelay = firstSpawn;
        level->SpawnInterval = interval;
        m_scene.Levels->SetLevels({level});
    }
    void StartMatch() {
        EnterGame();
        GameManager::Instance()->StartGame();
    }
    std::vector<Bonus*> Crates() const { return m_bonuses->GetComponentsInChildren<Bonus>(); }
    double Now() { return World().GetTime().GameTime; }
    // Moves the crate onto the player's car, which takes it on the next physics step.
    void GiveCrateToPlayer(Bonus* crate) {
        crate->GetTransform()->SetPosition(Cars().GetPlayerCar()->GetPosition() + Vector3(0, 1, 0));
        for (int i = 0; i < 3 && !crate->IsTaken(); ++i)
            StepFrame();
    }
    // Steps until the next crate is placed; its game time (or -1 after `limit` seconds).
    double WaitForSpawn(float limit) {
        const int before = m_spawned;
        const double end = Now() + limit;
        while (m_spawned == before && Now() < end)
            StepFrame();
        return m_spawned > before ? Now() : -1.0;
    }

    // Markers one unit above the ground, as the arenas place them.
    const std::vector<Vector3> m_spawnPoints = {{30, 1, 30}, {-30, 1, 30}};
    BonusManager* m_bonuses = nullptr;
    int m_spawned = 0;
    std::vector<std::string> m_taken;
};

TEST_F(BonusMatchTest, CratesComeAfterTheFirstDelayThenOneIntervalAfterEachPickup) {
    struct Case {
        float first;
        Vosk::Types::MinMaxFloat interval;
    };
    const Case cases[] = {{5.0f, {8.0f, 12.0f}}, {0.5f, {3.0f, 3.0f}}};
    constexpr double frame = 1.0 / 60.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        UseBonusLevel(c.first, c.interval);
        m_spawned = 0;
        m_taken.clear();
        StartMatch();
        ASSERT_EQ(m_bonuses->GetSpawns().size(), m_spawnPoints.size());
        const double start = Now();
        const double first = WaitForSpawn(c.first + 1.0f);
        ASSERT_GT(first, 0.0);
        EXPECT_NEAR(first - start, c.first, frame + 1e-4);
        ASSERT_EQ(Crates().size(), 1u);
        const Vector3 at = Crates().front()->GetTransform()->GetPosition();
        EXPECT_TRUE(at == m_spawnPoints[0] || at == m_spawnPoints[1]);

        // None follows while it lies there.
        StepSeconds(20.0f);
        EXPECT_EQ(m_spawned, 1);
        EXPECT_EQ(Crates().size(), 1u);

        // Each pickup brings the next crate after a draw from the interval.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            Bonus* crate = Crates().front();
            GiveCrateToPlayer(crate);
            ASSERT_TRUE(crate->IsTaken());
            const double taken = Now();
            EXPECT_TRUE(Crates().empty());
            const double next = WaitForSpawn(c.interval.max + 1.0f);
            ASSERT_GT(next, 0.0);
            EXPECT_GE(next - taken, c.interval.min - frame - 1e-4);
            EXPECT_LE(next - taken, c.interval.max + frame + 1e-4);
            ASSERT_EQ(Crates().size(), 1u);
        }
        EXPECT_EQ(m_taken, std::vector<std::string>(4, "bonus_heal"));
    }
}

TEST_F(BonusMatchTest, EveryCrateDrawsItsKindUniformlyFromTheList) {
    // Kinds of the crates taken by the player, in order, over two rounds.
    const std::vector<std::string> kinds = {"bonus_heal", "bonus_size", "bonus_gun"};
    std::vector<std::string> crates;
    auto takeOne = [&] {
        ASSERT_GT(WaitForSpawn(3.0f), 0.0);
        ASSERT_EQ(Crates().size(), 1u);
        Bonus* crate = Crates().front();
        crates.push_back(crate->GetPoolId());
        GiveCrateToPlayer(crate);
        ASSERT_TRUE(crate->IsTaken());
    };
    UseBonusLevel(0.5f, {0.5f, 0.5f}, kinds);
    for (int match = 0; match < 2; ++match) {
        StartMatch();
        for (int i = 0; i < 30; ++i)
            takeOne();
        m_scene.States->ChangeState("menu");
        StepFrame();
    }
    ASSERT_EQ(crates.size(), 60u);
    // Each kind about a third of the time (60 draws: mean 20, deviation 3.7).
    for (const std::string& kind : kinds)
        EXPECT_NEAR(std::count(crates.begin(), crates.end(), kind), 20, 10) << kind;
    // No bag: runs of three are not each a full set of the kinds (a bag would make all twenty so).
    int fullSets = 0;
    for (size_t start = 0; start + 3 <= crates.size(); start += 3) {
        std::vector<std::string> run(crates.begin() + start, crates.begin() + start + 3);
        std::sort(run.begin(), run.end());
        std::vector<std::string> expected = kinds;
        std::sort(expected.begin(), expected.end());
        fullSets += run == expected;
    }
    EXPECT_LT(fullSets, 20) << "the kinds came in shuffled sets";
}

TEST_F(BonusMatchTest, NoNewCrateIsPlacedInSuddenDeath) {
    // A second car that never drives keeps the match running into sudden death.
    UseBonusLevel(0.5f, {0.5f, 0.5f}, {"bonus_heal"}, "test_arena", 2);
    EnterGame();
    engine::DestroyImmediate(Cars().GetCars()[1]->GetPilot());
    for (int frame = 0; frame < 20 * 60 && !Cars().InGame(); ++frame)
        StepFrame();  // the in-game screen's countdown starts the match
    StepSeconds(CarsManager::c_suddenDeathTime + 0.5f);
    ASSERT_TRUE(Cars().InSuddenDeath());
    ASSERT_EQ(Crates().size(), 1u) << "the first crate still lies there";
    GiveCrateToPlayer(Crates().front());
    EXPECT_EQ(m_taken, std::vector<std::string>{"bonus_heal"}) << "the last crate can still be taken";
    EXPECT_LT(WaitForSpawn(3.0f), 0.0) << "but none follows it";
}

TEST_F(BonusMatchTest, ALevelWithoutSpawnPointsPlacesNoCrate) {
    UseBonusLevel(1.0f, {2.0f, 2.0f}, {"bonus_heal"}, "bare_arena");
    StartMatch();
    EXPECT_TRUE(m_bonuses->GetSpawns().empty());
    StepSeconds(10.0f);
    EXPECT_EQ(m_spawned, 0);
    EXPECT_TRUE(Crates().empty());
}

TEST_F(BonusMatchTest, LeavingTheMatchPutsCratesAndBulletsBackAndStopsTheTimer) {
    for (const char* next : {"menu", "garage", "game"}) {
        SCOPED_TRACE(next);
        UseBonusLevel(0.5f, {2.0f, 2.0f}, {"bonus_size"});
        StartMatch();
        StepSeconds(1.0f);
        ASSERT_EQ(Crates().size(), 1u);
        // Bullets in flight from the player's guns, and the next crate already scheduled.
        m_bonuses->TakeBonus(Cars().GetPlayerCar(), "bonus_gun");
        StepSeconds(0.5f);
        ASSERT_GT(m_bonuses->GetComponentsInChildren<GunBullet>().size(), 0u);
        ASSERT_TRUE(m_bonuses->IsSpawnPending());

        m_scene.States->ChangeState(next);
        EXPECT_TRUE(m_bonuses->GetComponentsInChildren<Vosk::Tools::Pool::Poolable>().empty());
        EXPECT_FALSE(m_bonuses->IsSpawnPending());
        for (const std::string& id : CrateBonusIds())
            EXPECT_EQ(m_scene.Pool->CountPooled(id), c_poolCrateAmount) << id;
        EXPECT_EQ(m_scene.Pool->CountPooled(GunBullet::c_poolId), c_poolBulletAmount);
        // Without a new match start nothing spawns again.
        const int spawned = m_spawned;
        StepSeconds(5.0f);
        EXPECT_EQ(m_spawned, spawned);
        EXPECT_TRUE(Crates().empty());
    }
}

TEST_F(BonusMatchTest, TheMenuCollectsTheSpawnPointsOfItsArenaButSpawnsNothing) {
    UseBonusLevel(0.5f, {1.0f, 1.0f});
    m_scene.States->ChangeState("menu");
    EXPECT_EQ(m_bonuses->GetSpawns().size(), m_spawnPoints.size());
    EXPECT_EQ(m_bonuses->GetFirstSpawn(), 0.5f);
    EXPECT_EQ(m_bonuses->GetAvailableBonusses(), std::vector<std::string>{"bonus_heal"});
    StepSeconds(5.0f);
    EXPECT_EQ(m_spawned, 0);
}

}  // namespace
}  // namespace derby::test
