// Camera projection in the engine's left-handed, Y-up, Z-forward space.
#include "engine/render/camera.h"

#include "engine/render/render_system.h"
#include "support/test_world.h"

namespace {
using engine::Vector3;

// Each test gets a world from the base fixture and places cameras in it; their rotation is left
// alone, so they look along +Z.
class CameraTest : public derby::test::WorldTest {
protected:
    engine::Camera* AddCamera(const Vector3& position, float depth = 0.0f) {
        auto* go = World().CreateGameObject("Camera");
        go->GetTransform()->SetPosition(position);
        auto* cam = go->AddComponent<engine::Camera>();
        cam->Depth = depth;
        return cam;
    }
};

TEST_F(CameraTest, WorldToScreenPointIsInPixelsFromTheBottomLeftWithDepth) {
    World().GetApplication().ScreenWidth = 800;
    World().GetApplication().ScreenHeight = 400;
    auto* cam = AddCamera({0, 0, -10});
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    struct Case {
        Vector3 World;
        bool Right, Up;
        float Depth;
    };
    // Depth counts from the camera at z = -10 along its view, so a point at z = 0 is 10 away and
    // one at z = 5 is 15 away.
    const Case cases[] = {
        {{1, 1, 0}, true, true, 10}, {{-1, 1, 0}, false, true, 10}, {{1, -1, 5}, true, false, 15}};
    const Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 400, 1e-3);
    EXPECT_NEAR(centre.y, 200, 1e-3);
    for (const Case& c : cases) {
        const Vector3 s = cam->WorldToScreenPoint(c.World);
        EXPECT_EQ(s.x > 400, c.Right);
        EXPECT_EQ(s.y > 200, c.Up);
        EXPECT_NEAR(s.z, c.Depth, 1e-4);
        // The ray through that pixel passes through the point.
        const engine::Ray ray = cam->ScreenPointToRay(s);
        // The distance is measured from the ray's own origin, so the check holds wherever along
        // the line of sight the ray starts, but it needs a direction of unit length.
        const Vector3 back = ray.GetPoint(glm::distance(ray.Origin, c.World));
        EXPECT_NEAR(glm::distance(back, c.World), 0.0f, 1e-3);
        EXPECT_NEAR(glm::distance(cam->ScreenToWorldPoint(s), c.World), 0.0f, 1e-3);
    }
    // The top edge of the view is half the vertical field of view up.
    const Vector3 top = cam->WorldToScreenPoint({0, 10 * std::tan(30 * engine::Math::Deg2Rad), 0});
    // Ten units ahead, half of a 60 degree field reaches 10 * tan(30°), about 5.77 units up, which
    // must land on the top pixel row edge, 400.
    EXPECT_NEAR(top.y, 400, 1e-2);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0) << "behind the camera";
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneWithHighestDepth) {
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    auto* a = AddCamera({0, 0, 0}, 0);
    auto* b = AddCamera({0, 0, 0}, 5);
    auto* c = AddCamera({0, 0, 0}, 5);
    // Cameras b and c tie at depth 5, and the one added first wins.
    EXPECT_EQ(engine::Camera::Main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(), c);
    // A disabled component, an inactive object and a destroyed object must each drop out of the
    // choice, which falls from b to c to a and then to null.
    c->GetGameObject()->SetActive(false);
    EXPECT_EQ(engine::Camera::Main(), a);
    World().DestroyImmediate(a->GetGameObject());
    EXPECT_EQ(engine::Camera::Main(), nullptr);
}

}  // namespace
