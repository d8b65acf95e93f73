#include "engine/physics/physics_queries.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/mesh_collider.h"
#include "physics_fixture.h"

namespace {

using derby::test::PhysicsTest;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

constexpr int c_ground = 8;
constexpr int c_wall = 10;

TEST_F(PhysicsTest, RaycastFindsTheClosestHitInTheMask) {
    engine::GameObject* floor = MakeFloor(c_ground);
    MakeBox("Wall", {0, 1, 5}, {4, 2, 1}, c_wall);
    struct Case {
        const char* Name;
        Vector3 Origin;
        Vector3 Direction;
        float MaxDistance;
        unsigned Mask;
        bool Hit;
        float Distance;
        const char* Object;
    };
    const Case cases[] = {
        {"down onto the ground", {0, 6, 0}, {0, -1, 0}, 10, 1u << c_ground, true, 6, "Floor"},
        {"too short", {0, 6, 0}, {0, -1, 0}, 5, 1u << c_ground, false, 0, nullptr},
        {"ground not in mask", {0, 6, 0}, {0, -2, 0}, 10, 1u << c_wall, false, 0, nullptr},
        {"wall in front", {0, 1, 0}, {0, 0, 1}, 20, (1u << c_wall) | (1u << c_ground), true, 4.5f, "Wall"},
        {"wall masked out", {0, 1, 0}, {0, 0, 1}, 20, 1u << c_ground, false, 0, nullptr},
        {"everything: the wall is nearer",
         {0, 1, 0},
         {0, -0.2f, 1},
         20,
         engine::LayerMask::All,
         true,
         0,
         "Wall"},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::Raycast(c.Origin, c.Direction, c.MaxDistance, c.Mask, hit);
        ASSERT_EQ(found, c.Hit) << c.Name;
        if (!found) {
            EXPECT_EQ(hit.Collider, nullptr) << c.Name;
            continue;
        }
        ASSERT_NE(hit.Collider, nullptr) << c.Name;
        EXPECT_EQ(hit.Collider->GetGameObject()->GetName(), c.Object) << c.Name;
        if (c.Distance > 0) {
            EXPECT_NEAR(hit.Distance, c.Distance, 1e-3f) << c.Name;
        }
        EXPECT_NEAR(engine::Math::Distance(hit.Point,
                                           c.Origin + engine::Math::Normalized(c.Direction) * hit.Distance),
                    0.0f, 1e-3f)
            << c.Name;
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 6, 0}, {0, -1, 0}, 10, 1u << c_ground, hit));
    EXPECT_NEAR(hit.Normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.Collider, floor->GetComponent<engine::Collider>());
}

TEST_F(PhysicsTest, RaycastFindsLayersThatCollideWithNothing) {
    // Bullet's default ray filter would miss an object whose collision mask lacks the ray's group.
    Physics().SetLayerCollision(20, 20, false);
    for (int layer = 0; layer < 32; ++layer)
        Physics().SetLayerCollision(20, layer, false);
    MakeBox("Lonely", {0, 0, 0}, {1, 1, 1}, 20);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, 1u << 20, hit));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, ~(1u << 20), hit));
}

TEST_F(PhysicsTest, RaycastReportsTheBodyAndPartOfACompound) {
    engine::GameObject* car = World().CreateGameObject("Car");
    car->GetTransform()->SetPosition({0, 10, 0});
    car->AddComponent<engine::BoxCollider>()->SetSize({2, 1, 4});
    engine::GameObject* roof = car->AddChild("Roof");
    roof->SetLayer(c_wall);
    roof->GetTransform()->SetLocalPosition({0, 1, 0});
    roof->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
    auto* body = car->AddComponent<engine::Rigidbody>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, engine::LayerMask::All, hit));
    EXPECT_EQ(hit.Collider, roof->GetComponent<engine::Collider>());
    EXPECT_EQ(hit.Rigidbody, body);
    EXPECT_NEAR(hit.Distance, 8.5f, 1e-3f);
    // Masking the roof's layer out finds the body's own box below it.
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, 1u << 0, hit));
    EXPECT_EQ(hit.Collider, car->GetComponent<engine::Collider>());
    EXPECT_NEAR(hit.Distance, 9.5f, 1e-3f);
}

