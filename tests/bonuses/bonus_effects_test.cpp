// The four bonus effects on real cars in a real physics world: repair, size, guns and their bullets,
// and the wrecking ball on its spring.
#include <gtest/gtest.h>

#include <functional>

#include "bonus_fixture.h"
#include "bonuses/ball_bonus_effect.h"
#include "bonuses/gun_bonus_effect.h"
#include "bonuses/heal_bonus_effect.h"
#include "bonuses/size_bonus_effect.h"
#include "bonuses/wrecking_ball.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spring_joint.h"
#include "engine/render/particle_system.h"
#include "engine/render/strip_renderers.h"

namespace derby::test {
namespace {

using engine::Vector3;

class BonusEffectsTest : public BonusTest {};

// ---------------------------------------------------------------------------------------------- repair

TEST_F(BonusEffectsTest, RepairAddsToEveryZoneAndEndsAtOnceWithAHapticOnlyForThePlayer) {
    struct Case {
        bool player;
        size_t haptics;
    };
    const Case cases[] = {{true, 1u}, {false, 0u}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player ? "player" : "computer");
        Car* car = SpawnCombatCar("car" + std::to_string(n), Vector3(20.0f * n, 0, -30), c.player);
        ++n;
        StepFrame();
        ReachCondition(car, "FrontL", 0.5f);
        ReachCondition(car, "BackR", 0.9f);
        const size_t before = HapticCount("MediumImpact");
        m_bonuses->TakeBonus(car, BonusIds::Heal);
        EXPECT_FLOAT_EQ(Zone(car, "FrontL")->Condition(), 0.8f);
        EXPECT_FLOAT_EQ(Zone(car, "BackR")->Condition(), 1.0f);  // clamped at intact
        EXPECT_FLOAT_EQ(Zone(car, "MiddleL")->Condition(), 1.0f);
        EXPECT_EQ(HapticCount("MediumImpact") - before, c.haptics);
        EXPECT_EQ(BonusEffect::ActiveOn(car), nullptr);
        StepFrame();
        EXPECT_EQ(car->GetGameObject()->GetComponent<HealBonusEffect>(), nullptr);
    }
}

// ------------------------------------------------------------------------------------------------ size

TEST_F(BonusEffectsTest, SizeGrowsTheCarWithItsTrailAndShrinksItBackAfter15Seconds) {
    Car* car = SpawnCombatCar("big", Vector3(0, 0, -30), true);
    StepFrame();
    auto* trail = car->GetComponentInChildren<engine::TrailRenderer>(true);
    ASSERT_NE(trail, nullptr);
    m_bonuses->TakeBonus(car, BonusIds::Size);
    ASSERT_NE(EffectOf<SizeBonusEffect>(car), nullptr);
    EXPECT_EQ(HapticCount("MediumImpact"), 1u);
    StepSeconds(0.6f);
    EXPECT_TRUE(car->IsBigSized());
    EXPECT_NEAR(car->GetCarCollider()->GetTransform()->GetLocalScale().x, 2.0f, 1e-4f);
    EXPECT_TRUE(trail->GetGameObject()->ActiveInHierarchy());
    EXPECT_TRUE(trail->Emitting);

    StepSeconds(14.0f);  // 14.6 s in: still big
    EXPECT_TRUE(car->IsBigSized());
    StepSeconds(1.0f);  // 15.6 s: completed 0.6 s ago, shrunk back within 0.5 s
    EXPECT_EQ(BonusEffect::ActiveOn(car), nullptr);
    EXPECT_EQ(car->GetGameObject()->GetComponent<SizeBonusEffect>(), nullptr);
    EXPECT_NEAR(car->GetCarCollider()->GetTransform()->GetLocalScale().x, 1.0f, 1e-4f);
    EXPECT_FALSE(car->IsBigSized());
    EXPECT_FALSE(trail->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(HapticCount("MediumImpact"), 2u);  // grow and shrink
}

TEST_F(BonusEffectsTest, ACarPutAwayWhileBigTakesItsSizeBackAtOnceWhenTheEffectEnds) {
    Car* car = SpawnCombatCar("big", Vector3(0, 0, -30));
    StepFrame();
    m_bonuses->TakeBonus(car, BonusIds::Size);
    StepSeconds(0.6f);
    ASSERT_NEAR(car->GetCarCollider()->GetTransform()->GetLocalScale().x, 2.0f, 1e-4f);
    engine::LogCapture log;
    car->GetGameObject()->SetActive(false);
    EffectOf<SizeBonusEffect>(car)->Complete();
    EXPECT_NEAR(car->GetCarCollider()->GetTransform()->GetLocalScale().x, 1.0f, 1e-6f);
    EXPECT_NEAR(car->GetCarModel()->GetLocalScale().y, 1.0f, 1e-6f);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "routine"));
}

