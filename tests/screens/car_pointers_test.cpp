// Opponent pointers: one per opponent, riding on a car that is on screen, pinned to the edge and turned
// toward one that is not, hidden with its dead car.
#include <gtest/gtest.h>

#include "../game/match_fixture.h"
#include "../vehicles/car_fixture.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "prefabs/screens/hud_screen.h"
#include "screens/car_pointer.h"
#include "screens/car_pointers.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Real cars and a fixed camera at (0, 0, -20) looking along +z on a 540x960 screen.
class CarPointerTest : public derby::test::CarTest {
protected:
    // The 540x960 screen puts the centre at (270, 480), which the expected pixels in the tests
    // rely on. The container is stretched over the canvas, and the HUD templates are registered
    // here because PointerFor instantiates one of them.
    CarPointerTest() {
        auto& app = World().GetApplication();
        app.ScreenWidth = 540;
        app.ScreenHeight = 960;
        engine::GameObject* cam = World().CreateGameObject("Main Camera");
        cam->GetTransform()->SetPosition({0, 0, -20});
        m_camera = cam->AddComponent<engine::Camera>();
        engine::GameObject* canvas = World().CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        m_container = canvas->AddChild("CarPointers");
        m_container->AddComponent<engine::RectTransform>()->Stretch();
        RegisterHudTemplates(World());
        // The canvas is laid out every render stage; a first layout stands in for the frame before.
        World().GetSystem<engine::UiSystem>().UpdateLayout();
    }

    // Builds one pointer by hand, without a CarPointers component, so a test can follow a single
    // car. The car must already have its colour and login, since Init copies them into the
    // pointer's parts. Tests that loop over cases destroy the pointer's object themselves.
    CarPointer* PointerFor(Car* car) {
        engine::GameObject* go =
            World().Instantiate(*World().GetTemplate(c_carPointerTemplate), m_container->GetTransform());
        go->SetActive(true);
        auto* pointer = go->GetComponent<CarPointer>();
        pointer->Init(car);
        return pointer;
    }

    engine::Camera* m_camera = nullptr;
    engine::GameObject* m_container = nullptr;
};

// The size of the angle comes from the triangle of centre, right and position, and the sign from
// whether the position is above the centre line. A point at (540, 750) is offset by (270, 270),
// which gives 45 degrees. A point exactly on the line takes the negative sign, so the left edge
// gives -180. At the centre itself one side of the triangle has length zero, and the expected
// answer is 0.
TEST(CarPointerAngle, LawOfCosinesSignedByTheCentreLine) {
    const Vector2 center{270, 480}, right{540, 480};
    struct Case {
        Vector2 position;
        float degrees;
    } cases[] = {
        {{540, 480}, 0.0f},   // on the right edge's midpoint
        {{270, 960}, 90.0f},  // straight above, pinned to the top
        {{270, 0}, -90.0f},   // straight below
        {{0, 480}, -180.0f},  // left: on the centre line counts as "not above"
        {{540, 750}, 45.0f},  // up and right at 45 degrees
        {{0, 210}, -135.0f},  // down and left
        {{270, 480}, 0.0f},   // the centre itself has no direction: unturned, not NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        EXPECT_NEAR(CarPointer::EdgeAngle(center, right, c.position), c.degrees, 0.05f);
    }
}

TEST_F(CarPointerTest, InitPaintsBothPartsAndWritesTheLoginThenHidesThem) {
    Car* car = SpawnCar("car_rally", {0, 0, 0});
    PilotOf(car)->SetLogin("Rusty");
    car->SetColor(engine::Color(1.0f, 0.5f, 0.0f));
    CarPointer* pointer = PointerFor(car);
    engine::Transform* root = pointer->GetTransform();
    // The off-screen arrow and the on-screen marker have separate images, so each must be painted.
    for (const char* path : {"OffScreen/Inner", "OnScreen/Inner"}) {
        SCOPED_TRACE(path);
        const engine::Color c = root->Find(path)->GetGameObject()->GetComponent<engine::Image>()->GetColor();
        EXPECT_FLOAT_EQ(c.r, 1.0f);
        EXPECT_FLOAT_EQ(c.g, 0.5f);
        EXPECT_FLOAT_EQ(c.b, 0.0f);
    }
    auto* nick = root->Find("OnScreen/NickName")->GetGameObject()->GetComponent<engine::Text>();
    EXPECT_EQ(nick->GetText(), "Rusty");
    EXPECT_FLOAT_EQ(nick->GetColor().g, 0.5f);
    // Neither part shows until a frame has decided which one applies and placed the pointer.
    EXPECT_FALSE(pointer->GetOnScreen()->ActiveSelf());
    EXPECT_FALSE(pointer->GetOffScreen()->ActiveSelf());
}

