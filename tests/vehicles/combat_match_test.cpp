// Combat inside the real game scene: cars built by the cars manager carry the damage model, and the
// player's kills reach the cars manager's count.
#include <gtest/gtest.h>

#include "fx/particle_manager.h"
#include "game/arena.h"
#include "game/match_fixture.h"
#include "prefabs/particles/combat_pool_items.h"
#include "prefabs/particles/combat_scene.h"
#include "vehicles/car_breakable_part.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_skid.h"

namespace derby::test {
namespace {

class CombatMatchTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        m_particles = Vosk::FX::Particles::ParticleManager::Instance();  // installed with the game scene
        SetLevel(m_fieldSize, {"car_rally", "car_muscle", "car_van"});   // the player's car included
        EnterGame();
        Cars().StartGame();
        StepFrame();
    }
    int m_fieldSize = 4;
    Vosk::FX::Particles::ParticleManager* m_particles = nullptr;
};

class CombatFullFieldTest : public CombatMatchTest {
protected:
    CombatFullFieldTest() { m_fieldSize = 20; }
    int DeadByFalling() const {
        int n = 0;
        for (Car* car : m_scene.Cars->GetCars())
            n += !car->Alive() && !car->GetGameObject()->ActiveSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(CombatFullFieldTest, ComputerPilotsWreckEachOtherInAFullField) {
    int exploded = 0;
    engine::EventSubscription<const std::string&, const engine::Color&, bool> killed(
        Car::OnCarKilled, [&](const std::string&, const engine::Color&, bool e) { exploded += e ? 1 : 0; });
    // The player's car stays still: the field fights it out (how soon is the content's tuning).
    for (int i = 0; i < 60 * 60 && exploded == 0; ++i)
        StepFrame();
    EXPECT_GE(exploded, 1) << "no wreck after a minute of a 20-car match";
    EXPECT_EQ(Cars().CarsAlive(), 20 - exploded - DeadByFalling());
}

TEST_F(CombatMatchTest, EveryCarOfTheFieldIsEquipped) {
    ASSERT_EQ(Cars().GetCars().size(), 4u);
    for (Car* car : Cars().GetCars()) {
        ASSERT_NE(car->GetDamages(), nullptr);
        EXPECT_EQ(car->GetDamages()->DamagePoints().size(), 6u);
        auto* skid = car->GetComponent<CarSkid>();
        ASSERT_NE(skid, nullptr);
        EXPECT_EQ(skid->GetController(), Cars().GetSkidMarks());
    }
    EXPECT_EQ(m_scene.Pool->CountPooled("car_part"), c_poolSparkAmount);
    EXPECT_EQ(m_scene.Pool->CountPooled("car_wheel"), c_poolWheelAmount);
    EXPECT_EQ(m_scene.Pool->CountPooled("explosion_projector"), c_poolScorchAmount);
}

TEST_F(CombatMatchTest, ThePlayersKillIsCountedAndAComputersIsNot) {
    Car* player = Cars().GetPlayerCar();
    const std::vector<Car*>& cars = Cars().GetCars();
    Car* first = cars[1];
    Car* second = cars[2];
    auto shoot = [](Car* victim, Car* shooter) {
        // A gun bullet's hit, as the gun calls it: at the bullet, along its flight, with its damage value.
        const engine::Vector3 at =
            victim->GetDamages()->DamagePoints().front()->GetTransform()->GetPosition();
        for (int i = 0; i < 50 && victim->Alive(); ++i)
            victim->ApplyCollision(at, victim->GetCarModel()->Right(), 0.05f, true, shooter, true);
    };
    std::vector<CarBreakablePart*> pieces = first->GetComponentsInChildren<CarBreakablePart>(true);
    ASSERT_FALSE(pieces.empty());
    shoot(first, player);
    ASSERT_FALSE(first->Alive());
    EXPECT_EQ(Cars().PlayerKills(), 1);
    // Its pieces flew off into the arena, which keeps them when the wreck is cleaned up.
    ASSERT_NE(m_scene.Levels->GetArena(), nullptr);
    for (CarBreakablePart* piece : pieces) {
        EXPECT_TRUE(piece->m_broken);
        EXPECT_EQ(piece->GetTransform()->GetParent(), m_scene.Levels->GetArena()->GetTransform());
    }
    shoot(second, cars[3]);
    ASSERT_FALSE(second->Alive());
    EXPECT_EQ(Cars().PlayerKills(), 1);
    // The scorch marks went under the level manager, which returns them to the pool on clean-up.
    EXPECT_EQ(m_scene.Pool->CountPooled("explosion_projector"), c_poolScorchAmount - 2);
    m_scene.Levels->Clean();
    EXPECT_EQ(m_scene.Pool->CountPooled("explosion_projector"), c_poolScorchAmount);
}

}  // namespace
}  // namespace derby::test
