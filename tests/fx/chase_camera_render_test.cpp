// The chase camera in each real arena, drawn through the GL backend: the player's car is driven along
// the wall for a lap past every opening and then out through the east opening over the cliff. Whether
// the car can be seen is read from pixels — each sampled frame is drawn with and without the car's
// meshes, and the car counts as seen when enough pixels change — so scenery that hides the car is caught
// whatever the camera's own sight checks know about it. Set DERBY_SCREENSHOT_DIR to keep hidden frames.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/virtual_stick.h"
#include "pilots/ia_pilot.h"
#include "support/gl_match_fixture.h"
#include "vehicles/player_marker.h"

namespace {

using engine::Vector3;
namespace Math = engine::Math;

struct ArenaRun {
    const char* Id;
    float Radius;
    float Lap;          // radius of the driven lap: close inside the wall
    float ExitHeading;  // degrees (as OnCircle): the opening the car leaves through
};

const ArenaRun c_runs[] = {{"arena_bowl", 70.0f, 66.0f, 0.0f},
                           {"arena_crater", 90.0f, 84.0f, 30.0f},
                           {"arena_plateau", 100.0f, 94.0f, 0.0f},
                           {"arena_pit", 110.0f, 106.0f, 0.0f}};

class ChaseCameraRenderTest : public derby::test::GlMatchTest {
protected:
    static constexpr int c_w = 320, c_h = 180;
    // At this size the car, seen whole from the chase distance, covers a few hundred pixels.
    static constexpr int c_seenPixels = 40;

    // The car's own meshes; the marker floating over it does not count as seeing the car.
    static std::vector<engine::MeshRenderer*> Body(Car* car) {
        std::vector<engine::MeshRenderer*> body;
        for (auto* r : car->GetComponentsInChildren<engine::MeshRenderer>()) {
            if (!r->GetGameObject()->GetComponentInParent<PlayerMarker>()) body.push_back(r);
        }
        return body;
    }

    // Full throttle toward `target`, steering in proportion to how far off the heading it lies.
    static void DriveToward(Car* car, const Vector3& target) {
        Vector3 forward = car->GetDirection();
        forward.y = 0.0f;
        forward = Math::Normalized(forward);
        Vector3 to = target - car->GetPosition();
        to.y = 0.0f;
        to = Math::Normalized(to);
        const Vector3 right(forward.z, 0.0f, -forward.x);
        float steer = std::clamp(2.0f * Math::Dot(to, right), -1.0f, 1.0f);
        if (Math::Dot(to, forward) < 0.0f) steer = steer < 0.0f ? -1.0f : 1.0f;
        car->SetSpeed(1.0f);
        car->SetSteer(steer);
    }
};

Vector3 OnCircle(float radius, float degrees) {
    const float a = degrees * Math::Deg2Rad;
    return Vector3(std::cos(a) * radius, 0.0f, std::sin(a) * radius);
}

TEST_F(ChaseCameraRenderTest,
       CarStaysInSightAlongTheWallAndThroughTheOpeningsAndTheCameraStaysAboveTheFloor) {
    for (const ArenaRun& run : c_runs) {
        SCOPED_TRACE(run.Id);
        GameScene scene = OpenMatchIn(run.Id, 2, c_w, c_h);
        Car* car = scene.Cars->GetPlayerCar();
        ASSERT_NE(car, nullptr);
        ASSERT_TRUE(car->IsPlaying());
        engine::Camera* camera = Render().MainCamera();
        ASSERT_NE(camera, nullptr);
        // The test steers the car as a pilot does; the on-screen stick would command a standstill.
        if (scene.Stick) scene.Stick->GetGameObject()->SetActive(false);
        // One opponent keeps the round going (alone, the player would have won at once); it stays parked
        // on the far side of the spawn ring, inside the line the player drives.
        for (Car* other : scene.Cars->GetCars()) {
            if (other == car) continue;
            if (auto* pilot = other->GetGameObject()->GetComponent<IAPilot>()) pilot->SetEnabled(false);
            other->SetSpeed(0.0f);
            other->SetSteer(0.0f);
        }

        // A lap counter-clockwise close along the wall, then out through an opening.
        // The car starts on the spawn ring at the south facing the centre: it joins the lap ahead, to
        // its right.
        std::vector<Vector3> route;
        for (float a = 330.0f; a <= 330.0f + 360.0f + 1.0f; a += 15.0f)
            route.push_back(OnCircle(run.Lap, a));
        route.push_back(OnCircle(run.Lap, 360.0f));
        if (run.ExitHeading > 0.0f) route.push_back(OnCircle(run.Lap, 360.0f + run.ExitHeading));
        route.push_back(OnCircle(run.Radius + 60.0f, run.ExitHeading));
        size_t next = 0;

        int sampled = 0, seen = 0, frame = 0, hiddenKept = 0;
        float lowestCamera = 1e9f;
        bool fell = false;
        Vector3 heldAt(0.0f);
        float heldDrift = 0.0f;
        for (; frame < 60 * 70 && car->Alive(); ++frame) {
            // A waypoint is passed when the car comes near it, or drives by it (it falls behind the car).
            const Vector3 flat = car->GetPosition() * Vector3(1, 0, 1);
            const float gap = Math::Magnitude(route[next] - flat);
            const bool behind = Math::Dot(route[next] - flat, car->GetDirection() * Vector3(1, 0, 1)) < 0.0f;
            if (next + 1 < route.size() && (gap < 12.0f || (behind && gap < 24.0f))) ++next;
            DriveToward(car, route[next]);
            m_world->Step(1.0f / 60.0f);
            // The chase camera drives the view only while the round runs (the parked opponent keeps it
            // going); a round that ended here would measure the results camera instead.
            ASSERT_EQ(scene.States->CurrentState(), "game") << "the round ended at frame " << frame;
            const Vector3 cam = camera->GetTransform()->GetPosition();
            lowestCamera = std::min(lowestCamera, cam.y);
            const float carY = car->GetPosition().y;
            if (carY < -12.0f) {
                if (!fell) heldAt = cam;
                fell = true;
                heldDrift = std::max(heldDrift, Math::Magnitude(cam - heldAt));
                if (carY < -60.0f) break;
                continue;
            }
            // Sampled twelve times a second while the car is still on the arena's ground levels.
            if (frame % 5 != 0 || carY < -8.0f) continue;
            ++sampled;
            const int pixels = VisiblePixels(Body(car));
            if (pixels >= c_seenPixels) {
                ++seen;
            } else if (const char* dir = std::getenv("DERBY_SCREENSHOT_DIR"); dir && hiddenKept < 3) {
                Draw();
                m_context->SavePng(std::string(dir) + "/chase_hidden_" + run.Id + "_" +
                                   std::to_string(frame) + ".png");
                ++hiddenKept;
            }
        }
        EXPECT_EQ(next + 1, route.size()) << "the car should have gone round and out";
        EXPECT_GT(sampled, 160);
        EXPECT_GE(seen, sampled * 95 / 100) << seen << " of " << sampled << " sampled frames show the car";
        EXPECT_GE(lowestCamera, 0.0f) << "the camera went under the arena's floor";
        // Where the arena puts a car that drops off it out at once (the plateau's terraces), the car is
        // gone before it falls far.
        EXPECT_TRUE(fell || !car->Alive()) << "the car should have dropped through the opening";
        EXPECT_LT(heldDrift, 1.0f) << "the camera followed the falling car";
        m_world.reset();
    }
}

}  // namespace
