// Dents in the body meshes of the real car templates: where a hit moves vertices, how far, what a
// repair gives back, what Reset restores, and that the meshes come back to the pool with the car.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene/transform.h"
#include "vehicles/car_dents.h"
#include "vehicles/combat_fixture.h"
#include "vehicles/dent_mesh_pool.h"

using engine::Vector3;
namespace Math = engine::Math;

namespace derby::test {
namespace {

class CarDentsTest : public CombatTest {
protected:
    void SetUp() override {
        m_car = SpawnCombatCar("Victim", Vector3(0, 0, 0));
        StepFrame(0.02f);
        m_dents = m_car->GetComponent<CarDents>();
        ASSERT_NE(m_dents, nullptr);
        m_body = m_car->GetTransform()->Find(m_dents->m_bodyPath);
        ASSERT_NE(m_body, nullptr);
        m_filter = m_body->GetGameObject()->GetComponent<engine::MeshFilter>();
        ASSERT_NE(m_filter, nullptr);
        m_authored = Authored();
        ASSERT_NE(m_authored, nullptr);
    }

    // The template's body mesh, which the car's copy was taken from.
    std::shared_ptr<engine::Mesh> Authored() {
        engine::GameObject* tmpl = World().GetTemplate("car_rally");
        return tmpl->GetTransform()
            ->Find(m_dents->m_bodyPath)
            ->GetGameObject()
            ->GetComponent<engine::MeshFilter>()
            ->GetSharedMesh();
    }
    const engine::Mesh& Drawn() const { return *m_filter->GetSharedMesh(); }

    // A hit on a zone, pushing from the car's left side toward its right (world direction), and the
    // end of the frame, where the drawn mesh takes the dents in.
    void HitFromLeft(const std::string& zone, float amount) {
        m_car->GetDamages()->AddDamage(ZonePosition(m_car, zone), amount,
                                       m_body->TransformDirection(Math::Right));
        StepFrame(0.02f);
    }
    void Repair(float amount) {
        m_car->GetDamages()->RepairDamage(amount);
        StepFrame(0.02f);
    }
    Vector3 ZoneInBody(const std::string& zone) const {
        return m_body->InverseTransformPoint(ZonePosition(m_car, zone));
    }
    float MaxOffset() const {
        float most = 0.0f;
        for (int i = 0; i < static_cast<int>(m_authored->Vertices.size()); ++i)
            most = std::max(most, m_dents->VertexOffset(0, i));
        return most;
    }

