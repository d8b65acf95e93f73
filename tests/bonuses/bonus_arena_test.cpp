// Every spawn marker of every arena places a crate that a car on the ground below it can take.
#include <gtest/gtest.h>

#include "bonus_fixture.h"
#include "bonuses/bonus_spawn.h"
#include "engine/physics/physics_queries.h"
#include "prefabs/arenas/arena_templates.h"

namespace derby::test {
namespace {

using engine::Vector3;

class BonusArenaTest : public BonusTest {};

TEST_F(BonusArenaTest, ACarBelowAnyMarkerOfAnyArenaTakesTheCratePlacedThere) {
    RegisterArenaTemplates(World());
    // Restricts the ray to the ground layer, so that nothing on another layer can stop it.
    const unsigned ground = engine::LayerMask::GetMask({"Ground"});
    for (const std::string& id : ArenaTemplateIds()) {
        SCOPED_TRACE(id);
        engine::GameObject* arena = World().Instantiate(*World().GetTemplate(id));
        const std::vector<BonusSpawn*> markers = arena->GetComponentsInChildren<BonusSpawn>();
        ASSERT_GE(markers.size(), 4u);
        int index = 0;
        for (BonusSpawn* marker : markers) {
            SCOPED_TRACE(index++);
            const Vector3 at = marker->GetTransform()->GetPosition();
            engine::RaycastHit hit;
            // The ray starts 50 above the marker and is 100 long, so it finds ground down to 50
            // below the marker.
            ASSERT_TRUE(
                engine::Physics::Raycast(at + Vector3(0, 50, 0), engine::Math::Down, 100.0f, ground, hit));
            engine::GameObject* go = World().Instantiate(*World().GetTemplate("car_rally"));
            go->GetTransform()->SetPosition(hit.Point);
            Car* car = go->GetComponent<Car>();
            car->Reset();
            // Lets the car settle first. The crate is placed only once the car stands on the
            // ground, so the pickup is tested from there and not during a fall.
            StepFrames(3);
            ASSERT_TRUE(car->OnGround());
            Bonus* crate = PlaceCrate("bonus_heal", at);
            StepFrames(2);
            EXPECT_TRUE(crate->IsTaken());
            // Crate and car go before the next marker, and the arena before the next one, so that
            // no leftover takes part in a later check.
            m_pool->PoolObject(crate);
            engine::DestroyImmediate(go);
        }
        engine::DestroyImmediate(arena);
    }
}

}  // namespace
}  // namespace derby::test
