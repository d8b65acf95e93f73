// The damage model on the real car templates: zones, slow-down and pull tables, engine smoke, repair,
// the stuck check, and how the car's driving reads it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/particle_system.h"
#include "vehicles/car_wheel_part.h"
#include "vehicles/combat_fixture.h"

using engine::Vector3;

namespace derby::test {
namespace {

// Zone-level rules, on a bare zone node.
struct ZoneCase {
    const char* Name;
    bool Player;
    // Condition before the measured hit, reached with a first hit of 1 - Start.
    float Start;
    float Hit;
    float Expected;
    std::vector<std::string> Events;  // in the order raised
};

// Runs on a lone zone without a car, so the events seen come from the zone's own rules.
class CarDamagePointTest : public WorldTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(CarDamagePointTest, HitSetsTheConditionAndRaisesEachEventOnce) {
    const ZoneCase& c = GetParam();
    auto* zone = World().CreateGameObject("FrontL")->AddComponent<CarDamagePoint>();
    // Bring the zone to its start without crossing a mark: only starts above 0.25 are used with a
    // pre-hit, and those raise nothing.
    zone->AddDamage(1.0f - c.Start, c.Player);
    std::vector<std::string> events;
    // Subscribed after the first hit, so the list holds only what the measured hit raises.
    zone->OnPartRuined.Add([&](CarDamagePoint*) { events.push_back("ruined"); });
    zone->OnPartBroken.Add([&](CarDamagePoint*) { events.push_back("broken"); });
    zone->AddDamage(c.Hit, c.Player);
    EXPECT_FLOAT_EQ(zone->Condition(), c.Expected) << c.Name;
    EXPECT_EQ(events, c.Events) << c.Name;
    // The marks hold: once raised, the ruin is never raised again by later hits.
    const bool wasRuined = !events.empty();
    // Emptied so that the count below covers the repeated hit alone.
    events.clear();
    zone->AddDamage(c.Hit, c.Player);
    if (wasRuined) {
        // Only the ruin is counted, because the second hit may rightly break the zone: a player
        // zone left at 0.1 has lost its protection and falls to 0.
        EXPECT_EQ(std::count(events.begin(), events.end(), "ruined"), 0) << c.Name;
    }
}

// The same hit separates the two kinds of car: 0.3 - 0.5 would be below zero, which leaves a
// player's healthy zone at 0.1 but takes a computer's to 0 with both events. The last row lands
// exactly on 0.25, showing that the mark itself counts as ruined.
INSTANTIATE_TEST_SUITE_P(
    Hits, CarDamagePointTest,
    ::testing::Values(
        ZoneCase{"PlayerHealthyZoneIsLeftRuined", true, 0.3f, 0.5f, 0.1f, {"ruined"}},
        ZoneCase{"PlayerIntactZoneIsLeftRuined", true, 1.0f, 5.0f, 0.1f, {"ruined"}},
        ZoneCase{"ComputerZoneRuinsAndBreaksInOneHit", false, 0.3f, 0.5f, 0.0f, {"ruined", "broken"}},
        ZoneCase{"SmallHitOnlyScratches", false, 1.0f, 0.2f, 0.8f, {}},
        ZoneCase{"ReachingTheRuinMarkRuins", false, 1.0f, 0.75f, 0.25f, {"ruined"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WorldTest, PlayerZoneAlreadyRuinedIsNotProtected) {
    auto* zone = World().CreateGameObject("BackR")->AddComponent<CarDamagePoint>();
    zone->AddDamage(0.75f, true);  // exactly 0.25: ruined, so no longer protected
    int broken = 0;
    zone->OnPartBroken.Add([&](CarDamagePoint*) { ++broken; });
    // 0.25 - 0.5 is clamped to 0. A protected zone would have stopped at 0.1 and raised no break.
    zone->AddDamage(0.5f, true);
    EXPECT_FLOAT_EQ(zone->Condition(), 0.0f);
    EXPECT_EQ(broken, 1);
}

class CarDamagesTest : public CombatTest {
protected:
    Car* SpawnVictim(bool player = false) {
        Car* car = SpawnCombatCar("Victim", Vector3(0, 0, 0), player);
        StepFrame(0.02f);
        return car;
    }
    // Takes an intact zone from 1.0 to 0.2: below the 0.25 ruin mark but above 0, so the car stays
    // alive.
    static void Ruin(Car* car, const std::string& zone) { Damage(car, zone, 0.8f); }
};

// Ruined zones (each to 0.2) and the slow-down and pull they leave.
struct RuinCase {
    const char* Name;
    std::vector<std::string> Zones;
    float Acceleration;
    // Negative pulls to the left, positive to the right.
    float Steering;
};

class CarDamagesRuinTest : public CarDamagesTest, public ::testing::WithParamInterface<RuinCase> {};

TEST_P(CarDamagesRuinTest, RuinedZonesSetTheSlowDownAndThePull) {
    const RuinCase& c = GetParam();
    Car* car = SpawnVictim();
    for (const std::string& zone : c.Zones)
        Ruin(car, zone);
    EXPECT_FLOAT_EQ(car->GetDamages()->AccelerationMultiplier(), c.Acceleration) << c.Name;
    EXPECT_NEAR(car->GetDamages()->SteeringInfluence(), c.Steering, 1e-5f) << c.Name;
    EXPECT_TRUE(car->Alive());
}

// The pulls add up per zone: front 0.33, middle 0.15 and back 0.15, with left negative. LeftSide
// gives -0.33 - 0.15 - 0.15 = -0.63, and in ThreeCorners the two back zones cancel. The slow-down
// is no plain count: both front corners give 0.6, both back 0.8, two corners on one side 0.9, and
// middles cost nothing.
INSTANTIATE_TEST_SUITE_P(
    Tables, CarDamagesRuinTest,
    ::testing::Values(
        RuinCase{"Intact", {}, 1.0f, 0.0f}, RuinCase{"FrontL", {"FrontL"}, 0.9f, -0.33f},
        RuinCase{"FrontLThenFrontR", {"FrontL", "FrontR"}, 0.6f, 0.0f},
        RuinCase{"BothBack", {"BackL", "BackR"}, 0.8f, 0.0f},
        RuinCase{"LeftSide", {"FrontL", "BackL", "MiddleL"}, 0.9f, -0.63f},
        RuinCase{"RightSide", {"FrontR", "BackR", "MiddleR"}, 0.9f, 0.63f},
        RuinCase{"ThreeCorners", {"FrontL", "BackL", "BackR"}, 0.6f, -0.33f},
        RuinCase{"MiddlesOnly", {"MiddleL", "MiddleR"}, 1.0f, 0.0f},
        RuinCase{"MiddleLeft", {"MiddleL"}, 1.0f, -0.15f},
        RuinCase{"AllSix", {"FrontL", "FrontR", "MiddleL", "MiddleR", "BackL", "BackR"}, 0.6f, 0.0f}),
    [](const auto& info) { return std::string(info.param.Name); });

// Engine smoke from the lowest front condition.
struct EngineCase {
    float FrontCondition;
    // 0 is no smoke, 1 white smoke, 2 black smoke, 3 black smoke with fire.
    int State;
};

class CarEngineStateTest : public CarDamagesTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(CarEngineStateTest, LowestFrontConditionPicksTheSmoke) {
    const EngineCase& c = GetParam();
    Car* car = SpawnVictim(true);
    // A middle zone's damage never makes smoke.
    Damage(car, "MiddleL", 0.9f);
    // FrontL stays at 1.0, so FrontR is the lowest front zone and decides the state.
    ReachCondition(car, "FrontR", c.FrontCondition);
    // Compared exactly, because the rows sit on the thresholds and a small rounding error could
    // select the neighbouring state.
    ASSERT_EQ(Zone(car, "FrontR")->Condition(), c.FrontCondition);
    CarDamages* damages = car->GetDamages();
    EXPECT_EQ(damages->EngineState(), c.State) << "front condition " << c.FrontCondition;

    engine::Transform* holder = car->GetTransform()->Find(damages->m_damageParticlesHolderPath);
    ASSERT_NE(holder, nullptr);
    auto emitting = [&](const char* name) {
        return holder->Find(name)->GetGameObject()->GetComponent<engine::ParticleSystem>()->IsEmitting();
    };
    EXPECT_EQ(emitting("SmokeWhite"), c.State == 1);
    EXPECT_EQ(emitting("SmokeBlack"), c.State >= 2);
    EXPECT_EQ(emitting("Fire"), c.State == 3);
}

// The rows pair up around each threshold, 0.65, 0.33 and 0.15, and a condition equal to the
// threshold already belongs to the worse state.
INSTANTIATE_TEST_SUITE_P(Boundaries, CarEngineStateTest,
                         ::testing::Values(EngineCase{0.66f, 0}, EngineCase{0.65f, 1}, EngineCase{0.34f, 1},
                                           EngineCase{0.33f, 2}, EngineCase{0.16f, 2}, EngineCase{0.15f, 3}));

TEST_F(CarDamagesTest, RepairRestoresConditionButARuinedZoneRaisesNoSecondRuin) {
    Car* car = SpawnVictim();
    CarDamages* damages = car->GetDamages();
    Damage(car, "FrontL", 0.8f);
    ASSERT_FLOAT_EQ(damages->AccelerationMultiplier(), 0.9f);
    ASSERT_NEAR(damages->SteeringInfluence(), -0.33f, 1e-5f);
    int updates = 0;
    // Added after the first hit, so the count starts with the repair.
    damages->OnDamageUpdate.Add([&] { ++updates; });

    // Adds 0.5 to the zones: FrontL goes from 0.2 to 0.7, while an intact one stays at 1.0.
    damages->RepairDamage(0.5f);
    EXPECT_NEAR(Zone(car, "FrontL")->Condition(), 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(Zone(car, "BackR")->Condition(), 1.0f) << "clamped at intact";
    EXPECT_FLOAT_EQ(damages->AccelerationMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(damages->SteeringInfluence(), 0.0f);
    // One repair sends a single update, however many zones it touches.
    EXPECT_EQ(updates, 1);

    Damage(car, "FrontL", 0.5f);  // back to 0.2: ruined again, but the mark was never cleared
    EXPECT_NEAR(Zone(car, "FrontL")->Condition(), 0.2f, 1e-5f);
    // The zone is below 0.25 again, but its mark from the first ruin still stands, so no new ruin
    // is raised and the slow-down and pull do not return.
    EXPECT_FLOAT_EQ(damages->AccelerationMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(damages->SteeringInfluence(), 0.0f);
    EXPECT_EQ(updates, 2);
}

TEST_F(CarDamagesTest, HitOnABrokenZoneIsIgnoredAndASecondBreakOnlyCounts) {
    Car* car = SpawnVictim();
    CarDamages* damages = car->GetDamages();
    // More than a full zone on an unprotected computer car, so the zone breaks and the car is
    // wrecked.
    Damage(car, "BackL", 2.0f);
    ASSERT_FALSE(car->Alive());
    int updates = 0;
    damages->OnDamageUpdate.Add([&] { ++updates; });
    Damage(car, "BackL", 1.0f);
    EXPECT_EQ(updates, 0) << "a zone at 0 ignores the hit entirely";
    Damage(car, "FrontR", 2.0f);
    // The wreck still takes damage on its other zones, so the second break is counted although the
    // car was already dead.
    EXPECT_EQ(damages->PartsDestroyed(), 2);
    EXPECT_TRUE(damages->FullyBroken());
    EXPECT_EQ(updates, 1);
}

TEST_F(CarDamagesTest, DamageMultiplierScalesEveryHitAndResetMakesTheCarWhole) {
    Car* car = SpawnVictim();
    // The last argument is the damage multiplier; the other stats are passed back unchanged.
    car->InitStats(car->GetMaxVelocity(), car->GetAcceleration(), car->GetSteering(), 0.5f);
    Damage(car, "MiddleR", 0.4f);
    // 0.4 x 0.5 takes off 0.2.
    EXPECT_NEAR(Zone(car, "MiddleR")->Condition(), 0.8f, 1e-5f);
    // The slot value is the condition left, 0.8, not the 0.2 lost; a name without a zone gives 0.
    EXPECT_NEAR(car->GetDamages()->GetDamageForSlot("MiddleR"), 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(car->GetDamages()->GetDamageForSlot("Roof"), 0.0f);
    // Still enough at half damage: 3.0 x 0.5 = 1.5, more than a full zone.
    Damage(car, "FrontL", 3.0f);
    ASSERT_FALSE(car->Alive());

    car->Reset();
    EXPECT_TRUE(car->Alive());
    for (CarDamagePoint* zone : car->GetDamages()->DamagePoints()) {
        EXPECT_FLOAT_EQ(zone->Condition(), 1.0f);
        // Unlike a repair, a reset also clears the ruin marks, so a zone can raise its ruin again.
        EXPECT_FALSE(zone->WasRuined());
    }
    EXPECT_FALSE(car->GetDamages()->FullyBroken());
    EXPECT_FLOAT_EQ(car->GetDamages()->AccelerationMultiplier(), 1.0f);
    // A new life can end again.
    Damage(car, "FrontL", 3.0f);
    EXPECT_FALSE(car->Alive());
}

TEST_F(CarDamagesTest, TheCarDrivesSlowerAndPullsTowardTheDamagedSide) {
    Car* car = SpawnVictim();
    car->StartGame();
    ScriptedPilot* pilot = PilotOf(car);
    pilot->Speed = 1.0f;
    pilot->Steer = 0.0f;
    // The pilot runs after the car: its first command drives the second frame.
    StepFrames(2);
    EXPECT_FLOAT_EQ(car->GetCurrentSpeed(), car->GetAcceleration());
    EXPECT_NEAR(car->GetCurrentTurn(), 0.0f, 1e-4f);

    Ruin(car, "FrontL");
    StepFrame();
    const float speed = 0.9f * car->GetAcceleration();
    EXPECT_FLOAT_EQ(car->GetCurrentSpeed(), speed);
    // The pilot steers 0, so the whole turn comes from the pull of the ruined left corner: speed x
    // steering x -0.33.
    EXPECT_NEAR(car->GetCurrentTurn(), speed * car->GetSteering() * -0.33f, 1e-3f);
}

TEST_F(CarDamagesTest, ACarStuckOffTheGroundIsRecoveredAfterItsTime) {
    struct StuckCase {
        bool Player;
        // Expected time off the ground and motionless before the car is recovered.
        float Seconds;
    };
    for (const StuckCase c : {StuckCase{true, 3.0f}, StuckCase{false, 9.0f}}) {
        Car* car = SpawnCombatCar(c.Player ? "Player" : "Computer", Vector3(c.Player ? 30.0f : -30.0f, 0, 0),
                                  c.Player);
        StepFrame();
        // Held in the air on a kinematic box: off the ground and not moving.
        car->GetCarCollider()->SetIsKinematic(true);
        car->GetRollingSphere()->GetTransform()->SetPosition(car->GetPosition() + Vector3(0, 10, 0));
        car->GetCarCollider()->GetTransform()->SetPosition(car->GetPosition() + Vector3(0, 10, 0));
        // The model follows the sphere after this frame's probe: the next frame finds no ground.
        StepFrames(2, 0.05f);
        car->GetCarCollider()->SetIsKinematic(true);
        ASSERT_FALSE(car->OnGround());
        bool recovered = false;
        // Starts at one frame because, of the two just run, only the second found no ground.
        float elapsed = 0.05f;
        // The 12 s limit lies beyond the longer wait of 9 s and ends the loop if no recovery
        // comes.
        while (!recovered && elapsed < 12.0f) {
            StepFrame(0.05f);
            elapsed += 0.05f;
            // The box is held in the air, so finding ground again is the sign that the car was
            // recovered.
            recovered = car->OnGround();
            // Holds the box for the next frame, since a free one would fall and could land without
            // any recovery.
            if (!recovered) car->GetCarCollider()->SetIsKinematic(true);
        }
        EXPECT_TRUE(recovered) << (c.Player ? "player" : "computer");
        EXPECT_NEAR(elapsed, c.Seconds, 0.2f) << (c.Player ? "player" : "computer");
    }
}

TEST_F(CarDamagesTest, AShowroomCarDropsItsDamageModelAndItsZonesCallNothing) {
    Car* car = SpawnVictim();
    CarDamagePoint* zone = Zone(car, "FrontL");
    // Shows that the damage model was listening at first; without this the missing subscribers
    // below would prove nothing.
    ASSERT_TRUE(zone->OnPartBroken.HasSubscribers());
    car->EnterGarageMode();
    EXPECT_EQ(car->GetComponent<CarDamages>(), nullptr);
    EXPECT_FALSE(zone->OnPartRuined.HasSubscribers());
    EXPECT_FALSE(zone->OnPartBroken.HasSubscribers());
    // The zone object itself remains and takes the hit, which would wreck a car in play, but
    // nobody hears the break.
    zone->AddDamage(2.0f, false);
    EXPECT_TRUE(car->Alive());
}

TEST_F(CarDamagesTest, ResetReturnsThrownWheelsToThePool) {
    Car* car = SpawnVictim();
    const int pooled = m_pool->CountPooled(CarWheelPart::c_poolId);
    // Called directly, so no zone is damaged and the car stays alive. A wheel from the pool takes
    // the place of the model's own, which is hidden.
    car->GetDamages()->EjectWheel(car->GetTransform()->Find("GroundHug/ModelRoot/Model/Wheels/WheelFrontL"));
    EXPECT_EQ(m_pool->CountPooled(CarWheelPart::c_poolId), pooled - 1);
    EXPECT_FALSE(car->GetTransform()
                     ->Find("GroundHug/ModelRoot/Model/Wheels/WheelFrontL")
                     ->GetGameObject()
                     ->ActiveSelf());
    // No time has passed since the throw, so the wheel comes back through the reset and not
    // through its own 20 s limit.
    car->Reset();
    EXPECT_EQ(m_pool->CountPooled(CarWheelPart::c_poolId), pooled);
}

}  // namespace
}  // namespace derby::test