TEST_F(PhysicsTest, RaycastCanSkipTriggersAndListAllHits) {
    MakeFloor();
    engine::GameObject* zone = MakeBox("Zone", {0, 2, 0}, {2, 2, 2});
    zone->GetComponent<engine::Collider>()->SetIsTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, engine::LayerMask::All, hit));
    EXPECT_EQ(hit.Collider->GetGameObject(), zone);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, engine::LayerMask::All, hit, false));
    EXPECT_EQ(hit.Collider->GetGameObject()->GetName(), "Floor");
    std::vector<RaycastHit> all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Collider->GetGameObject(), zone);
    EXPECT_NEAR(all[0].Distance, 7.0f, 1e-3f);
    EXPECT_NEAR(all[1].Distance, 10.0f, 1e-3f);
}

TEST_F(PhysicsTest, RaycastHitsATriangleMesh) {
    engine::GameObject* ramp = World().CreateGameObject("Ramp");
    ramp->AddComponent<engine::MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                                        {0, 2, 1, 0, 3, 2});
    ramp->GetTransform()->SetPosition({0, 1, 0});
    StepPhysics(1);  // the moved transform reaches the static collider at the next step
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, 10, engine::LayerMask::All, hit));
    EXPECT_NEAR(hit.Point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(hit.Normal.y), 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, BadMeshIndicesAreReportedAndLeaveAnEmptyMesh) {
    engine::GameObject* go = World().CreateGameObject("Broken");
    auto* mesh = go->AddComponent<engine::MeshCollider>();
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "Broken"));
    EXPECT_TRUE(mesh->GetIndices().empty());
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0.2f, 1, 0.2f}, {0, -1, 0}, 5, engine::LayerMask::All, hit));
}

