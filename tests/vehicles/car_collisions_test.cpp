// Contacts, hits, explosions and kills of cars, on the real car templates and real Bullet.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/scene/layers.h"
#include "fx/car_contact_particles.h"
#include "game/progression_manager.h"
#include "vehicles/car_breakable_part.h"
#include "vehicles/car_collider.h"
#include "vehicles/combat_fixture.h"

using engine::Vector3;
namespace Math = engine::Math;

namespace derby::test {
namespace {

class CarCollisionsTest : public CombatTest {
protected:
    // A progression whose rank multiplier is a known constant (no match is running: its minimum).
    void SetRankMultiplier(float value) {
        engine::GameObject* go = World().CreateGameObject("ProgressionManager");
        go->SetActive(false);
        auto* progression = go->AddComponent<ProgressionManager>();
        GeneralSettings settings;
        settings.DamageMultiplierPerPlayersLeft = Vosk::Types::MinMaxFloat{value, value + 1.0f};
        progression->SetSettings(settings);
        go->SetActive(true);
    }

    // A static wall box (layer "Wall") of the given size centred at `center`.
    engine::GameObject* AddWall(const Vector3& center, const Vector3& size) {
        engine::GameObject* wall = World().CreateGameObject("TestWall");
        wall->SetLayer(engine::LayerMask::NameToLayer("Wall"));
        wall->GetTransform()->SetPosition(center);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        return wall;
    }

    struct Kills {
        std::vector<std::string> Logins;
        std::vector<engine::Color> Colors;
        std::vector<bool> Exploded;
        std::vector<std::string> Order;  // "killed" / "player" in the order raised
    };
    void Listen(Kills& kills) {
        m_killed = engine::EventSubscription<const std::string&, const engine::Color&, bool>(
            Car::OnCarKilled, [&kills](const std::string& login, const engine::Color& color, bool exploded) {
                kills.Logins.push_back(login);
                kills.Colors.push_back(color);
                kills.Exploded.push_back(exploded);
                kills.Order.push_back("killed");
            });
        m_playerKilled = engine::EventSubscription<>(Car::OnPlayerKilledCar,
                                                     [&kills] { kills.Order.push_back("player"); });
    }