    Car* m_car = nullptr;
    CarDents* m_dents = nullptr;
    engine::Transform* m_body = nullptr;
    engine::MeshFilter* m_filter = nullptr;
    std::shared_ptr<engine::Mesh> m_authored;
};

TEST_F(CarDentsTest, AHitMovesOnlyVerticesNearItInwardAndNeverPastTheCore) {
    ASSERT_NE(&Drawn(), m_authored.get()) << "the car draws its own copy, not the template's mesh";
    const Vector3 hit = ZoneInBody("FrontL");
    HitFromLeft("FrontL", 0.6f);

    const engine::Bounds& bounds = m_authored->GetBounds();
    const float core = bounds.Center().x - m_dents->m_keptCore * bounds.Extents().x;
    int moved = 0;
    for (size_t i = 0; i < m_authored->Vertices.size(); ++i) {
        const Vector3 rest = m_authored->Vertices[i];
        const Vector3 now = Drawn().Vertices[i];
        const float distance = Math::Magnitude(rest - hit);
        if (distance >= m_dents->m_radius) {
            EXPECT_EQ(now, rest) << "vertex " << i << " is " << distance << " from the hit";
            continue;
        }
        if (now == rest) continue;
        ++moved;
        // Pushed along the hit only (from the left toward the right), no further than the deepest dent.
        EXPECT_GT(now.x, rest.x) << "vertex " << i;
        EXPECT_NEAR(now.y, rest.y, 1e-5f);
        EXPECT_NEAR(now.z, rest.z, 1e-5f);
        EXPECT_LE(now.x - rest.x, m_dents->m_maxZoneDepth + 1e-5f);
        EXPECT_LE(now.x, std::max(rest.x, core) + 1e-4f) << "vertex " << i << " went into the core";
    }
    EXPECT_GT(moved, 4);
    // The right side of the body is untouched.
    for (size_t i = 0; i < m_authored->Vertices.size(); ++i) {
        if (m_authored->Vertices[i].x > 0.0f) {
            EXPECT_EQ(Drawn().Vertices[i], m_authored->Vertices[i]);
        }
    }
}

TEST_F(CarDentsTest, DentsAddUpToTheZoneMaximumAndResetRestoresTheAuthoredMesh) {
    HitFromLeft("MiddleL", 0.05f);
    const float first = MaxOffset();
    EXPECT_GT(first, 0.0f);
    HitFromLeft("MiddleL", 0.05f);
    EXPECT_GT(MaxOffset(), first) << "a second hit deepens the dent";
    for (int i = 0; i < 30; ++i)
        HitFromLeft("MiddleL", 0.02f);
    EXPECT_LE(MaxOffset(), m_dents->m_maxZoneDepth + 1e-5f);
    EXPECT_LE(m_dents->ZoneDepth(0) + m_dents->ZoneDepth(1) + m_dents->ZoneDepth(2) + m_dents->ZoneDepth(3) +
                  m_dents->ZoneDepth(4) + m_dents->ZoneDepth(5),
              m_dents->m_maxZoneDepth + 1e-5f)
        << "only the hit zone collects depth";

    m_car->Reset();
    EXPECT_EQ(Drawn().Vertices, m_authored->Vertices);
    EXPECT_EQ(Drawn().Normals, m_authored->Normals);
    EXPECT_EQ(MaxOffset(), 0.0f);
}

TEST_F(CarDentsTest, AHitThatCostsTheZoneNothingLeavesNoDent) {
    // The hit goes through the car's damage multiplier: at zero the zone loses nothing, and nothing dents.
    m_car->GetDamages()->SetDamageMultiplier(0.0f);
    HitFromLeft("BackL", 0.5f);
    EXPECT_EQ(Drawn().Vertices, m_authored->Vertices);
}

TEST_F(CarDentsTest, RepairTakesBackTheShareItRestores) {
    HitFromLeft("FrontL", 0.4f);  // condition 0.6: 0.4 lost
    const std::vector<Vector3> dented = Drawn().Vertices;
    Repair(0.2f);  // half of what was lost comes back
    ASSERT_FLOAT_EQ(Zone(m_car, "FrontL")->Condition(), 0.8f);
    // A vertex whose dent was stopped at the body's core keeps a little more than half of it; every
    // other one keeps exactly half.
    int checked = 0, halved = 0;
    for (size_t i = 0; i < dented.size(); ++i) {
        const Vector3 before = dented[i] - m_authored->Vertices[i];
        if (before == Vector3(0.0f)) continue;
        const Vector3 after = Drawn().Vertices[i] - m_authored->Vertices[i];
        EXPECT_GE(after.x, before.x * 0.5f - 1e-4f) << "vertex " << i;
        EXPECT_LT(after.x, before.x) << "vertex " << i;
        ++checked;
        if (std::fabs(after.x - before.x * 0.5f) < 1e-4f) ++halved;
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(halved, checked / 2);
    Repair(1.0f);
    for (size_t i = 0; i < dented.size(); ++i)
        EXPECT_NEAR(Math::Magnitude(Drawn().Vertices[i] - m_authored->Vertices[i]), 0.0f, 1e-5f);
}

TEST_F(CarDentsTest, ARamDentsTheSideThatWasHit) {
    Car* attacker = SpawnCombatCar("Attacker", Vector3(10, 0, 0));
    StepFrame(0.02f);
    // Contact on the victim's right front, pushing toward its left.
    const Vector3 contact = ZonePosition(m_car, "FrontR");
    m_car->ApplyCollision(contact, m_body->TransformDirection(-Math::Right), 0.2f, true, attacker, false);
    StepFrame(0.02f);
    ASSERT_LT(Zone(m_car, "FrontR")->Condition(), 1.0f);
    int movedRight = 0;
    for (size_t i = 0; i < m_authored->Vertices.size(); ++i) {
        const Vector3 rest = m_authored->Vertices[i];
        const Vector3 now = Drawn().Vertices[i];
        if (rest.x < 0.0f) {
            EXPECT_EQ(now, rest) << "the left side stays as it was";
        }
        if (now != rest) {
            ++movedRight;
            EXPECT_LT(now.x, rest.x) << "pushed in toward the left";
        }
    }
    EXPECT_GT(movedRight, 0);
}

TEST_F(CarDentsTest, WithNothingDrawnTheDentsWaitForTheFirstDrawnFrame) {
    auto& render = World().GetSystem<engine::RenderSystem>();
    render.SetDrawing(false);
    HitFromLeft("MiddleL", 0.3f);
    EXPECT_GT(MaxOffset(), 0.0f) << "the dent is in the car's state";
    EXPECT_EQ(Drawn().Vertices, m_authored->Vertices) << "and not yet in the drawn copy";
    render.SetDrawing(true);
    StepFrame(0.02f);
    EXPECT_NE(Drawn().Vertices, m_authored->Vertices);
}

TEST_F(CarDentsTest, TheMeshesGoBackToTheWorldsPoolWithTheCarAndComeOutClean) {
    HitFromLeft("FrontL", 0.5f);
    const engine::Mesh* used = &Drawn();
    DentMeshPool& pool = World().GetSystem<DentMeshPool>();
    const std::string bodyPath = m_dents->m_bodyPath;
    EXPECT_EQ(pool.CountPooled(*m_authored), 0u);
    engine::DestroyImmediate(m_car->GetGameObject());
    EXPECT_EQ(pool.CountPooled(*m_authored), 1u);

    Car* next = SpawnCombatCar("Next", Vector3(0, 0, 0));
    StepFrame(0.02f);
    auto* filter = next->GetTransform()->Find(bodyPath)->GetGameObject()->GetComponent<engine::MeshFilter>();
    EXPECT_EQ(filter->GetSharedMesh().get(), used) << "the next car of the model reuses the mesh";
    EXPECT_EQ(filter->GetSharedMesh()->Vertices, m_authored->Vertices);
    EXPECT_EQ(pool.CountPooled(*m_authored), 0u);
}

}  // namespace
}  // namespace derby::test