// Two unit boxes, A at the origin and B overlapping it by 0.25 along one axis.
TEST_F(PhysicsTest, PenetrationOfOverlappingBoxesInBothArgumentOrders) {
    engine::GameObject* a = MakeBox("A", {0, 50, 0}, {1, 1, 1});
    engine::GameObject* b = MakeBox("B", {0, 60, 0}, {1, 1, 1});
    const auto* ca = a->GetComponent<engine::Collider>();
    const auto* cb = b->GetComponent<engine::Collider>();
    const engine::Quaternion id = engine::Math::Identity;
    struct Case {
        Vector3 OffsetOfB;
        Vector3 ExpectedDirectionOfA;
    };
    const Case cases[] = {
        {{0.75f, 0, 0}, {-1, 0, 0}}, {{-0.75f, 0, 0}, {1, 0, 0}},       {{0, 0, 0.75f}, {0, 0, -1}},
        {{0, -0.75f, 0}, {0, 1, 0}}, {{0.75f, 0.1f, 0.2f}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 direction;
        float distance = 0;
        ASSERT_TRUE(
            Physics::ComputePenetration(*ca, {0, 0, 0}, id, *cb, c.OffsetOfB, id, direction, distance));
        EXPECT_NEAR(distance, 0.25f, 1e-3f);
        EXPECT_NEAR(engine::Math::Distance(direction, c.ExpectedDirectionOfA), 0.0f, 1e-3f);
        // Swapped: B must move the other way.
        ASSERT_TRUE(
            Physics::ComputePenetration(*cb, c.OffsetOfB, id, *ca, {0, 0, 0}, id, direction, distance));
        EXPECT_NEAR(distance, 0.25f, 1e-3f);
        EXPECT_NEAR(engine::Math::Distance(direction, -c.ExpectedDirectionOfA), 0.0f, 1e-3f);
    }
    Vector3 direction{1, 1, 1};
    float distance = 1;
    EXPECT_FALSE(Physics::ComputePenetration(*ca, {0, 0, 0}, id, *cb, {1.5f, 0, 0}, id, direction, distance));
    EXPECT_EQ(direction, Vector3(0.0f));
    EXPECT_EQ(distance, 0.0f);
}

TEST_F(PhysicsTest, PenetrationUsesCentreScaleAndRotation) {
    engine::GameObject* a = MakeBox("A", {0, 50, 0}, {1, 1, 1});
    a->GetComponent<engine::BoxCollider>()->SetCenter({0, 0, 1});
    a->GetTransform()->SetLocalScale({2, 2, 2});  // a 2-unit box centred 2 units ahead of its transform
    engine::GameObject* b = World().CreateGameObject("B");
    b->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    const auto* ca = a->GetComponent<engine::Collider>();
    const auto* cb = b->GetComponent<engine::Collider>();
    Vector3 direction;
    float distance = 0;
    // Turned 90 degrees about Y, the box sits 2 units along +X of (0,0,0): its face at x = 1.
    ASSERT_TRUE(Physics::ComputePenetration(*ca, {0, 0, 0}, engine::Math::Euler(0, 90, 0), *cb, {0.75f, 0, 0},
                                            engine::Math::Identity, direction, distance));
    EXPECT_NEAR(distance, 0.25f, 2e-3f);
    EXPECT_NEAR(direction.x, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, OverlapSphereListsCollidersInRange) {
    MakeFloor(c_ground);
    MakeBox("Near", {1, 0.5f, 0}, {1, 1, 1});
    MakeBox("Far", {8, 0.5f, 0}, {1, 1, 1});
    std::vector<engine::Collider*> found = Physics::OverlapSphere({0, 0.5f, 0}, 1.0f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetGameObject()->GetName(), "Floor");
    EXPECT_EQ(found[1]->GetGameObject()->GetName(), "Near");
    found = Physics::OverlapSphere({0, 0.5f, 0}, 1.0f, ~(1u << c_ground));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetGameObject()->GetName(), "Near");
}

}  // namespace