    engine::EventSubscription<const std::string&, const engine::Color&, bool> m_killed;
    engine::EventSubscription<> m_playerKilled;
};

TEST_F(CarCollisionsTest, HeldWallContactIsAppliedOnTheFirstStepAndEverySixthContinuedStep) {
    Car* car = SpawnCombatCar("Wall", Vector3(0, 0, 0), true);
    StepFrame(0.02f);
    // A wall overlapping the car's right side: the car's box (kinematic before the start) stays in it.
    const Vector3 right = car->GetCarCollider()->GetTransform()->Right();
    AddWall(car->GetPosition() + right * 1.0f + Vector3(0, 0.5f, 0), Vector3(0.6f, 2.0f, 6.0f));

    // One physics step per frame, so the spark throttle (one per frame) never hides an application.
    std::vector<int> appliedOnSteps;
    int sparks = SparksOut();
    for (int step = 1; step <= 13; ++step) {
        StepFrame(0.02f);
        if (SparksOut() > sparks) appliedOnSteps.push_back(step);
        sparks = SparksOut();
    }
    EXPECT_EQ(appliedOnSteps, (std::vector<int>{1, 7, 13}));
    // Every applied wall contact is a light bump for the player; walls never damage.
    EXPECT_EQ(HapticCount("LightImpact"), 3u);
    for (CarDamagePoint* zone : car->GetDamages()->DamagePoints())
        EXPECT_FLOAT_EQ(zone->Condition(), 1.0f) << zone->ZoneName();
}

TEST_F(CarCollisionsTest, TwoOverlappingCarsDamageEachOtherEveryStepButSparkOnce) {
    Car* a = SpawnCombatCar("A", Vector3(0, 0, 0));
    Car* b = SpawnCombatCar("B", Vector3(0, 0, 0));
    // Side by side, overlapping by a few tenths: each car's contact handler names the other.
    b->GetTransform()->SetPosition(a->GetPosition() + a->GetCarCollider()->GetTransform()->Right() * 1.6f);
    b->Reset();
    a->GetDamages()->SetMultiplier(0.01f);
    b->GetDamages()->SetMultiplier(0.01f);
    StepFrame(0.02f);
    auto total = [](Car* car) {
        float sum = 0.0f;
        for (CarDamagePoint* zone : car->GetDamages()->DamagePoints())
            sum += 1.0f - zone->Condition();
        return sum;
    };
    const int sparksAfterFirst = SparksOut();
    const float damageA = total(a), damageB = total(b);
    ASSERT_GT(damageA, 0.0f);
    ASSERT_GT(damageB, 0.0f);
    StepFrames(3, 0.02f);
    EXPECT_GT(total(a), damageA);
    EXPECT_GT(total(b), damageB);
    EXPECT_EQ(SparksOut(), sparksAfterFirst) << "continued contact makes no sparks";
    EXPECT_EQ(sparksAfterFirst, 2) << "one burst per car on the first contact";
}

// Damage reaching a zone for one ApplyCollision, before the car's own multiplier (set to 1 here).
struct HitCase {
    const char* Name;
    bool InAir;
    const char* Attacker;  // "none", "computer", "player", "dead"
    bool FromWeapon;
    bool NoseRam;    // the push comes straight from in front with depth 1
    float Expected;  // x the rank multiplier when there is an attacker
};

class CarHitDamageTest : public CarCollisionsTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(CarHitDamageTest, DealsTheAmountOfTheHitKind) {
    const HitCase& c = GetParam();
    constexpr float rank = 1.25f;
    SetRankMultiplier(rank);
    Car* victim = SpawnCombatCar("Victim", Vector3(0, c.InAir ? 30.0f : 0.0f, 0));
    Car* player = SpawnCombatCar("Player", Vector3(20, 0, 0), true);
    Car* computer = SpawnCombatCar("Computer", Vector3(-20, 0, 0));
    StepFrame(0.02f);
    ASSERT_EQ(victim->OnGround(), !c.InAir);
    // A tiny multiplier keeps every zone far from ruin, so the loss is exactly the amount.
    constexpr float multiplier = 0.01f;
    victim->GetDamages()->SetMultiplier(multiplier);

    Car* attacker = nullptr;
    if (std::string(c.Attacker) == "computer") attacker = computer;
    if (std::string(c.Attacker) == "player") attacker = player;
    if (std::string(c.Attacker) == "dead") {
        attacker = computer;
        computer->Explode();
    }
    const Vector3 direction = c.NoseRam ? -victim->GetDirection() : victim->GetCarModel()->Right();
    const float distance = c.NoseRam ? 1.0f : 0.05f;
    const Vector3 at = ZonePosition(victim, "MiddleL");
    victim->ApplyCollision(at, direction, distance, true, attacker, c.FromWeapon);