TEST_F(BonusEffectsTest, ASecondSizeCrateEndsTheFirstAndStartsAFresh15Seconds) {
    Car* car = SpawnCombatCar("big", Vector3(0, 0, -30));
    StepFrame();
    m_bonuses->TakeBonus(car, BonusIds::Size);
    SizeBonusEffect* first = EffectOf<SizeBonusEffect>(car);
    StepSeconds(10.0f);
    m_bonuses->TakeBonus(car, BonusIds::Size);
    SizeBonusEffect* second = EffectOf<SizeBonusEffect>(car);
    EXPECT_TRUE(first->IsCompleted());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    StepSeconds(0.6f);
    EXPECT_NEAR(car->GetCarCollider()->GetTransform()->GetLocalScale().x, 2.0f, 1e-4f);
    StepSeconds(14.0f);  // 24.6 s: the first one's time is long over, the second still runs
    EXPECT_TRUE(car->IsBigSized());
    EXPECT_EQ(car->GetGameObject()->GetComponents<SizeBonusEffect>().size(), 1u);
    StepSeconds(1.0f);
    EXPECT_FALSE(car->IsBigSized());
    EXPECT_EQ(BonusEffect::ActiveOn(car), nullptr);
}

// ------------------------------------------------------------------------------------------------ guns

TEST_F(BonusEffectsTest, GunsFireEveryTenthOfASecondAlternatingLeftAndRight) {
    Car* car = SpawnCombatCar("gunner", Vector3(0, 0, -30), true);
    StepFrame();
    car->StartGame();
    m_bonuses->TakeBonus(car, BonusIds::Gun);
    GunBonusEffect* gun = EffectOf<GunBonusEffect>(car);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetGunCount(), 2);
    StepSeconds(1.0f);
    // Shots at 0, 0.1, ..., 1.0 s (the last one may fall on either side of the frame boundary).
    const int fired = BulletsOut();
    EXPECT_GE(fired, 10);
    EXPECT_LE(fired, 11);
    EXPECT_EQ(HapticCount("LightImpact"), static_cast<size_t>(fired));

    // Bullets in flight are kept under the bonus manager in firing order; their side of the car
    // alternates, left first, and they fly along the car's heading.
    const std::vector<GunBullet*> bullets = m_bonuses->GetComponentsInChildren<GunBullet>();
    ASSERT_EQ(static_cast<int>(bullets.size()), fired);
    const Vector3 right = car->GetCarModel()->Right();
    for (size_t i = 0; i < bullets.size(); ++i) {
        const float side =
            engine::Math::Dot(bullets[i]->GetTransform()->GetPosition() - car->GetPosition(), right);
        EXPECT_EQ(side > 0.0f, i % 2 == 1) << "bullet " << i;
        EXPECT_NEAR(engine::Math::Dot(bullets[i]->GetDirection(), car->GetDirection()), 1.0f, 1e-4f);
        EXPECT_EQ(bullets[i]->GetShooter(), car);
    }
    // After 1.5 s of flight each bullet is back in the pool.
    gun->Complete();
    StepSeconds(1.6f);
    EXPECT_EQ(BulletsOut(), 0);
}