namespace {

TEST_F(PhysicsTest, PenetrationOfBodyPartsAndMeshes) {
    // A car-like box body (its only collider) against a compound part and a wall mesh.
    engine::Rigidbody* car = MakeBoxBody("Car", {0, 50, 0}, {2, 1, 4});
    engine::GameObject* other = World().CreateGameObject("Other");
    other->GetTransform()->SetPosition({0, 80, 0});
    engine::GameObject* part = other->AddChild("Bumper");
    part->GetTransform()->SetLocalPosition({0, 0, 3});
    part->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
    other->AddComponent<engine::Rigidbody>();
    engine::GameObject* wall = World().CreateGameObject("Wall");
    wall->AddComponent<engine::MeshCollider>()->SetMesh({{5, -5, -5}, {5, 5, -5}, {5, 5, 5}, {5, -5, 5}},
                                                        {0, 1, 2, 0, 2, 3});
    const auto* carBox = car->GetGameObject()->GetComponent<engine::Collider>();
    const auto* bumper = part->GetComponent<engine::Collider>();
    const auto* mesh = wall->GetComponent<engine::Collider>();
    const engine::Quaternion id = engine::Math::Identity;
    Vector3 direction;
    float distance = 0;
    ASSERT_TRUE(
        Physics::ComputePenetration(*carBox, {0, 0, 0}, id, *bumper, {0, 0, 2.2f}, id, direction, distance));
    EXPECT_NEAR(distance, 0.3f, 1e-3f);
    EXPECT_NEAR(direction.z, -1.0f, 1e-3f);
    ASSERT_TRUE(
        Physics::ComputePenetration(*carBox, {4.5f, 0, 0}, id, *mesh, {0, 0, 0}, id, direction, distance));
    EXPECT_NEAR(distance, 0.5f, 0.05f);
    EXPECT_NEAR(direction.x, -1.0f, 1e-3f);
}

// Static boxes and spheres answer rays with their exact surface: a turned, scaled box with an offset centre
// and a sphere, hit from several sides, and rays that start inside a shape, which do not hit that shape.
TEST_F(PhysicsTest, RaycastMeetsTheExactSurfaceOfStaticBoxesAndSpheres) {
    engine::GameObject* box = MakeBox("Box", {10, 0, 0}, {2, 1, 4}, c_wall);
    box->GetTransform()->SetLocalScale({2, 1, 1});
    box->GetTransform()->SetRotation(engine::Math::Euler(0, 90, 0));
    box->GetComponent<engine::BoxCollider>()->SetCenter({0, 1, 0});
    // In the world: x spans 8..12 (the size 4 along the turned z), z spans -2..2, y spans 0.5..1.5.
    engine::GameObject* ball = World().CreateGameObject("Ball");
    ball->SetLayer(c_ground);
    ball->GetTransform()->SetPosition({-10, 0, 0});
    ball->AddComponent<engine::SphereCollider>()->SetRadius(2);
    StepPhysics();
    struct Case {
        const char* Name;
        Vector3 Origin;
        Vector3 Direction;
        bool Hit;
        float Distance;
        Vector3 Normal;
        const char* Object;
    };
    const Case cases[] = {
        {"box from the left", {0, 1, 0}, {1, 0, 0}, true, 8, {-1, 0, 0}, "Box"},
        {"box from above", {10, 11, 1}, {0, -1, 0}, true, 9.5f, {0, 1, 0}, "Box"},
        {"box from the back", {9, 1, 20}, {0, 0, -1}, true, 18, {0, 0, 1}, "Box"},
        {"box passed over", {0, 1.6f, 0}, {1, 0, 0}, false, 0, {}, nullptr},
        {"box: the ray starts inside", {10, 1, 0}, {1, 0, 0}, false, 0, {}, nullptr},
        {"sphere head on", {0, 0, 0}, {-1, 0, 0}, true, 8, {1, 0, 0}, "Ball"},
        {"sphere from above", {-10, 10, 0}, {0, -1, 0}, true, 8, {0, 1, 0}, "Ball"},
        {"sphere grazed off", {0, 2.1f, 0}, {-1, 0, 0}, false, 0, {}, nullptr},
        {"sphere: the ray starts inside", {-10, 0.5f, 0}, {0, -1, 0}, false, 0, {}, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::Raycast(c.Origin, c.Direction, 30, engine::LayerMask::All, hit);
        ASSERT_EQ(found, c.Hit) << c.Name;
        if (!found) continue;
        EXPECT_EQ(hit.Collider->GetGameObject()->GetName(), c.Object) << c.Name;
        EXPECT_NEAR(hit.Distance, c.Distance, 1e-3f) << c.Name;
        EXPECT_NEAR(engine::Math::Distance(hit.Normal, c.Normal), 0.0f, 1e-3f) << c.Name;
        EXPECT_NEAR(engine::Math::Distance(hit.Point, c.Origin + c.Direction * c.Distance), 0.0f, 1e-3f)
            << c.Name;
    }
    // All hits along one line through both shapes, nearest first.
    const std::vector<RaycastHit> all = Physics::RaycastAll({-20, 1, 0}, {1, 0, 0}, 40);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Collider->GetGameObject()->GetName(), "Ball");
    EXPECT_NEAR(all[0].Distance, 10.0f - std::sqrt(3.0f), 1e-3f);
    EXPECT_EQ(all[1].Collider->GetGameObject()->GetName(), "Box");
    EXPECT_NEAR(all[1].Distance, 28.0f, 1e-3f);
}

// Rays for layers that only static colliders use walk a tree of those colliders alone; the answers must
// stay those of the whole scene as bodies change layer, statics move or leave.
TEST_F(PhysicsTest, RaycastStaysExactWhenOnlyStaticCollidersUseItsLayers) {
    MakeFloor(c_ground);
    engine::Rigidbody* ball = MakeBall("Ball", {0, 3, 0}, 0.5f, 1.0f, c_wall);
    ball->SetIsKinematic(true);
    engine::GameObject* post = MakeBox("Post", {5, 1, 0}, {1, 2, 1}, c_ground);
    StepPhysics();
    const auto hitName = [](const Vector3& origin, unsigned mask) -> std::string {
        RaycastHit hit;
        if (!Physics::Raycast(origin, {0, -1, 0}, 20, mask, hit)) return "nothing";
        return hit.Collider->GetGameObject()->GetName();
    };
    EXPECT_EQ(hitName({0, 10, 0}, 1u << c_ground), "Floor");
    EXPECT_EQ(hitName({0, 10, 0}, 1u << c_wall), "Ball");
    EXPECT_EQ(hitName({5, 10, 0}, 1u << c_ground), "Post");

    // Changed in the middle of a frame, before any physics step: the ball counts for the ground at once.
    ball->GetGameObject()->SetLayer(c_ground);
    EXPECT_EQ(hitName({0, 10, 0}, 1u << c_ground), "Ball");
    ball->GetGameObject()->SetLayer(c_wall);
    EXPECT_EQ(hitName({0, 10, 0}, 1u << c_ground), "Floor");

    // A static collider moved by code is found where it went; one switched off is not found at all.
    post->GetTransform()->SetPosition({-5, 1, 0});
    StepPhysics();
    EXPECT_EQ(hitName({5, 10, 0}, 1u << c_ground), "Floor");
    EXPECT_EQ(hitName({-5, 10, 0}, 1u << c_ground), "Post");
    post->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    StepPhysics();
    EXPECT_EQ(hitName({-5, 10, 0}, 1u << c_ground), "Floor");
}

// A ray answered by the static colliders alone is answered from memory while nothing it depends on
// changed. Each change below comes between two casts of the very same ray, which must see it.
TEST_F(PhysicsTest, ARepeatedRaySeesEveryChangeOfWhatItMeets) {
    struct Case {
        const char* Name;
        std::function<void(engine::GameObject* deck, engine::GameObject* ball)> Change;
        const char* Before;
        const char* After;
        bool DeckUnderRay = true;
    };
    const Case cases[] = {
        {"a collider comes", [](engine::GameObject* deck, engine::GameObject*) { deck->SetActive(true); },
         "Floor", "Deck", false},
        {"the collider met goes",
         [](engine::GameObject* deck, engine::GameObject*) { deck->SetActive(false); }, "Deck", "Floor"},
        {"the collider met moves away",
         [](engine::GameObject* deck, engine::GameObject*) {
             deck->GetTransform()->SetPosition({8, 1, 0});
         },
         "Deck", "Floor"},
        {"the collider met leaves the layer",
         [](engine::GameObject* deck, engine::GameObject*) { deck->SetLayer(c_wall); }, "Deck", "Floor"},
        {"the collider met becomes a trigger",
         [](engine::GameObject* deck, engine::GameObject*) {
             deck->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
         },
         "Deck", "Floor"},
        {"a body of the layer comes",
         [](engine::GameObject*, engine::GameObject* ball) { ball->SetActive(true); }, "Deck", "Ball"},
    };
    for (const Case& c : cases) {
        engine::GameObject* floor = MakeFloor(c_ground);
        engine::GameObject* deck = MakeBox("Deck", {0, 1, 0}, {2, 1, 2}, c_ground);
        if (!c.DeckUnderRay) deck->SetActive(false);
        engine::Rigidbody* body = MakeBall("Ball", {0, 3, 0}, 0.5f, 1.0f, c_ground);
        body->SetIsKinematic(true);
        engine::GameObject* ball = body->GetGameObject();
        ball->SetActive(false);
        StepPhysics();
        const auto cast = [] {
            RaycastHit hit;
            if (!Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, 1u << c_ground, hit, false))
                return std::string();
            return hit.Collider->GetGameObject()->GetName();
        };
        EXPECT_EQ(cast(), c.Before) << c.Name;
        EXPECT_EQ(cast(), c.Before) << c.Name << ": asked again";
        c.Change(deck, ball);
        StepPhysics();
        EXPECT_EQ(cast(), c.After) << c.Name;
        for (engine::GameObject* go : {floor, deck, ball})
            World().DestroyImmediate(go);
    }
}