TEST_F(CarPointerTest, OnScreenRidesTheCarOffScreenPinsToTheEdge) {
    struct Case {
        const char* name;
        Vector3 carPosition;
        bool onScreen;
        Vector2 expectedPixel;  // checked where the case fixes it
        float angle;
    } cases[] = {
        {"ahead, at the centre", {0, 0, 0}, true, {270, 480}, 0.0f},
        {"far right", {200, 0, 0}, false, {540, 480}, 0.0f},
        {"far above", {0, 400, 0}, false, {270, 960}, 90.0f},
        {"far below", {0, -400, 0}, false, {270, 0}, -90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car* car = SpawnCar("car_rally", c.carPosition);
        CarPointer* pointer = PointerFor(car);
        StepFrame();
        // Projected after the step, so the pointer is compared with where the car is now and not
        // with its spawn point.
        const Vector3 projected = m_camera->WorldToScreenPoint(car->GetPosition());
        EXPECT_EQ(pointer->GetOnScreen()->ActiveSelf(), c.onScreen);
        EXPECT_EQ(pointer->GetOffScreen()->ActiveSelf(), !c.onScreen);
        const Vector3 placed = pointer->GetTransform()->GetPosition();
        if (c.onScreen) {
            EXPECT_NEAR(placed.x, projected.x, 0.5f);
            EXPECT_NEAR(placed.y, projected.y, 0.5f);
        }
        EXPECT_NEAR(placed.x, c.expectedPixel.x, 1.0f);
        EXPECT_NEAR(placed.y, c.expectedPixel.y, 1.0f);
        // Rotating the local x axis and taking its atan2 reads the turn back as a signed angle. An
        // on-screen pointer must stay unturned, so its angle is 0.
        const Vector3 turned = pointer->GetTransform()->GetRotation() * Vector3(1, 0, 0);
        const float angle = std::atan2(turned.y, turned.x) * engine::Math::Rad2Deg;
        EXPECT_NEAR(angle, c.angle, 0.5f);
        World().Destroy(pointer->GetGameObject());
        World().Destroy(car->GetGameObject());
        // Runs a frame after the destroys so that the next case starts without this car and
        // pointer.
        StepFrame();
    }
}

// Behind the camera the depth is negative, and a plain perspective divide by it mirrors the
// picture. A car at (30, 0, -60) is 30 to the right at depth -40, so the divide would put it on
// the left, yet its arrow belongs on the right edge. A car straight behind has no side at all and
// is sent to the bottom.
TEST_F(CarPointerTest, ACarBehindTheCameraIsPointedAtOnTheEdgeOnItsSide) {
    // The camera at (0, 0, -20) looks along +z: these cars are all behind it.
    struct Case {
        const char* name;
        Vector3 carPosition;
        Vector2 expectedPixel;
        float angle;
    } cases[] = {
        {"behind, to the right", {30, 0, -60}, {540, 480}, 0.0f},
        {"behind, to the left", {-30, 0, -60}, {0, 480}, 180.0f},
        {"behind, below", {0, -30, -60}, {270, 0}, -90.0f},
        {"behind, above", {0, 30, -60}, {270, 960}, 90.0f},
        {"straight behind", {0, 0, -60}, {270, 0}, -90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car* car = SpawnCar("car_rally", c.carPosition);
        CarPointer* pointer = PointerFor(car);
        StepFrame();
        // Confirms the case really lies behind the camera; otherwise the edge checks would prove
        // nothing about mirroring.
        ASSERT_LT(m_camera->WorldToScreenPoint(car->GetPosition()).z, 0.0f);
        EXPECT_FALSE(pointer->GetOnScreen()->ActiveSelf());
        EXPECT_TRUE(pointer->GetOffScreen()->ActiveSelf());
        const Vector3 placed = pointer->GetTransform()->GetPosition();
        EXPECT_NEAR(placed.x, c.expectedPixel.x, 1.0f);
        EXPECT_NEAR(placed.y, c.expectedPixel.y, 1.0f);
        const Vector3 turned = pointer->GetTransform()->GetRotation() * Vector3(1, 0, 0);
        const float angle = std::atan2(turned.y, turned.x) * engine::Math::Rad2Deg;
        // Left can be read back as 180 or -180 degrees, which are the same direction, so both are
        // folded to 180 before comparing.
        EXPECT_NEAR(std::abs(angle) > 179.0f ? 180.0f : angle, c.angle, 0.5f);
        World().Destroy(pointer->GetGameObject());
        World().Destroy(car->GetGameObject());
        StepFrame();
    }
}

TEST_F(CarPointerTest, ACarCrossingBehindTheCameraMovesItsArrowSteadilyAlongTheBottom) {
    // A car passing from left to right behind the camera and below its eye line: the arrow slides along
    // the bottom edge from left to right, never flipping to the top.
    float lastX = -1.0f;
    // Each position gets a new car and pointer, so the steady movement must come from the
    // placement itself and not from smoothing between frames. The step of 8 is exact in float, so
    // the loop visits x = 0 and ends on 40.
    for (float x = -40.0f; x <= 40.0f; x += 8.0f) {
        Car* car = SpawnCar("car_rally", {x, -10, -60});
        CarPointer* pointer = PointerFor(car);
        StepFrame();
        const Vector3 placed = pointer->GetTransform()->GetPosition();
        EXPECT_LT(placed.y, 480.0f) << x;
        // Equal values are allowed because neighbouring positions may be pinned to the same x, for
        // instance at a side edge. The start value of -1 lets the first arrow sit at x = 0.
        EXPECT_GE(placed.x, lastX) << x;
        lastX = placed.x;
        World().Destroy(pointer->GetGameObject());
        World().Destroy(car->GetGameObject());
        StepFrame();
    }
}

TEST_F(CarPointerTest, ADyingCarHidesItsPointerInTheSameFrame) {
    Car* car = SpawnCar("car_rally", {0, 0, 0});
    CarPointer* pointer = PointerFor(car);
    StepFrame();
    // The pointer must be visible before the kill, or finding it hidden afterwards would prove
    // nothing.
    ASSERT_TRUE(pointer->GetOnScreen()->ActiveSelf());
    car->Kill();
    StepFrame();
    EXPECT_FALSE(pointer->GetOnScreen()->ActiveSelf());
    EXPECT_FALSE(pointer->GetOffScreen()->ActiveSelf());
}

TEST_F(CarPointerTest, NameTagsOfCarsBunchedTogetherDoNotPileUpNorSlideUnderTheHud) {
    // Init is not called, so this component has no pointers of its own; the test passes its list
    // to SpreadNameTags directly.
    auto* container = m_container->AddComponent<CarPointers>();
    // A HUD panel in the top right corner, beside the container as in the in-game view.
    engine::GameObject* panel =
        m_container->GetTransform()->GetParent()->GetGameObject()->AddChild("DamageState");
    panel->AddComponent<engine::RectTransform>()->Set({1, 1}, {1, 1}, {1, 1}, {200, 300}, {0, 0});
    panel->AddComponent<engine::Image>();
    // Panels are listed by object name, so this must match the name given to the child above.
    container->m_keepClearOf = {"DamageState"};
    World().GetSystem<engine::UiSystem>().UpdateLayout();

    // Three cars one behind the other ahead of the camera, and one whose tag rises into the panel.
    Car* nearest = SpawnCar("car_rally", {0, 0, 0});
    // With the camera at z = -20 the three cars in line are at depths 20, 26 and 32. Their
    // sideways offsets of at most 0.4 leave the tags on top of each other.
    Car* middle = SpawnCar("car_rally", {0.4f, 0, 6});
    Car* farthest = SpawnCar("car_rally", {-0.4f, 0, 12});
    Car* corner = SpawnCar("car_rally", {6.9f, 12.0f, 10});
    // The nearest car is last in the list, so a spread that favoured list order over distance
    // would keep the wrong name.
    std::vector<CarPointer*> pointers = {PointerFor(farthest), PointerFor(corner), PointerFor(middle),
                                         PointerFor(nearest)};
    // The same text on each tag gives them equal widths, so only the cars' positions decide which
    // tags collide.
    auto named = [](const std::vector<CarPointer*>& list) {
        for (CarPointer* p : list)
            p->GetNickName()->GetComponent<engine::Text>()->SetText("Rusty");
    };
    named(pointers);
    StepFrame();
    // A hidden tag must be the work of SpreadNameTags and not of a car that left the screen, so
    // all four are checked first.
    for (CarPointer* p : pointers)
        ASSERT_TRUE(p->GetOnScreen()->ActiveSelf());
    container->SpreadNameTags(pointers);
    EXPECT_TRUE(pointers[3]->GetNickName()->ActiveSelf()) << "the nearest car keeps its name";
    EXPECT_FALSE(pointers[2]->GetNickName()->ActiveSelf()) << "hidden behind the nearer name";
    EXPECT_FALSE(pointers[0]->GetNickName()->ActiveSelf());
    EXPECT_FALSE(pointers[1]->GetNickName()->ActiveSelf()) << "would sit under the damage panel";

    // Spread apart, every name shows.
    for (CarPointer* p : pointers)
        World().Destroy(p->GetGameObject());
    for (Car* car : {nearest, middle, farthest, corner})
        World().Destroy(car->GetGameObject());
    StepFrame();
    // The depths are again 20, 26 and 32, but the cars now stand apart sideways or in height. The
    // pointers are new, so no tag hidden above carries over.
    const std::vector<CarPointer*> rest = {PointerFor(SpawnCar("car_rally", {-4, 0, 0})),
                                           PointerFor(SpawnCar("car_rally", {0, -10, 6})),
                                           PointerFor(SpawnCar("car_rally", {6, 0, 12}))};
    named(rest);
    StepFrame();
    container->SpreadNameTags(rest);
    for (CarPointer* p : rest)
        EXPECT_TRUE(p->GetNickName()->ActiveSelf());
}

class CarPointersMatchTest : public derby::test::MatchTest {};

// Init makes one pointer for each car except the player's, so a match of CarsTotal() cars gives
// CarsTotal() - 1 pointers. The match has to be entered first, because the cars must exist by
// then.
TEST_F(CarPointersMatchTest, OnePointerPerOpponentNeverThePlayer) {
    EnterGame();
    engine::GameObject* canvas = World().CreateGameObject("PointerCanvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* container = canvas->AddChild("CarPointers");
    container->AddComponent<engine::RectTransform>()->Stretch();
    RegisterHudTemplates(World());
    auto* pointers = container->AddComponent<CarPointers>();
    pointers->Init();
    ASSERT_EQ(static_cast<int>(pointers->GetPointers().size()), Cars().CarsTotal() - 1);
    for (CarPointer* pointer : pointers->GetPointers()) {
        ASSERT_NE(pointer->GetTarget(), nullptr);
        // The player is ruled out twice, by the car's own flag and by the car the manager holds as
        // the player's.
        EXPECT_FALSE(pointer->GetTarget()->IsPlayer());
        EXPECT_NE(pointer->GetTarget(), Cars().GetPlayerCar());
    }
    // A second Init (the next match) replaces the pointers rather than adding to them.
    pointers->Init();
    // The children are counted after a frame, once the replaced pointers have left the container.
    StepFrame();
    EXPECT_EQ(container->GetTransform()->ChildCount(), Cars().CarsTotal() - 1);
    pointers->Reset();
    StepFrame();
    EXPECT_TRUE(pointers->GetPointers().empty());
    // Reset has to clear both the list and the objects: an empty list alone could leave old
    // pointers on the canvas.
    EXPECT_EQ(container->GetTransform()->ChildCount(), 0);
}

}  // namespace