TEST_F(BonusEffectsTest, GunsStopAtOnceWhenTheirCarsMatchOrLifeEnds) {
    struct Case {
        const char* name;
        std::function<void(Car*)> end;
    };
    const Case cases[] = {
        {"explodes", [](Car* car) { car->Explode(); }},
        {"is killed", [](Car* car) { car->Kill(); }},
        {"ends its match", [](Car* car) { car->EndGame(); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car* car = SpawnCombatCar(c.name, Vector3(-30.0f + 30.0f * n++, 0, -40));
        StepFrame();  // the car's first frame (it starts idle)
        car->StartGame();
        StepFrame();
        m_bonuses->TakeBonus(car, BonusIds::Gun);
        engine::Ref<GunBonusEffect> gun(EffectOf<GunBonusEffect>(car));
        ASSERT_TRUE(gun);
        StepSeconds(0.35f);
        const int inFlight = BulletsOut();
        ASSERT_GT(inFlight, 0);
        c.end(car);
        StepFrame();  // the end of a match is seen on the effect's next frame; a death at once
        // Completed, and a completed effect removes itself from the car.
        EXPECT_TRUE(!gun || gun->IsCompleted());
        EXPECT_EQ(BonusEffect::ActiveOn(car), nullptr);
        StepSeconds(0.5f);
        // No new shot; those in flight still fly (they live 1.5 s).
        EXPECT_EQ(BulletsOut(), inFlight);
        StepSeconds(1.5f);
        EXPECT_EQ(BulletsOut(), 0);
    }
}

TEST_F(BonusEffectsTest, ABulletIgnoresItsShooterHitsAnotherCarAndPuffsOnAWall) {
    engine::GameObject* wall = World().CreateGameObject("TestWall");
    wall->SetLayer(engine::LayerMask::NameToLayer("Wall"));
    wall->GetTransform()->SetPosition(Vector3(40.0f, 0.0f, 0.0f));
    auto* box = wall->AddComponent<engine::BoxCollider>();
    box->SetSize(Vector3(1.0f, 4.0f, 10.0f));
    box->SetCenter(Vector3(0.0f, 2.0f, 0.0f));

    Car* shooter = SpawnCombatCar("shooter", Vector3(0, 0, -30), true);
    Car* target = SpawnCombatCar("target", Vector3(0, 0, 30));
    // A sturdy target: one weapon hit dents a zone instead of wrecking the car.
    target->InitStats(target->GetMaxVelocity(), target->GetAcceleration(), target->GetSteering(), 0.005f);
    StepFrame();
    auto SmokePuffs = [this] {
        size_t n = 0;
        for (auto* ps : m_particles->GetComponentsInChildren<engine::ParticleSystem>())
            n += ps->GetGameObject()->GetName() == "SmokeSmall";
        return n;
    };
    const Vector3 lift(0.0f, 0.7f, 0.0f);

    struct Case {
        const char* name;
        Vector3 from, direction;
        Car* hit;       // car whose zones take damage (null: none)
        bool returned;  // back in the pool within 0.5 s
        bool smoke;     // "smoke_small" created where it stopped
    };
    const Case cases[] = {
        // Straight through the shooter's own body from behind: no hit, flies on.
        {"through its shooter", shooter->GetPosition() - Vector3(0, 0, 8) + lift, Vector3(0, 0, 1), nullptr,
         false, false},
        {"into another car", target->GetPosition() - Vector3(0, 0, 8) + lift, Vector3(0, 0, 1), target, true,
         false},
        {"into a wall", Vector3(30, 1, 0), Vector3(1, 0, 0), nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float shooterBefore = TotalCondition(shooter), targetBefore = TotalCondition(target);
        const size_t smokeBefore = SmokePuffs();
        GunBullet* bullet = Shoot(c.from, c.direction, shooter);
        ASSERT_NE(bullet, nullptr);
        StepSeconds(0.4f);  // 24 units of flight
        EXPECT_EQ(!bullet->GetGameObject()->ActiveInHierarchy(), c.returned);
        EXPECT_EQ(TotalCondition(shooter), shooterBefore);
        EXPECT_EQ(TotalCondition(target) < targetBefore, c.hit == target);
        const size_t smokeAfter = SmokePuffs();
        EXPECT_EQ(smokeAfter > smokeBefore, c.smoke);
        if (!c.returned) {
            // Flown on past the car, at full speed.
            EXPECT_GT(bullet->GetTransform()->GetPosition().z, shooter->GetPosition().z + 10.0f);
            m_pool->PoolObject(bullet);
        }
    }
    EXPECT_EQ(BulletsOut(), 0);
}

// ---------------------------------------------------------------------------------------- wrecking ball

class WreckingBallTest : public BonusTest {
protected:
    WreckingBall* GiveBall(Car* car) {
        m_bonuses->TakeBonus(car, BonusIds::Ball);
        BallBonusEffect* effect = EffectOf<BallBonusEffect>(car);
        return effect ? effect->GetBall() : nullptr;
    }
};

TEST_F(WreckingBallTest, TheBallHangsOnTheGroundBehindTheCarOnASpringToItsBody) {
    Car* car = SpawnCombatCar("owner", Vector3(0, 0, -30));
    StepFrame();
    WreckingBall* ball = GiveBall(car);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetTransform()->GetParent(), car->GetTransform());
    engine::Transform* anchor = car->GetTransform()->Find("CarCollider");
    ASSERT_EQ(ball->GetAttach(), anchor);
    const Vector3 expected = anchor->GetPosition() - anchor->Forward() * 5.0f;
    const Vector3 at = ball->GetTransform()->GetPosition();
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
    EXPECT_NEAR(at.y, ball->GetTransform()->GetLocalScale().y * 0.5f, 1e-3f);  // resting on the floor (y 0)
    ASSERT_NE(ball->GetJoint(), nullptr);
    EXPECT_EQ(ball->GetJoint()->GetConnectedBody(), car->GetCarCollider());
    StepFrame();
    // The chain: from the ball to the car's rear.
    ASSERT_EQ(ball->GetLine()->PositionCount(), 2);
    EXPECT_NEAR(engine::Math::Distance(ball->GetLine()->Positions[0], ball->GetTransform()->GetPosition()),
                0.0f, 1e-4f);
    EXPECT_NEAR(engine::Math::Distance(ball->GetLine()->Positions[1],
                                       anchor->GetPosition() - anchor->Forward() * 0.5f),
                0.0f, 1e-4f);
}

TEST_F(WreckingBallTest, TheSpringPullsAFlungBallBackAndTheBallFollowsADrivingCar) {
    Car* car = SpawnCombatCar("owner", Vector3(0, 0, -40));
    StepFrame();
    WreckingBall* ball = GiveBall(car);
    ASSERT_NE(ball, nullptr);
    engine::SpringJoint* joint = ball->GetJoint();
    // Flung 12 units to the side: the spring swings it back inside its slack length.
    ball->GetBody()->SetPosition(ball->GetTransform()->GetPosition() + car->GetCarModel()->Right() * 12.0f);
    StepFrame();
    const float flung = joint->CurrentDistance();
    EXPECT_GT(flung, joint->MaxDistance + 5.0f);
    float closest = flung;
    for (int i = 0; i < 180; ++i) {
        StepFrame();
        closest = std::min(closest, joint->CurrentDistance());
    }
    EXPECT_LT(closest, joint->MaxDistance + 0.5f);

    // The car drives off: the ball is dragged along behind it.
    car->StartGame();
    PilotOf(car)->Speed = 1.0f;
    const Vector3 ballStart = ball->GetTransform()->GetPosition();
    const Vector3 carStart = car->GetPosition();
    StepSeconds(2.0f);
    const float carRun = engine::Math::Distance(car->GetPosition(), carStart);
    ASSERT_GT(carRun, 10.0f);
    EXPECT_GT(engine::Math::Distance(ball->GetTransform()->GetPosition(), ballStart), carRun * 0.6f);
    EXPECT_LT(joint->CurrentDistance(), joint->MaxDistance + 4.0f);
}

TEST_F(WreckingBallTest, TheBallHitsOtherCarsButNotItsOwner) {
    Car* owner = SpawnCombatCar("owner", Vector3(0, 0, -40), true);
    Car* victim = SpawnCombatCar("victim", Vector3(30, 0, 0));
    StepFrame();
    WreckingBall* ball = GiveBall(owner);
    ASSERT_NE(ball, nullptr);
    ball->GetJoint()->SetEnabled(false);  // thrown freely, without the chain pulling it back

    struct Case {
        const char* name;
        Car* target;
    };
    for (const Case& c : {Case{"its owner", owner}, Case{"another car", victim}}) {
        SCOPED_TRACE(c.name);
        const float ownerBefore = TotalCondition(owner), victimBefore = TotalCondition(victim);
        const size_t heavyBefore = HapticCount("HeavyImpact");
        // Rolled at the car's side at 15 units/s from 4 units away.
        const Vector3 side = c.target->GetCarModel()->Right();
        ball->GetBody()->SetPosition(c.target->GetPosition() + side * 4.0f + Vector3(0, 0.8f, 0));
        ball->GetBody()->SetVelocity(-side * 15.0f);
        StepSeconds(0.5f);
        EXPECT_EQ(TotalCondition(owner), ownerBefore);
        const bool hitVictim = c.target == victim;
        EXPECT_EQ(TotalCondition(victim) < victimBefore, hitVictim);
        EXPECT_EQ(HapticCount("HeavyImpact") > heavyBefore, hitVictim);  // the owner is the player
    }
}

TEST_F(WreckingBallTest, EndingTheEffectDropsTheChainAndTheBallShrinksAwayThreeSecondsLater) {
    Car* car = SpawnCombatCar("owner", Vector3(0, 0, -30));
    StepFrame();
    WreckingBall* ball = GiveBall(car);
    ASSERT_NE(ball, nullptr);
    engine::Ref<WreckingBall> ref(ball);
    BallBonusEffect* effect = EffectOf<BallBonusEffect>(car);
    StepSeconds(24.9f);
    EXPECT_FALSE(effect->IsCompleted());
    StepSeconds(0.2f);  // 25 s: the effect ends
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ball->IsDisconnected());
    EXPECT_EQ(ball->GetGameObject()->GetComponent<engine::SpringJoint>(), nullptr);
    EXPECT_EQ(ball->GetGameObject()->GetComponent<engine::LineRenderer>(), nullptr);
    EXPECT_EQ(car->GetGameObject()->GetComponent<BallBonusEffect>(), nullptr);
    StepSeconds(2.8f);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(ball->GetTransform()->GetLocalScale().x, 1.6f, 1e-4f);
    StepSeconds(0.8f);  // 3 s wait + 0.5 s shrink
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace derby::test
