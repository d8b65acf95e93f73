// Sparks, scorch marks, the material swap and skid marks on the real car templates.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skid_marks.h"
#include "fx/car_contact_particles.h"
#include "fx/car_material_swap.h"
#include "fx/explosion_projector.h"
#include "game/level_manager.h"
#include "vehicles/car_skid.h"
#include "vehicles/combat_fixture.h"

using engine::Vector3;
namespace Math = engine::Math;

namespace derby::test {
namespace {

// Adds nothing of its own: the pool and the car spawning come from CombatTest.
class CarEffectsTest : public CombatTest {};

TEST_F(CarEffectsTest, SparksBurstByForceInTheCarsColourAndGoBackWhenDone) {
    struct Case {
        float Force;
        int Particles;
    };
    // The burst has two sizes, and the step lies above 0.05 and no higher than 0.1, so 0.1 itself
    // already gives the large one. The tiny force shows that even a faint contact gives 5
    // particles.
    for (const Case c : {Case{0.05f, 5}, Case{1e-7f, 5}, Case{0.1f, 20}, Case{0.2f, 20}}) {
        // The cast gives null if the pool's object under this key is of another type, so the test
        // stops at the assertion instead of using it.
        auto* sparks = dynamic_cast<CarContactParticles*>(m_pool->GetObject("car_part"));
        ASSERT_NE(sparks, nullptr);
        const engine::Color red(1, 0, 0);
        sparks->Init(red, Vector3(1, 2, 3), c.Force);
        EXPECT_EQ(sparks->GetSystem()->ParticleCount(), c.Particles) << "force " << c.Force;
        EXPECT_EQ(sparks->GetTransform()->GetPosition(), Vector3(1, 2, 3));
        EXPECT_EQ(sparks->GetSystem()->Particles().front().StartColor, red);
        StepSeconds(1.0f);
        EXPECT_FALSE(sparks->GetGameObject()->ActiveSelf()) << "back in the pool once stopped";
        EXPECT_EQ(sparks->GetSystem()->ParticleCount(), 0);
    }
    // Each round took one object and got it back, so the pool must hold its full initial number,
    // neither drained nor grown.
    EXPECT_EQ(m_pool->CountPooled("car_part"), c_poolSparkAmount);
}

TEST_F(CarEffectsTest, ScorchMarkFacesDownWithARandomSpinUnderTheLevelManager) {
    engine::GameObject* levels = World().CreateGameObject("LevelManager");
    levels->AddComponent<LevelManager>();
    Car* car = SpawnCombatCar("Victim", Vector3(10, 0, 5));
    StepFrame(0.02f);
    car->Explode();
    // Searching below the LevelManager's object also proves where the mark was attached.
    std::vector<ExplosionProjector*> marks = levels->GetComponentsInChildren<ExplosionProjector>();
    ASSERT_EQ(marks.size(), 1u);
    engine::Transform* mark = marks.front()->GetTransform();
    // The mark hangs one unit above the car and projects downwards. For unit vectors a dot product
    // of 1 means the same direction.
    EXPECT_NEAR(Math::Distance(mark->GetPosition(), car->GetPosition() + Math::Up), 0.0f, 1e-4f);
    EXPECT_NEAR(Math::Dot(mark->Forward(), Math::Down), 1.0f, 1e-4f);

    // Two take-outs spin differently.
    auto* a = dynamic_cast<ExplosionProjector*>(m_pool->GetObject("explosion_projector"));
    // Taken while the first is still out, so the two are different objects with a spin each.
    auto* b = dynamic_cast<ExplosionProjector*>(m_pool->GetObject("explosion_projector"));
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(Math::Dot(a->GetTransform()->Forward(), Math::Down), 1.0f, 1e-4f);
    // Forward points down for both and cannot show a turn about that axis, so the whole rotations
    // are compared.
    EXPECT_GT(Math::Angle(a->GetTransform()->GetRotation(), b->GetTransform()->GetRotation()), 0.01f);
}

TEST_F(CarEffectsTest, MaterialSwapPaintsEverythingOneMaterialAndRestoresTheOriginals) {
    Car* car = SpawnCombatCar("Showroom", Vector3(0, 0, 0));
    auto* swap = car->GetGameObject()->AddComponent<CarMaterialSwap>();
    std::vector<engine::MeshRenderer*> renderers = car->GetComponentsInChildren<engine::MeshRenderer>();
    ASSERT_FALSE(renderers.empty());
    std::vector<std::vector<std::shared_ptr<engine::Material>>> originals;
    // These lists hold shared pointers, so the later comparisons demand the very same material
    // objects, not equal copies.
    for (engine::MeshRenderer* r : renderers)
        originals.push_back(r->GetSharedMaterials());

    swap->RestoreMaterials();  // nothing saved yet: nothing happens
    for (size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(renderers[i]->GetSharedMaterials(), originals[i]);

    // The car's paint is a colour override on its body slot: the silhouette must hide it too.
    const engine::Color paint(0.9f, 0.1f, 0.2f);
    car->SetColor(paint);
    std::vector<std::vector<std::optional<engine::Color>>> paints;
    // Recorded after SetColor, so the paint is part of what RestoreMaterials has to bring back.
    for (engine::MeshRenderer* r : renderers)
        paints.push_back(r->GetColorOverrides());

    auto silhouette =
        engine::Material::Create("Silhouette", engine::MaterialKind::Silhouette, {0.05f, 0.05f, 0.08f});
    auto other = engine::Material::Create("Other", engine::MaterialKind::Silhouette);
    swap->SwapMaterial(silhouette);
    for (size_t i = 0; i < renderers.size(); ++i) {
        // A renderer without materials still gets one slot under the silhouette: max(1, 0) is 1,
        // while a renderer with three keeps three.
        EXPECT_EQ(renderers[i]->MaterialCount(), std::max<int>(1, int(originals[i].size())));
        for (const auto& m : renderers[i]->GetSharedMaterials())
            EXPECT_EQ(m, silhouette);
        // Checking the material alone would not be enough: a colour override left on the slot
        // would still show the paint here.
        for (int slot = 0; slot < renderers[i]->MaterialCount(); ++slot)
            EXPECT_EQ(renderers[i]->GetColor(slot), silhouette->MainColor)
                << "renderer " << i << " slot " << slot;
    }
    swap->SwapMaterial(other);  // a second swap must not save the silhouette as the original
    swap->RestoreMaterials();
    for (size_t i = 0; i < renderers.size(); ++i) {
        EXPECT_EQ(renderers[i]->GetSharedMaterials(), originals[i]);
        EXPECT_EQ(renderers[i]->GetColorOverrides(), paints[i]);
    }
    EXPECT_EQ(car->Color(), paint);
}

// Drives the skid code by hand: each test calls Slide a number of times and then reads the drift
// amount and the marks. All frames last 0.05 s, so the expected amounts follow from the number of
// calls.
class CarSkidTest : public CombatTest {
protected:
    CarSkidTest() {
        m_marks = World().CreateGameObject("SkidMarks")->AddComponent<engine::SkidMarks>();
        m_car = SpawnCombatCar("Drifter", Vector3(0, 0, -40));
        // Keeps the pilot from driving, so that the velocity set by the tests decides the motion.
        PilotOf(m_car)->Drive = false;
        m_skid = m_car->GetComponent<CarSkid>();
        // The car's first frame puts it in the idle state; the match starts after it.
        StepFrame(0.05f);
        m_car->StartGame();
    }
    // One frame of sliding sideways (drift dot 0) at 20 units/s.
    void Slide() {
        // Set again before every frame, because the physics step may change the velocity.
        m_car->GetRollingSphere()->SetVelocity(m_car->GetCarModel()->Right() * 20.0f);
        StepFrame(0.05f);
    }
    // Collects the segments in use: a serial of 0 marks a slot that has not been written. The
    // order is that of the storage, and the pointers lead into it, so they are meant for immediate
    // reading.
    std::vector<const engine::SkidSegment*> Laid() const {
        std::vector<const engine::SkidSegment*> out;
        for (const engine::SkidSegment& s : m_marks->Segments()) {
            if (s.Serial != 0) out.push_back(&s);
        }
        return out;
    }
    engine::SkidMarks* m_marks = nullptr;
    Car* m_car = nullptr;
    CarSkid* m_skid = nullptr;
};

TEST_F(CarSkidTest, DriftBuildsUpToMarksThatDarkenToFullAmount) {
    ASSERT_NE(m_skid, nullptr);
    ASSERT_TRUE(m_car->OnGround());
    EXPECT_FLOAT_EQ(m_skid->GetDirftAmount(), 0.0f);
    for (int i = 0; i < 4; ++i)
        Slide();
    // Four frames make 0.2 s and give 0.4, so the amount grows by 2 per second, or 0.1 per frame.
    EXPECT_NEAR(m_skid->GetDirftAmount(), 0.4f, 1e-4f);
    EXPECT_TRUE(Laid().empty()) << "no marks below half the amount";
    Slide();
    Slide();
    ASSERT_FALSE(Laid().empty());
    const float firstOpacity = Laid().front()->Opacity;
    EXPECT_GE(firstOpacity, 0.4f - 1e-4f);
    // The amount is 0.5 after the fifth slide and 0.6 after the sixth. Opacity is 0.8 times the
    // amount, so the first mark has 0.4 or 0.48 depending on which of the two frames laid it.
    EXPECT_LE(firstOpacity, 0.48f + 1e-4f);
    // An index of -1 means that the wheel has no strip to continue.
    EXPECT_NE(m_skid->lastSkidLeft, -1);
    EXPECT_NE(m_skid->lastSkidRight, -1);
    for (int i = 0; i < 6; ++i)
        Slide();
    // Twelve slides would add up to 1.2, so this also shows the cap at 1, where the opacity
    // reaches its own limit of 0.8.
    EXPECT_FLOAT_EQ(m_skid->GetDirftAmount(), 1.0f);
    EXPECT_NEAR(m_marks->Segments()[m_skid->lastSkidLeft].Opacity, 0.8f, 1e-4f);
    // Marks lie on the ground below the wheels.
    EXPECT_NEAR(m_marks->Segments()[m_skid->lastSkidLeft].Position.y, 0.0f, 0.05f);
}

TEST_F(CarSkidTest, AWheelThatBrokeOffLaysNoMarkAndKeepsItsStrip) {
    for (int i = 0; i < 6; ++i)
        Slide();
    ASSERT_NE(m_skid->lastSkidRight, -1);
    const int right = m_skid->lastSkidRight;
    const int left = m_skid->lastSkidLeft;
    // An enabled collider on the wheel is how the skid code recognises that it has broken off.
    // Only the right wheel is changed, so the left one serves as the control.
    m_car->GetTransform()
        ->Find(CarSkid::c_wheelRightPath)
        ->GetGameObject()
        ->GetComponent<engine::Collider>()
        ->SetEnabled(true);
    Slide();
    Slide();
    // The broken wheel's index stays frozen rather than going back to -1, while the left strip
    // gains segments.
    EXPECT_EQ(m_skid->lastSkidRight, right);
    EXPECT_NE(m_skid->lastSkidLeft, left);
}

TEST_F(CarSkidTest, StoppingOrLeavingTheGroundCutsTheStrips) {
    for (int i = 0; i < 6; ++i)
        Slide();
    ASSERT_NE(m_skid->lastSkidLeft, -1);
    // Six slides had brought the amount to 0.6. Ending the game clears it within one frame; the
    // ordinary fall of 1 per second would have left 0.55.
    m_car->EndGame();
    StepFrame(0.05f);
    EXPECT_EQ(m_skid->lastSkidLeft, -1);
    EXPECT_EQ(m_skid->lastSkidRight, -1);
    EXPECT_FLOAT_EQ(m_skid->GetDirftAmount(), 0.0f);
}

TEST_F(CarSkidTest, StraightDrivingLetsTheAmountFallAtOnePerSecond) {
    // Ten frames at 0.1 each just reach the full amount, which gives the fall a known start.
    for (int i = 0; i < 10; ++i)
        Slide();
    ASSERT_FLOAT_EQ(m_skid->GetDirftAmount(), 1.0f);
    for (int i = 0; i < 4; ++i) {
        m_car->GetRollingSphere()->SetVelocity(m_car->GetDirection() * 20.0f);
        StepFrame(0.05f);
    }
    // Four frames of straight driving last 0.2 s and take off 0.2, so the amount falls half as
    // fast as it builds up.
    EXPECT_NEAR(m_skid->GetDirftAmount(), 0.8f, 1e-4f);
    EXPECT_NEAR(m_skid->GetGroundHeight(Vector3(0, 5, 0)), 0.0f, 1e-3f) << "the floor's top";
    EXPECT_FLOAT_EQ(m_skid->GetGroundHeight(Vector3(900, 5, 0)), 0.0f) << "no ground: 0";
}

}  // namespace
}  // namespace derby::test