// A ray whose layers hold few static colliders tests just those, one by one; it must give the tree walk's
// answer, also between two surfaces at exactly the same distance.
TEST_F(PhysicsTest, ARayTestingFewCollidersBreaksTiesAsTheTreeWalkDoes) {
    for (int layout = 0; layout < 6; ++layout) {
        // Enough walls that a ray for walls and ground walks the tree; none stands in the rays' way.
        std::vector<engine::GameObject*> made;
        for (int i = 0; i < 20; ++i) {
            const float angle = 0.314f * i + 0.5f * layout;
            made.push_back(MakeBox("Wall" + std::to_string(i),
                                   {30 * std::cos(angle), 1, 30 * std::sin(angle)}, {2, 2, 2}, c_wall));
        }
        // Two slabs whose tops are one plane, overlapping where the rays come down; filed in an order
        // (and at places) that changes with the layout, so that either may come first in the tree.
        const float shift = 0.4f * layout - 1.0f;
        const bool leftFirst = layout % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool left = (k == 0) == leftFirst;
            made.push_back(MakeBox(left ? "Left" : "Right", {(left ? -1.0f : 1.0f) + shift, 0.5f, 0},
                                   {4, 1, 4}, c_ground));
        }
        StepPhysics();
        for (float x : {-0.5f, 0.0f, 0.5f}) {
            const Vector3 origin(shift + x, 10, 0.25f);
            RaycastHit few;
            RaycastHit walked;
            ASSERT_TRUE(Physics::Raycast(origin, {0, -1, 0}, 20, 1u << c_ground, few, false));
            ASSERT_TRUE(
                Physics::Raycast(origin, {0, -1, 0}, 20, (1u << c_ground) | (1u << c_wall), walked, false));
            EXPECT_EQ(few.Collider, walked.Collider) << "layout " << layout << " x " << x;
            EXPECT_EQ(few.Distance, walked.Distance) << "layout " << layout << " x " << x;
        }
        for (engine::GameObject* go : made)
            World().DestroyImmediate(go);
    }
}

