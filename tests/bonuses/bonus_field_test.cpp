// A shipped level in the whole game scene on its real arena, with a computer field: crates appear at
// the arena's markers one at a time, a car driving into one at speed takes it and carries its effect,
// and nothing reports an error.
#include <gtest/gtest.h>

#include <algorithm>

#include "bonuses/bonus.h"
#include "bonuses/bonus_effect.h"
#include "bonuses/bonus_manager.h"
#include "engine/physics/rigidbody.h"
#include "game/match_fixture.h"
#include "pilots/ia_pilot.h"

namespace derby::test {
namespace {

// Drives its car at the crate lying in the arena (in place of the car's computer pilot).
class CrateSeeker : public engine::ComponentOf<CrateSeeker> {
public:
    BonusManager* Bonuses = nullptr;
    void Update() override {
        Car* car = GetComponent<Car>();
        const std::vector<Bonus*> crates = Bonuses->GetComponentsInChildren<Bonus>();
        if (!car->IsPlaying() || crates.empty()) {
            car->SetSpeed(0.0f);
            car->SetSteer(0.0f);
            return;
        }
        // Each new crate: the car is put 12 units away on the centre's side, facing it, and drives in
        // straight (finding a way round the arena is not what this checks).
        Bonus* crate = crates.front();
        if (crate != m_lastCrate) {
            m_lastCrate = crate;
            const engine::Vector3 at = crate->GetTransform()->GetPosition();
            engine::Vector3 in = engine::Math::Normalized(engine::Vector3(-at.x, 0.0f, -at.z));
            if (in == engine::Vector3(0.0f)) in = engine::Math::Forward;
            car->GetRollingSphere()->SetPosition(engine::Vector3(at.x, 0.7f, at.z) + in * 12.0f);
            car->GetRollingSphere()->SetVelocity(engine::Vector3(0.0f));
            car->GetCarModel()->SetRotation(engine::Math::LookRotation(-in));
        }
        car->SetSpeed(0.5f);
        car->SetSteer(0.0f);
    }

private:
    Bonus* m_lastCrate = nullptr;
};

class BonusFieldTest : public MatchTest {};

TEST_F(BonusFieldTest, ACarDrivingIntoTheCratesOfAShippedLevelTakesThem) {
    // The first shipped level on its arena, with every crate kind and short waits.
    auto level = std::make_shared<LevelData>(*LoadLevels("levels.json").front());
    level->OpponentsCount = 6;
    level->Bonusses = {"bonus_heal", "bonus_size", "bonus_gun", "bonus_ball", "bonus_random"};
    level->FirstSpawnDelay = 1.0f;
    level->SpawnInterval = {1.0f, 2.0f};
    m_scene.Levels->SetLevels({level});
    BonusManager* bonuses = BonusManager::Instance();
    int spawned = 0;
    bonuses->OnBonusSpawned.Add([&] { ++spawned; });
    EnterGame();
    ASSERT_FALSE(bonuses->GetSpawns().empty());

    Car* seeker = Cars().GetCars()[1];
    seeker->GetGameObject()->GetComponent<IAPilot>()->SetEnabled(false);
    seeker->GetGameObject()->AddComponent<CrateSeeker>()->Bonuses = bonuses;
    // The in-game screen's countdown starts the match (a second StartGame here would start it twice).
    for (int frame = 0; frame < 60 * 12 && !Cars().InGame(); ++frame)
        StepFrame();
    ASSERT_TRUE(Cars().InGame());
    // The other computer cars would hunt the seeker down; only the crates matter here.
    for (size_t i = 2; i < Cars().GetCars().size(); ++i)
        Cars().GetCars()[i]->Kill();

    for (int frame = 0; frame < 60 * 30 && seeker->Alive() && spawned < 4; ++frame) {
        StepFrame();
        ASSERT_LE(bonuses->GetComponentsInChildren<Bonus>().size(), 1u);
    }
    // Each crate after the first was placed because the one before was taken.
    EXPECT_GE(spawned, 3);
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace derby::test
