// The arrow over the player's car, drawn through the GL backend in a real match among opponents: seen
// from the chase camera in its own yellow, pointing at the player's car, and gone with the dead car.
#include "support/gl_match_fixture.h"
#include "vehicles/player_marker.h"

namespace {

using engine::Vector3;

class PlayerMarkerRenderTest : public derby::test::GlMatchTest {};

TEST_F(PlayerMarkerRenderTest, ArrowOverThePlayersCarShowsInItsYellowAndGoesWithTheCar) {
    GameScene scene = OpenMatchIn("arena_bowl", 8, 320, 180);
    Car* player = scene.Cars->GetPlayerCar();
    ASSERT_NE(player, nullptr);
    auto* marker = player->GetComponentInChildren<PlayerMarker>();
    ASSERT_NE(marker, nullptr) << "the player's car carries the marker";
    for (Car* car : scene.Cars->GetCars()) {
        if (car != player) {
            EXPECT_EQ(car->GetComponentInChildren<PlayerMarker>(), nullptr);
        }
    }
    for (int i = 0; i < 30; ++i)
        m_world->Step(1.0f / 60.0f);

    // Over the car, and drawn: the arrow's own pixels in the frame.
    const Vector3 tip = marker->TipPosition();
    const Vector3 car = player->GetPosition();
    EXPECT_NEAR(tip.x, car.x, 0.01f);
    EXPECT_NEAR(tip.z, car.z, 0.01f);
    EXPECT_GT(tip.y, car.y + 2.5f);
    const auto arrow = marker->GetComponentsInChildren<engine::MeshRenderer>();
    ASSERT_FALSE(arrow.empty());
    EXPECT_GE(VisiblePixels(arrow), 40);
    engine::Camera* camera = Render().MainCamera();
    ASSERT_NE(camera, nullptr);
    const Vector3 head = camera->WorldToScreenPoint(tip + Vector3(0.0f, 0.5f, 0.0f));
    Draw();
    const auto p = Pixel(static_cast<int>(head.x), static_cast<int>(head.y));
    EXPECT_GT(p[0], 200);
    EXPECT_GT(p[1], 160);
    EXPECT_LT(p[2], 90) << "yellow: (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR")) {
        EXPECT_TRUE(m_context->SavePng(std::string(dir) + "/player_marker.png"));
    }

    player->Kill();
    m_world->Step(1.0f / 60.0f);
    EXPECT_EQ(VisiblePixels(arrow), 0) << "a dead car keeps no marker";
}

}  // namespace