// Two surfaces at exactly the same distance: a ray reports the one of the lower physics id (RaycastAll
// lists it first), whether it asks for static layers alone or for moving ones too, and whichever of the
// two was made first or stands first along the axes.
TEST_F(PhysicsTest, OfTwoSurfacesAtOneDistanceARayReportsTheLowerPhysicsId) {
    constexpr int c_body = 12;
    struct Case {
        const char* Name;
        bool FirstOnLeft;
        bool SecondIsBody;  // a kinematic body's box, met only by the pass over the moving objects
    };
    const Case cases[] = {
        {"two static slabs, the first made on the left", true, false},
        {"two static slabs, the first made on the right", false, false},
        {"a body's slab made second, on the right", true, true},
        {"a body's slab made second, on the left", false, true},
    };
    for (const Case& c : cases) {
        std::vector<engine::GameObject*> made;
        for (int k = 0; k < 2; ++k) {
            const Vector3 at((k == 0) == c.FirstOnLeft ? -1.0f : 1.0f, 0.5f, 0);
            if (k == 1 && c.SecondIsBody) {
                engine::Rigidbody* body = MakeBoxBody("Second", at, {4, 1, 4}, 1, c_body);
                body->SetIsKinematic(true);
                made.push_back(body->GetGameObject());
            } else {
                made.push_back(MakeBox(k == 0 ? "First" : "Second", at, {4, 1, 4}, c_ground));
            }
        }
        // A body elsewhere on the body layer: a ray for that layer also tests the moving objects.
        engine::Rigidbody* far = MakeBall("Far", {30, 5, 30}, 0.5f, 1, c_body);
        far->SetIsKinematic(true);
        made.push_back(far->GetGameObject());
        StepPhysics();
        const engine::Collider* first = made[0]->GetComponent<engine::Collider>();
        const engine::Collider* second = made[1]->GetComponent<engine::Collider>();
        const engine::Collider* lower = first->GetPhysicsId() < second->GetPhysicsId() ? first : second;
        std::vector<unsigned> masks{(1u << c_ground) | (1u << c_body)};
        if (!c.SecondIsBody) masks.push_back(1u << c_ground);
        for (unsigned mask : masks) {
            for (float x : {-0.5f, 0.0f, 0.5f}) {
                RaycastHit hit;
                ASSERT_TRUE(Physics::Raycast({x, 10, 0.25f}, {0, -1, 0}, 20, mask, hit, false)) << c.Name;
                EXPECT_EQ(hit.Collider, lower) << c.Name << ", mask " << mask << ", x " << x;
                EXPECT_FLOAT_EQ(hit.Distance, 9.0f) << c.Name;
                const std::vector<RaycastHit> all = Physics::RaycastAll({x, 10, 0.25f}, {0, -1, 0}, 20, mask);
                ASSERT_EQ(all.size(), 2u) << c.Name;
                EXPECT_EQ(all.front().Collider, lower) << c.Name;
            }
        }
        for (engine::GameObject* go : made)
            World().DestroyImmediate(go);
    }
}

