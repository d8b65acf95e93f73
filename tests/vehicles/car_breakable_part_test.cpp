// Breakable body pieces and loose wheels on the real car templates and real Bullet.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "vehicles/car_breakable_part.h"
#include "vehicles/car_wheel_part.h"
#include "vehicles/combat_fixture.h"

using engine::Vector3;

namespace derby::test {
namespace {

// Damages zones of a spawned car and checks when its breakable pieces come off, how they leave it
// and when they are destroyed. Most tests put an extra piece on the car template, spawn a car from
// it, lower named zones with ReachCondition or Damage and then read the piece's m_broken flag.
// Template changes have to come before the spawn, because the piece under test is looked up in the
// spawned car. The last test takes a loose wheel from the shared pool instead and checks that it
// goes back and comes out fresh.
class CarBreakablePartTest : public CombatTest {
protected:
    // Adds a "Bumper" piece below the body of the template with the given conditions, then spawns a car.
    CarBreakablePart* SpawnWithBumper(std::vector<BreakingPartCondition> conditions, bool all) {
        engine::GameObject* body = World()
                                       .GetTemplate("car_rally")
                                       ->GetTransform()
                                       ->Find("GroundHug/ModelRoot/Model/Body")
                                       ->GetGameObject();
        engine::GameObject* bumper = body->AddChild("Bumper");
        bumper->GetTransform()->SetLocalPosition(Vector3(0, 0.4f, 2.0f));
        bumper->AddComponent<engine::BoxCollider>()->SetSize(Vector3(1.6f, 0.3f, 0.3f));
        auto* part = bumper->AddComponent<CarBreakablePart>();
        part->m_breakingConditions = std::move(conditions);
        part->m_mustValidateAll = all;
        m_car = SpawnCombatCar("Victim", Vector3(0, 0, 0));
        StepFrame(0.02f);
        // The car's two rear wheels carry the same component, so this relies on the search meeting
        // the bumper before them.
        return m_car->GetComponentInChildren<CarBreakablePart>(true);
    }
    Car* m_car = nullptr;
};

struct BreakCase {
    const char* Name;
    bool All;
    // 1.0 leaves the zone untouched, since a new zone already stands there.
    float FrontL;  // zone conditions reached before the check
    float FrontR;
    bool Broken;
};

class CarBreakConditionTest : public CarBreakablePartTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(CarBreakConditionTest, BreaksWhenItsConditionsAreMet) {
    const BreakCase& c = GetParam();
    // Both conditions share the target 0.5, so a row varies only the mode and how far each zone
    // has fallen.
    CarBreakablePart* part = SpawnWithBumper({{"FrontL", nullptr, 0.5f}, {"FrontR", nullptr, 0.5f}}, c.All);
    ASSERT_NE(part, nullptr);
    if (c.FrontL < 1.0f) ReachCondition(m_car, "FrontL", c.FrontL);
    if (c.FrontR < 1.0f) ReachCondition(m_car, "FrontR", c.FrontR);
    EXPECT_EQ(part->m_broken, c.Broken) << c.Name;
}

// A condition is met at or below its target: with 0.5, a zone at 0.6 does not count but one at
// exactly 0.5 does. AllOnlyOne stays whole because FrontR is still at 1.0.
INSTANTIATE_TEST_SUITE_P(Modes, CarBreakConditionTest,
                         ::testing::Values(BreakCase{"AnyNoneMet", false, 0.6f, 1.0f, false},
                                           BreakCase{"AnyOneExactlyAtTarget", false, 0.5f, 1.0f, true},
                                           BreakCase{"AnyOtherOne", false, 1.0f, 0.4f, true},
                                           BreakCase{"AllOnlyOne", true, 0.5f, 1.0f, false},
                                           BreakCase{"AllBothAtTarget", true, 0.5f, 0.5f, true},
                                           BreakCase{"AllBothBelow", true, 0.3f, 0.4f, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// With no conditions, "all are met" holds trivially while "at least one is met" cannot.
TEST_F(CarBreakablePartTest, AnEmptyListBreaksAtTheFirstCheckInAllModeOnly) {
    for (bool all : {true, false}) {
        engine::GameObject* go = World().CreateGameObject(all ? "All" : "Any");
        // Each mode gets a new piece, so a break in the first pass cannot carry over into the
        // second.
        auto* piece = go->AddComponent<CarBreakablePart>();
        piece->m_mustValidateAll = all;
        // Called by hand, because this bare object has no car whose damage could trigger the
        // check.
        piece->CheckBreak();
        EXPECT_EQ(piece->m_broken, all) << (all ? "all-mode" : "any-mode");
    }
}

TEST_F(CarBreakablePartTest, ABrokenPieceFliesOffAsAPropAndIsDestroyedAfterItsTime) {
    CarBreakablePart* part = SpawnWithBumper({{"FrontL", nullptr, 0.5f}}, false);
    engine::Collider* collider = part->GetComponent<engine::Collider>();
    ASSERT_FALSE(collider->IsEnabled()) << "an attached piece does not collide";
    // This reference turns false once the object is destroyed, so it can be tested at the end,
    // when the raw part pointer may no longer be used.
    engine::Ref<engine::GameObject> piece(part->GetGameObject());

    ReachCondition(m_car, "FrontL", 0.5f);
    ASSERT_TRUE(part->m_broken);
    EXPECT_TRUE(collider->IsEnabled());
    EXPECT_FALSE(part->GetTransform()->IsChildOf(m_car->GetTransform())) << "left the car";
    EXPECT_EQ(piece->GetLayer(), engine::LayerMask::NameToLayer("Props"));
    engine::Rigidbody* body = part->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->IsKinematic());
    StepFrame(0.02f);
    const Vector3 v = body->GetVelocity();
    EXPECT_GT(v.y, 1.0f) << "thrown up";
    // The dot product is the part of the velocity along the car's heading, so a sideways or
    // backward throw fails.
    EXPECT_GT(engine::Math::Dot(v, m_car->GetDirection()), 0.5f) << "and forward";

    // Repair does not bring it back; it is destroyed (not pooled) after 10 s.
    m_car->GetDamages()->RepairDamage(1.0f);
    EXPECT_TRUE(part->m_broken);
    // With the 0.02 s frame above, this stops at about 9.82 s, just short of the limit; the next
    // 0.4 s passes 10 s.
    StepSeconds(9.8f, 0.05f);
    EXPECT_TRUE(piece);
    StepSeconds(0.4f, 0.05f);
    EXPECT_FALSE(piece);
}

TEST_F(CarBreakablePartTest, DestroyingTheCarBreaksEveryPieceWhateverItsConditions) {
    CarBreakablePart* bumper = SpawnWithBumper({{"FrontL", nullptr, 0.0f}, {"FrontR", nullptr, 0.0f}}, true);
    // Collected before the hit, because a broken piece leaves the car and a later search under it
    // would miss the piece.
    std::vector<CarBreakablePart*> parts = m_car->GetComponentsInChildren<CarBreakablePart>(true);
    ASSERT_EQ(parts.size(), 3u) << "the bumper and the two rear wheels";
    // Neither bumper condition names MiddleL. 2.0 is more than a full zone's 1.0, and a computer
    // car has no protection, so this one hit wrecks it.
    Damage(m_car, "MiddleL", 2.0f);
    ASSERT_FALSE(m_car->Alive());
    EXPECT_TRUE(bumper->m_broken);
    for (CarBreakablePart* part : parts)
        EXPECT_TRUE(part->m_broken) << part->GetGameObject()->GetName();
}

TEST_F(CarBreakablePartTest, ARearWheelComesOffWhenItsCornerIsNearlyBroken) {
    Car* car = SpawnCombatCar("Victim", Vector3(0, 0, 0), true);
    StepFrame(0.02f);
    auto* wheel = car->GetTransform()
                      ->Find("GroundHug/ModelRoot/Model/Wheels/WheelBackR")
                      ->GetGameObject()
                      ->GetComponent<CarBreakablePart>();
    ASSERT_NE(wheel, nullptr);
    // 0.2 is still above the wheel's target of 0.1, so it must hold here.
    ReachCondition(car, "BackR", 0.2f);
    EXPECT_FALSE(wheel->m_broken);
    Damage(car, "BackR", 0.1f);  // 0.1: at the wheel's target
    EXPECT_TRUE(wheel->m_broken);
    EXPECT_TRUE(car->Alive());
}

// Adds nothing to CombatTest; it gives the loose wheel test its own suite name.
class CarWheelPartTest : public CombatTest {};

TEST_F(CarWheelPartTest, ALooseWheelReturnsToThePoolAfterTwentySeconds) {
    // The later counts are compared with this one, so the test does not depend on the pool's size.
    const int idle = m_pool->CountPooled(CarWheelPart::c_poolId);
    auto* wheel = dynamic_cast<CarWheelPart*>(m_pool->GetObject(CarWheelPart::c_poolId));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(m_pool->CountPooled(CarWheelPart::c_poolId), idle - 1);
    // Sets the wheel moving, so that the zero velocity expected after reuse is a real reset.
    wheel->GetBody()->SetVelocity(Vector3(5, 0, 0));
    SpawnArena();
    // 19.9 s and then 0.2 s more bracket the 20 s lifetime from both sides.
    StepSeconds(19.9f, 0.05f);
    EXPECT_TRUE(wheel->GetGameObject()->ActiveSelf());
    StepSeconds(0.2f, 0.05f);
    EXPECT_FALSE(wheel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(m_pool->CountPooled(CarWheelPart::c_poolId), idle);

    // Taken out again it starts still and with a fresh clock.
    auto* again = dynamic_cast<CarWheelPart*>(m_pool->GetObject(CarWheelPart::c_poolId));
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->TimeAlive(), 0.0f);
    EXPECT_EQ(again->GetBody()->GetVelocity(), engine::Math::Zero3);
}

}  // namespace
}  // namespace derby::test
