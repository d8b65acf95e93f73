// Bonus crates on real cars: who takes them, what a pickup gives and reports, and how a crate looks.
#include <gtest/gtest.h>

#include <set>

#include "bonus_fixture.h"
#include "bonuses/ball_bonus_effect.h"
#include "bonuses/gun_bonus_effect.h"
#include "bonuses/size_bonus_effect.h"
#include "bonuses/wrecking_ball.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace derby::test {
namespace {

using engine::Vector3;

// Adds nothing to BonusTest; it only gives these tests their own suite name. gtest builds a new
// fixture object for each test, so m_taken starts empty and the constructor adds a new manager
// each time.
class BonusPickupTest : public BonusTest {};

TEST_F(BonusPickupTest, ACarOnTheGroundTakesACrateAndOnlyThePlayersPickupIsReported) {
    struct Case {
        bool player;
        std::vector<std::string> reported;
    };
    const Case cases[] = {{true, {"bonus_size"}}, {false, {}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player ? "player" : "computer");
        // m_taken belongs to the fixture and keeps growing, so the ids of the previous case have
        // to go before this one is compared.
        m_taken.clear();
        // The cars stand 40 units apart, at x -20 for the first case and x 20 for the second, so
        // the earlier car is nowhere near the later crate.
        Car* car = SpawnCombatCar("car" + std::to_string(n), Vector3(-20.0f + 40.0f * n, 0, -30), c.player);
        ++n;
        StepFrame();
        ASSERT_TRUE(car->OnGround());
        Bonus* crate = PlaceCrate("bonus_size", car->GetPosition());
        ASSERT_NE(crate, nullptr);
        // Read after PlaceCrate has drawn the crate, so the count already lacks it; the same crate
        // coming back makes it exactly idle + 1.
        const int idle = m_pool->CountPooled("bonus_size");
        EXPECT_FALSE(m_bonuses->IsSpawnPending());
        StepFrame();
        EXPECT_TRUE(crate->IsTaken());
        EXPECT_FALSE(crate->GetGameObject()->ActiveInHierarchy());
        EXPECT_EQ(m_pool->CountPooled("bonus_size"), idle + 1);
        EXPECT_NE(EffectOf<SizeBonusEffect>(car), nullptr);
        EXPECT_EQ(m_taken, c.reported);
        EXPECT_TRUE(m_bonuses->IsSpawnPending());  // the next crate is on its way either way
        // The manager is shared by both cases. Without Clean the spawn scheduled by this pickup
        // would still be pending, and the next case's check that none is would fail.
        EffectOf<SizeBonusEffect>(car)->Complete();
        m_bonuses->Clean();
    }
}

TEST_F(BonusPickupTest, ACarInTheAirOrAWreckPassesThroughACrate) {
    struct Case {
        const char* name;
        float height;
        bool wreck;
    };
    const Case cases[] = {{"in the air", 12.0f, false}, {"wrecked", 0.0f, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cars are the player's, since a computer car's pickup would leave m_taken empty
        // anyway and the check on it would prove nothing.
        Car* car = SpawnCombatCar(c.name, Vector3(-20.0f + 40.0f * n++, c.height, -30), true);
        StepFrame();
        if (c.wreck) car->Explode();
        // Guards the setup: a car that is both grounded and alive would be entitled to the crate,
        // and the case would test the wrong thing.
        ASSERT_TRUE(!car->OnGround() || !car->Alive());
        // The crate follows the car, so that the two overlap on every step.
        Bonus* crate = PlaceCrate("bonus_gun", car->GetPosition());
        for (int i = 0; i < 10; ++i) {
            crate->GetTransform()->SetPosition(car->GetPosition() - Vector3(0, 1.0f, 0));
            StepFrame();
        }
        EXPECT_FALSE(crate->IsTaken());
        EXPECT_TRUE(crate->GetGameObject()->ActiveInHierarchy());
        EXPECT_EQ(BonusEffect::ActiveOn(car), nullptr);
        EXPECT_TRUE(m_taken.empty());
        // Nobody took this crate, so nothing has returned it to the pool; it is put back by hand
        // to keep it out of the next case.
        m_pool->PoolObject(crate);
    }
}

TEST_F(BonusPickupTest, TwoCarsReachingOneCrateInTheSameStepMakeOnePickup) {
    Car* first = SpawnCombatCar("first", Vector3(-1.2f, 0, -30), true);
    Car* second = SpawnCombatCar("second", Vector3(1.2f, 0, -30));
    StepFrame();
    // Midway between the cars, 1.2 units from each centre, so neither one is favoured and both
    // overlap it in the same step.
    Bonus* crate = PlaceCrate("bonus_ball", Vector3(0, 0, -30));
    StepFrame();
    EXPECT_TRUE(crate->IsTaken());
    const int withEffect =
        (BonusEffect::ActiveOn(first) != nullptr) + (BonusEffect::ActiveOn(second) != nullptr);
    // Each comparison counts as 0 or 1, so the sum is the number of cars carrying an effect; which
    // of the two wins is left open.
    EXPECT_EQ(withEffect, 1);
    // Counts balls in the whole world, which would also expose a second ball whose effect is no
    // longer active on a car.
    EXPECT_EQ(World().FindObjectsOfType<WreckingBall>().size(), 1u);
}

TEST_F(BonusPickupTest, ARandomCrateGivesOneOfTheFourEffectsAndReportsTheDrawnId) {
    Car* car = SpawnCombatCar("player", Vector3(0, 0, -30), true);
    StepFrame();
    std::set<std::string> seen;
    // If the four kinds are equally likely, a given one is missed in 40 draws with probability
    // 0.75^40, about 1 in 100,000, so the check of the full set below practically never fails by
    // chance.
    for (int i = 0; i < 40; ++i) {
        m_taken.clear();
        m_bonuses->TakeBonus(car, BonusIds::Random);
        ASSERT_EQ(m_taken.size(), 1u);
        // A reference into m_taken, valid only until the clear at the top of the next round; the
        // set keeps its own copy.
        const std::string& id = m_taken.front();
        seen.insert(id);
        // The running effect is the drawn one (the repair ends at once).
        BonusEffect* effect = BonusEffect::ActiveOn(car);
        if (id == BonusIds::Heal)
            EXPECT_EQ(effect, nullptr);
        else if (id == BonusIds::Size)
            EXPECT_NE(dynamic_cast<SizeBonusEffect*>(effect), nullptr);
        else if (id == BonusIds::Gun)
            EXPECT_NE(dynamic_cast<GunBonusEffect*>(effect), nullptr);
        else if (id == BonusIds::Ball)
            EXPECT_NE(dynamic_cast<BallBonusEffect*>(effect), nullptr);
        else
            ADD_FAILURE() << "drawn id " << id;
        // A completed effect leaves the car only with the next frame, so the component count is
        // taken after a step.
        StepFrame();
        // One effect at a time: the next pickup completes this one.
        EXPECT_LE(car->GetGameObject()->GetComponents<BonusEffect>().size(), 1u);
    }
    // Comparing whole sets works both ways: each kind must have been drawn, and no other id, such
    // as the random crate's own, may have been reported.
    EXPECT_EQ(seen, (std::set<std::string>{"bonus_heal", "bonus_size", "bonus_gun", "bonus_ball"}));
}

TEST_F(BonusPickupTest, EveryCarsPickupIsCountedUnderTheCratesOwnId) {
    std::vector<std::pair<Car*, std::string>> crates;
    // The callback holds a reference to the local vector, so it must not fire after the test body
    // has returned.
    m_bonuses->OnCrateTaken.Add([&crates](Car* car, const std::string& id) { crates.emplace_back(car, id); });
    Car* player = SpawnCombatCar("player", Vector3(0, 0, -30), true);
    Car* computer = SpawnCombatCar("computer", Vector3(0, 0, 30), false);
    StepFrame();
    struct Case {
        Car* car;
        std::string id;
        bool counted;
    };
    // A random crate is counted as the random crate, whatever it drew; an unknown id gives nothing.
    const Case cases[] = {{player, BonusIds::Random, true},
                          {computer, BonusIds::Random, true},
                          {computer, BonusIds::Gun, true},
                          {player, BonusIds::Heal, true},
                          {computer, "bonus_jetpack", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        crates.clear();
        m_bonuses->TakeBonus(c.car, c.id);
        if (c.counted) {
            ASSERT_EQ(crates.size(), 1u);
            EXPECT_EQ(crates.front().first, c.car);
            // For a random crate this is the random id itself, unlike OnBonusTaken, which reports
            // the drawn one.
            EXPECT_EQ(crates.front().second, c.id);
        } else {
            EXPECT_TRUE(crates.empty());
        }
        StepFrame();
    }
}

TEST_F(BonusPickupTest, AnUnknownIdGivesNothingButTheNextCrateIsStillScheduled) {
    Car* car = SpawnCombatCar("player", Vector3(0, 0, -30), true);
    StepFrame();
    m_bonuses->TakeBonus(car, "bonus_jetpack");
    EXPECT_EQ(BonusEffect::ActiveOn(car), nullptr);
    EXPECT_TRUE(m_taken.empty());
    // Pickups are what schedule the following crate, so a bad id in a level's list must not break
    // that chain and end the spawning.
    EXPECT_TRUE(m_bonuses->IsSpawnPending());
    EXPECT_TRUE(m_log.Contains("BONUS EFFECT bonus_jetpack NOT REGISTERED"));
}

TEST_F(BonusPickupTest, EachCrateShowsItsOwnPictureAndBurstsWithItsOwnParticle) {
    // Pairs rather than Vector2, because a std::set needs an ordering. Equal offsets collapse into
    // one entry, so the final size check proves that no two crates share a picture.
    std::set<std::pair<float, float>> offsets;
    for (const std::string& id : CrateBonusIds()) {
        SCOPED_TRACE(id);
        Bonus* crate = PlaceCrate(id, Vector3(0, 0, 20));
        ASSERT_NE(crate, nullptr);
        auto* renderer = crate->GetCrate()->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->GetSharedMaterial()->Name.starts_with("Bonus"));
        const engine::Vector2 offset = renderer->GetTextureOffset(0);
        EXPECT_EQ(offset, CratePictureOffset(id));
        offsets.insert({offset.x, offset.y});

        EXPECT_FALSE(crate->m_takeParticle.empty());
        // Bursts of earlier crates may still be among the children, so only growth is checked, and
        // the newest system is taken to be the last in the list.
        const size_t before = m_particles->GetComponentsInChildren<engine::ParticleSystem>().size();
        crate->Take();
        const auto systems = m_particles->GetComponentsInChildren<engine::ParticleSystem>();
        ASSERT_GT(systems.size(), before);
        // The burst's forward axis points straight up.
        const Vector3 forward = systems.back()->GetTransform()->Forward();
        EXPECT_NEAR(forward.y, 1.0f, 1e-4f);
        EXPECT_FALSE(crate->GetGameObject()->ActiveInHierarchy());
    }
    EXPECT_EQ(offsets.size(), CrateBonusIds().size());
}

TEST_F(BonusPickupTest, ACrateBobsSpinsPopsInAndReturnsToItsAuthoredPose) {
    Bonus* crate = PlaceCrate("bonus_heal", Vector3(10, 0, 10));
    engine::Transform* box = crate->GetCrate()->GetTransform();
    const Vector3 start = crate->GetCrateStartPosition();
    // Checked before any frame has run, while the pop-in is still at its starting scale.
    EXPECT_NEAR(box->GetLocalScale().x, Bonus::c_popScale, 1e-5f);
    float low = 1e9f, high = -1e9f;
    // At 60 frames per second 240 frames last 4 s, longer than the 3.14 s period, so both the
    // highest and the lowest point are passed.
    for (int i = 0; i < 240; ++i) {  // 4 s: more than one bobbing period (pi s)
        StepFrame();
        low = std::min(low, box->GetLocalPosition().y);
        high = std::max(high, box->GetLocalPosition().y);
    }
    EXPECT_NEAR(box->GetLocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(high - start.y, crate->m_oscAmplitude, 0.02f);
    EXPECT_NEAR(start.y - low, crate->m_oscAmplitude, 0.02f);
    // 80 degrees per second about its own up axis.
    const Vector3 facing = box->Forward();
    StepSeconds(0.5f);
    const float turned = engine::Math::Angle(facing, box->Forward());
    // 0.5 s at 80 degrees per second gives 40. The tolerance is about one frame's turn (80 / 60 =
    // 1.33), and the short wait keeps the angle well below 180, beyond which an unsigned angle
    // would shrink again.
    EXPECT_NEAR(turned, 40.0f, 1.5f);

    m_pool->PoolObject(crate);
    // Exact comparison on purpose: the pose has to be restored, not approached, or small offsets
    // would add up over repeated use of a pooled crate.
    EXPECT_EQ(box->GetLocalPosition(), start);
    EXPECT_EQ(box->GetLocalRotation(), engine::Math::Identity);
    // Handed out again: shown, untaken, popping in.
    auto* again = dynamic_cast<Bonus*>(m_pool->GetObject("bonus_heal", true));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->GetHalo()->ActiveSelf());
    EXPECT_TRUE(again->GetCrate()->ActiveSelf());
    EXPECT_FALSE(again->IsTaken());
}

}  // namespace
}  // namespace derby::test
