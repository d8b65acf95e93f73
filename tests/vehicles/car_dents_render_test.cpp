// Dents seen through the real GL backend: a car hit on its front-left corner, drawn from above, shows a
// changed outline there and the same outline everywhere on its right.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics_system.h"
#include "engine/scene/transform.h"
#include "prefabs/cars/car_templates.h"
#include "support/gl_render_fixture.h"
#include "vehicles/car.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_damages_setup.h"

using engine::Vector3;
namespace Math = engine::Math;

namespace derby::test {
namespace {

class CarDentsRenderTest : public GlRenderTest {
protected:
    // Which pixels show the car (anything brighter than the black background).
    std::vector<bool> Outline() {
        std::vector<bool> mask(static_cast<size_t>(c_width * c_height));
        for (int y = 0; y < c_height; ++y) {
            for (int x = 0; x < c_width; ++x) {
                const auto p = Pixel(x, y);
                mask[static_cast<size_t>(y * c_width + x)] = p[0] + p[1] + p[2] > 30;
            }
        }
        return mask;
    }
};

TEST_F(CarDentsRenderTest, AFrontLeftHitChangesTheOutlineThereAndNowhereOnTheRight) {
    m_world->MakeCurrent();
    m_world->GetSystem<engine::PhysicsSystem>();
    RegisterCarTemplates(*m_world);
    AddCombatComponents(*m_world->GetTemplate("car_rally"));
    engine::Camera* camera = AddCamera({0.0f, 8.0f, -0.01f}, {0.0f, 0.0f, 0.0f});
    AddLight({0.3f, -1.0f, 0.2f}, false);

    engine::GameObject* go = m_world->Instantiate(*m_world->GetTemplate("car_rally"));
    // Held still: only the damage model acts.
    go->GetComponent<Car>()->SetEnabled(false);
    CarDamages* damages = go->GetComponent<CarDamages>();
    ASSERT_NE(damages, nullptr);
    damages->Reset();  // links the zones and the dented meshes
    RenderFrame();
    const std::vector<bool> before = Outline();
    RenderFrame();
    ASSERT_EQ(Outline(), before) << "the scene holds still between frames";

    engine::Transform* body = go->GetTransform()->Find(damages->m_carBodyMeshFilterPath);
    auto zoneOnScreen = [&](const char* name) {
        const Vector3 world = damages->GetPointByName(name)->GetTransform()->GetPosition();
        return camera->WorldToScreenPoint(world);
    };
    const Vector3 frontL = zoneOnScreen("FrontL");
    const Vector3 frontR = zoneOnScreen("FrontR");
    const Vector3 backR = zoneOnScreen("BackR");
    // A hard hit from the left, short of breaking the zone (a wreck would change colour all over).
    damages->AddDamage(damages->GetPointByName("FrontL")->GetTransform()->GetPosition(), 0.6f,
                       body->TransformDirection(Math::Right));
    ASSERT_GT(damages->GetPointByName("FrontL")->Condition(), 0.0f);
    RenderFrame();
    const std::vector<bool> after = Outline();

    // The right side: pixels on FrontR's side of the line through the car's length on screen (which
    // runs parallel to FrontR-BackR through the middle of FrontL-FrontR).
    const Vector3 mid = (frontL + frontR) * 0.5f;
    const Vector3 length = backR - frontR;
    auto side = [&](float x, float y) { return length.x * (y - mid.y) - length.y * (x - mid.x); };
    const float rightSign = side(frontR.x, frontR.y) > 0.0f ? 1.0f : -1.0f;
    int changedNearHit = 0, changedOnRight = 0;
    for (int y = 0; y < c_height; ++y) {
        for (int x = 0; x < c_width; ++x) {
            const size_t i = static_cast<size_t>(y * c_width + x);
            if (before[i] == after[i]) continue;
            if (side(static_cast<float>(x), static_cast<float>(y)) * rightSign > 0.0f) ++changedOnRight;
            const float dx = static_cast<float>(x) - frontL.x, dy = static_cast<float>(y) - frontL.y;
            if (dx * dx + dy * dy < 12.0f * 12.0f) ++changedNearHit;
        }
    }
    EXPECT_GE(changedNearHit, 6) << "the dent shows in the outline at the front left";
    EXPECT_EQ(changedOnRight, 0) << "nothing of the right side's outline moved";
}

}  // namespace
}  // namespace derby::test