// Rays and overlap tests for moving layers look through the world's moving objects: that set must follow
// every body and trigger that comes, goes, is switched off and on or between kinematic and dynamic, in
// any order.
TEST_F(PhysicsTest, QueriesForMovingLayersFollowEveryBodyThatComesAndGoes) {
    constexpr int c_body = 12;
    constexpr int c_count = 9;
    std::vector<engine::Rigidbody*> balls;
    for (int i = 0; i < c_count; ++i) {
        engine::Rigidbody* ball = MakeBall("Ball" + std::to_string(i), {4.0f * i, 2, 0}, 0.5f, 1, c_body);
        ball->SetIsKinematic(true);
        balls.push_back(ball);
    }
    engine::GameObject* trigger = MakeBox("Trigger", {-4, 2, 0}, {1, 1, 1}, c_body);
    trigger->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    StepPhysics();
    const auto expectPresent = [&](const std::vector<bool>& present, const char* when) {
        for (int i = 0; i < c_count; ++i) {
            const Vector3 above(4.0f * i, 10, 0);
            RaycastHit hit;
            const bool found = Physics::Raycast(above, {0, -1, 0}, 20, 1u << c_body, hit, false);
            EXPECT_EQ(found, present[i]) << when << ": ray at ball " << i;
            if (found) EXPECT_EQ(hit.Collider->GetGameObject(), balls[i]->GetGameObject()) << when;
            const std::vector<engine::Collider*> near =
                Physics::OverlapSphere({4.0f * i, 2, 0}, 1.0f, 1u << c_body);
            EXPECT_EQ(near.size(), present[i] ? 1u : 0u) << when << ": overlap at ball " << i;
        }
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast({-4, 10, 0}, {0, -1, 0}, 20, 1u << c_body, hit, true)) << when;
    };
    std::vector<bool> present(c_count, true);
    expectPresent(present, "all made");
    for (int i : {4, 0, 8}) {
        balls[i]->GetGameObject()->SetActive(false);
        present[i] = false;
    }
    expectPresent(present, "three switched off");
    balls[0]->GetGameObject()->SetActive(true);
    present[0] = true;
    for (int i : {1, 2, 7})
        balls[i]->SetIsKinematic(false);
    balls[2]->SetIsKinematic(true);
    expectPresent(present, "one back, three switched to dynamic and one of them back");
    World().DestroyImmediate(balls[5]->GetGameObject());
    present[5] = false;
    balls[8]->GetGameObject()->SetActive(true);
    present[8] = true;
    expectPresent(present, "one destroyed, one more back");
}

}  // namespace
