// The developer's quick match plays rounds through the real results screen, so its rounds pay like a
// player's.
#include <gtest/gtest.h>

#include "core/state_manager.h"
#include "game/cars_manager.h"
#include "game/inventory_manager.h"
#include "game/progression_manager.h"
#include "game/quick_match.h"
#include "prefabs/game_scene.h"
#include "support/test_world.h"
#include "vehicles/car.h"

namespace {

class QuickMatchTest : public derby::test::WorldTest {};

// The test presses nothing: the QuickMatch component starts the round and leaves the results,
// while the test only steps frames and decides the winner.
TEST_F(QuickMatchTest, AWonRoundCreditsItsCoinsAndReturnsToTheMenu) {
    GameScene scene = BuildGameScene(World());
    auto* quick = World().CreateGameObject("QuickMatch")->AddComponent<QuickMatch>();
    StepFrame();
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    const int before = inventory->GetCurrency("coin");
    CarsManager* cars = CarsManager::Instance();
    // The frame limit turns a match that never starts into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 60 * 30 && !cars->InGame(); ++i)
        StepFrame();
    ASSERT_TRUE(cars->InGame());
    for (Car* car : cars->GetCars()) {
        if (!car->IsPlayer()) car->Kill();
    }
    // Held by reference so that the loops below see the state change; a copy would keep its first
    // value.
    const std::string& state = scene.States->CurrentState();
    for (int i = 0; i < 60 * 10 && state != "success"; ++i)
        StepFrame();
    ASSERT_EQ(state, "success");
    for (int i = 0; i < 60 * 20 && state == "success"; ++i)
        StepFrame();
    ASSERT_NE(state, "success") << "the quick match left the results";
    EXPECT_EQ(quick->RoundsStarted(), 1);
    // Cars destroyed by a direct Kill() add no kill coins here, so the gain is exactly the
    // first-place reward.
    EXPECT_EQ(inventory->GetCurrency("coin") - before, ProgressionManager::Instance()->GetCoinsPerPosition(1))
        << "the winner's coins, collected on the results screen";
    // An empty purse shows the coins were moved to the balance, not merely copied.
    EXPECT_EQ(inventory->GetTempCurrency("coin"), 0);
}

}  // namespace