    const float expected = c.Expected * (attacker ? rank : 1.0f);
    EXPECT_NEAR((1.0f - Zone(victim, "MiddleL")->Condition()) / multiplier, expected, 1e-3f) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CarHitDamageTest,
    ::testing::Values(HitCase{"NoseRamByComputer", false, "computer", false, true, 0.5f},
                      HitCase{"SideHitOnGroundByComputer", false, "computer", false, false, 1.0f},
                      HitCase{"SideHitInAirByComputer", true, "computer", false, false, 2.0f},
                      HitCase{"SideHitByPlayer", false, "player", false, false, 2.0f},
                      HitCase{"PlayerGunBulletOnGround", false, "player", true, false, 1.0f * 15.0f * 2.0f},
                      HitCase{"PlayerGunBulletInAir", true, "player", true, false, 2.0f * 15.0f * 2.0f},
                      HitCase{"DeadAttackerDealsNothing", false, "dead", false, false, 0.0f},
                      HitCase{"WallDealsNothing", false, "none", false, false, 0.0f}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CarCollisionsTest, AHeadOnRamBetweenDrivenCarsWrecksTheFirstToResolveIt) {
    Kills kills;
    Listen(kills);
    // Face to face 16 apart on the floor, both at full throttle: the contact handlers run inside the
    // physics step and may explode a car and throw its pieces off from there.
    Car* a = SpawnCombatCar("A", Vector3(0, 0, -8));
    Car* b = SpawnCombatCar("B", Vector3(0, 0, 8));
    StepFrame();
    a->GetCarModel()->SetRotation(engine::Math::LookRotation(Math::Forward));
    b->GetCarModel()->SetRotation(engine::Math::LookRotation(Math::Back));
    for (Car* car : {a, b}) {
        // Weak cars: the first contact breaks a zone (a computer car has no protection).
        car->GetDamages()->SetMultiplier(2.5f);
        car->StartGame();
        PilotOf(car)->Speed = 1.0f;
    }
    float elapsed = 0.0f;
    while (kills.Order.empty() && elapsed < 6.0f) {
        StepFrame();
        elapsed += 1.0f / 60.0f;
    }
    auto damaged = [](Car* car) {
        for (CarDamagePoint* zone : car->GetDamages()->DamagePoints()) {
            if (zone->Condition() < 1.0f) return true;
        }
        return false;
    };
    ASSERT_FALSE(kills.Order.empty()) << "no wreck after " << elapsed << " s";
    // The first car to resolve the contact explodes; the other then meets a dead attacker, which
    // pushes but deals nothing.
    EXPECT_NE(a->Alive(), b->Alive());
    Car* wreck = a->Alive() ? b : a;
    Car* survivor = a->Alive() ? a : b;
    EXPECT_TRUE(damaged(wreck));
    EXPECT_FALSE(damaged(survivor));
    EXPECT_EQ(kills.Order.size(), 1u);
    for (CarBreakablePart* part : wreck->GetComponentsInChildren<CarBreakablePart>(true))
        EXPECT_TRUE(part->m_broken);
    StepSeconds(1.0f);  // the wreck goes on as a free box body
    EXPECT_FALSE(wreck->ControlledBySphere());
}

TEST_F(CarCollisionsTest, AHitPushesTheCarAwayAndContinuedContactMakesNoSparks) {
    Car* victim = SpawnCombatCar("Victim", Vector3(0, 0, 0));
    Car* attacker = SpawnCombatCar("Attacker", Vector3(20, 0, 0));
    StepFrame(0.02f);
    victim->GetDamages()->SetMultiplier(0.01f);
    const Vector3 before = victim->GetRollingSphere()->GetPosition();
    const Vector3 push = victim->GetCarModel()->Right();
    victim->ApplyCollision(ZonePosition(victim, "MiddleL"), push, 0.5f, false, attacker, false);
    // 0.2 x depth along the separation, at once.
    EXPECT_NEAR(Math::Dot(victim->GetRollingSphere()->GetPosition() - before, push), 0.1f, 1e-4f);
    EXPECT_EQ(SparksOut(), 0);
    victim->ApplyCollision(ZonePosition(victim, "MiddleL"), push, 0.5f, true, attacker, false);
    EXPECT_EQ(SparksOut(), 1);
    // The leaky counter holds the next new contact of the same frame back.
    victim->ApplyCollision(ZonePosition(victim, "MiddleL"), push, 0.5f, true, attacker, false);
    EXPECT_EQ(SparksOut(), 1);
}

TEST_F(CarCollisionsTest, PlayersHealthyZoneSurvivesOneHitAndBreaksOnTheNext) {
    Kills kills;
    Listen(kills);
    Car* player = SpawnCombatCar("Player", Vector3(0, 0, 0), true);
    StepFrame(0.02f);
    ReachCondition(player, "FrontL", 0.3f);
    ASSERT_FLOAT_EQ(Zone(player, "FrontL")->Condition(), 0.3f);
    Damage(player, "FrontL", 0.5f);
    EXPECT_FLOAT_EQ(Zone(player, "FrontL")->Condition(), 0.1f);
    EXPECT_TRUE(player->Alive());
    EXPECT_TRUE(kills.Order.empty());
    Damage(player, "FrontL", 0.1f);
    EXPECT_FLOAT_EQ(Zone(player, "FrontL")->Condition(), 0.0f);
    EXPECT_FALSE(player->Alive());
    EXPECT_EQ(kills.Order, (std::vector<std::string>{"killed"}));
}

TEST_F(CarCollisionsTest, OneHitByThePlayerDestroysAComputerCarAndRaisesBothEvents) {
    Kills kills;
    Listen(kills);
    Car* victim = SpawnCombatCar("Victim", Vector3(0, 0, 0));
    Car* player = SpawnCombatCar("Player", Vector3(20, 0, 0), true);
    StepFrame(0.02f);
    const engine::Color paint = victim->Color();
    // A bullet of the player's gun: 1 x 15 x 2 (x rank 1 without progression) = 30 > any zone.
    victim->ApplyCollision(ZonePosition(victim, "BackR"), victim->GetCarModel()->Right(), 0.05f, true, player,
                           true);

    EXPECT_FALSE(victim->Alive());
    EXPECT_EQ(kills.Order, (std::vector<std::string>{"killed", "player"}));
    EXPECT_EQ(kills.Logins, (std::vector<std::string>{"Victim"}));
    EXPECT_EQ(kills.Exploded, (std::vector<bool>{true}));
    EXPECT_EQ(kills.Colors.front(), paint) << "the colour before the wreck was painted";
    EXPECT_EQ(victim->Color(), engine::Color(0.15f, 0.15f, 0.15f, 1.0f));
    EXPECT_TRUE(victim->GetDamages()->FullyBroken());
    EXPECT_EQ(victim->GetDamages()->EngineState(), 3);
    EXPECT_FALSE(victim->GetTransform()
                     ->Find("GroundHug/ModelRoot/Model/Body/Windows")
                     ->GetGameObject()
                     ->ActiveSelf());
    EXPECT_EQ(HapticCount("HeavyImpact"), 1u);
    // The scorch mark left the pool; exploding again does nothing.
    EXPECT_EQ(m_pool->CountPooled("explosion_projector"), c_poolScorchAmount - 1);
    victim->Explode();
    EXPECT_EQ(kills.Order.size(), 2u);
    EXPECT_EQ(m_pool->CountPooled("explosion_projector"), c_poolScorchAmount - 1);
}

// Who gets the kill credit when the car explodes after a sequence of hits ("wall" is a wall contact).
struct CreditCase {
    const char* Name;
    std::vector<const char*> Hits;  // "player", "computer", "wall", "deadPlayer"
    bool PlayerCredited;
};

class CarKillCreditTest : public CarCollisionsTest, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(CarKillCreditTest, OnlyThePlayersLastHitRaisesThePlayerKill) {
    const CreditCase& c = GetParam();
    Kills kills;
    Listen(kills);
    Car* victim = SpawnCombatCar("Victim", Vector3(0, 0, 0));
    Car* player = SpawnCombatCar("Player", Vector3(20, 0, 0), true);
    Car* computer = SpawnCombatCar("Computer", Vector3(-20, 0, 0));
    StepFrame(0.02f);
    victim->GetDamages()->SetMultiplier(0.001f);  // the hits only push; the explosion is called below
    const Vector3 at = ZonePosition(victim, "MiddleL");
    const Vector3 side = victim->GetCarModel()->Right();
    for (const char* hit : c.Hits) {
        const std::string h = hit;
        if (h == "player") victim->ApplyCollision(at, side, 0.05f, true, player, false);
        if (h == "computer") victim->ApplyCollision(at, side, 0.05f, true, computer, false);
        if (h == "wall") victim->ApplyCollision(at, Math::Zero3, 1e-7f, true, nullptr, false);
        if (h == "deadPlayer") {
            player->Kill();
            victim->ApplyCollision(at, side, 0.05f, true, player, false);
        }
    }
    victim->Explode();
    const bool credited = std::find(kills.Order.begin(), kills.Order.end(), "player") != kills.Order.end();
    EXPECT_EQ(credited, c.PlayerCredited) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, CarKillCreditTest,
    ::testing::Values(CreditCase{"PlayerHit", {"player"}, true},
                      CreditCase{"ComputerHit", {"computer"}, false}, CreditCase{"NoHit", {}, false},
                      CreditCase{"PlayerThenWallKeepsTheCredit", {"player", "wall"}, true},
                      CreditCase{"ComputerThenWallClearsIt", {"computer", "wall"}, false},
                      CreditCase{"PlayerThenComputer", {"player", "computer"}, false},
                      CreditCase{"ComputerThenPlayer", {"computer", "player"}, true},
                      CreditCase{
                          "ComputerThenDeadPlayerKeepsTheComputer", {"computer", "deadPlayer"}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CarCollisionsTest, KillRemovesTheCarWithoutCredit) {
    Kills kills;
    Listen(kills);
    Car* victim = SpawnCombatCar("Faller", Vector3(0, 0, 0));
    Car* player = SpawnCombatCar("Player", Vector3(20, 0, 0), true);
    StepFrame(0.02f);
    victim->GetDamages()->SetMultiplier(0.01f);
    victim->ApplyCollision(ZonePosition(victim, "MiddleL"), victim->GetCarModel()->Right(), 0.05f, true,
                           player, false);
    victim->Kill();
    EXPECT_FALSE(victim->Alive());
    EXPECT_FALSE(victim->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(victim->GetRollingSphere()->IsKinematic());
    EXPECT_EQ(kills.Order, (std::vector<std::string>{"killed"}));
    EXPECT_EQ(kills.Exploded, (std::vector<bool>{false}));
}

TEST_F(CarCollisionsTest, RecoverPutsTheCarOnTheGroundBelowAndKeepsItsHeading) {
    Car* car = SpawnCombatCar("Stuck", Vector3(10, 0, 10));
    car->StartGame();
    StepFrame(0.02f);
    const Vector3 heading = car->GetDirection();
    // Lift and tip the box body as if the car lay on its side on something.
    car->GetRollingSphere()->GetTransform()->SetPosition(Vector3(10, 4, 10));
    car->Recover();
    EXPECT_TRUE(car->ControlledBySphere());
    EXPECT_TRUE(car->GetCarCollider()->IsKinematic());
    EXPECT_FALSE(car->GetRollingSphere()->IsKinematic());
    const float radius = car->GetRollingSphere()->GetTransform()->GetLossyScale().y * 0.5f;
    EXPECT_NEAR(car->GetRollingSphere()->GetPosition().y, radius, 1e-3f);
    EXPECT_NEAR(Math::Dot(car->GetDirection(), heading), 1.0f, 1e-4f);
}

TEST_F(CarCollisionsTest, RecoverOverAHoleDoesNothing) {
    Car* car = SpawnCombatCar("Lost", Vector3(0, 0, 0));
    StepFrame(0.02f);
    // Far outside the floor: no ground within 100 below the point 50 above.
    car->GetRollingSphere()->GetTransform()->SetPosition(Vector3(500, -10, 0));
    const Vector3 before = car->GetRollingSphere()->GetPosition();
    car->Recover();
    EXPECT_EQ(car->GetRollingSphere()->GetPosition(), before);
}

}  // namespace
}  // namespace derby::test
