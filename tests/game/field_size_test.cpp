// The field size of a match: the level's count or the one set on the level manager, and the arena grown
// past the cars its spawn circle was built for.
#include <gtest/gtest.h>

#include <cmath>

#include "game/arena.h"
#include "game/match_fixture.h"

namespace {

using engine::Vector3;
namespace Math = engine::Math;

class FieldSizeTest : public derby::test::MatchTest {};

TEST_F(FieldSizeTest, TheFieldSizeFillsTheSpawnCircleAndGrowsTheArenaPastItsSeats) {
    struct Case {
        int level, fieldSize, cars;
        float scale;
    };
    for (const Case& c : {Case{4, 0, 4, 1.0f}, Case{4, 12, 12, 1.0f}, Case{4, 20, 20, 1.0f},
                          Case{4, 50, 50, 2.5f}, Case{20, 1, 1, 1.0f}}) {
        SCOPED_TRACE(std::to_string(c.fieldSize) + " cars");
        m_scene.States->ChangeState("menu");
        StepFrame();
        SetLevel(c.level, {"car_rally"});
        m_scene.Levels->SetFieldSize(c.fieldSize);
        EnterGame();
        ASSERT_EQ(static_cast<int>(Cars().GetCars().size()), c.cars);
        const Arena* arena = m_scene.Levels->GetArena();
        ASSERT_NE(arena, nullptr);
        EXPECT_FLOAT_EQ(arena->FieldScale(), c.scale);
        EXPECT_FLOAT_EQ(arena->SpawnRadius(), arena->m_spawnRadius * c.scale);
        EXPECT_FLOAT_EQ(arena->Radius(), arena->m_radius * c.scale);
        EXPECT_FLOAT_EQ(arena->GetTransform()->GetLocalScale().x, c.scale);
        // On the spawn circle, and past the seats at the spacing of a full authored field.
        const Vector3 p = Cars().GetCars()[0]->GetTransform()->GetPosition();
        EXPECT_NEAR(std::hypot(p.x, p.z), arena->SpawnRadius(), 1e-3f);
        if (c.cars > arena->m_seats) {
            const Vector3 q = Cars().GetCars()[1]->GetTransform()->GetPosition();
            const float chord = 2.0f * arena->SpawnRadius() * std::sin(Math::Pi / c.cars);
            const float authored = 2.0f * arena->m_spawnRadius * std::sin(Math::Pi / arena->m_seats);
            EXPECT_NEAR(Math::Distance(Vector3(p.x, 0, p.z), Vector3(q.x, 0, q.z)), chord, 1e-2f);
            EXPECT_NEAR(chord, authored, 0.02f * authored);
        }
    }
}

}  // namespace
