// The sync pass before each physics step passes by the objects whose transforms did not change; an edit
// anywhere above a collider (or between a body and its part) or a layer change must still reach Bullet.
#include <functional>

#include "engine/physics/physics_queries.h"
#include "physics_fixture.h"

namespace {

using derby::test::PhysicsTest;
using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

constexpr int c_moved = 10;

// A chain Root -> Middle -> Leaf, the leaf holding a 1 m box collider on layer `c_moved`.
struct Chain {
    GameObject* Root;
    GameObject* Middle;
    GameObject* Leaf;
    engine::BoxCollider* Box;
};

// Whether a ray straight down at (x, z) meets the leaf's box.
bool HitsAt(const Chain& chain, float x, float z, bool triggers = false) {
    RaycastHit hit;
    return Physics::Raycast({x, 50, z}, {0, -1, 0}, 100, engine::LayerMask::All, hit, triggers) &&
           hit.Collider == chain.Box;
}

TEST_F(PhysicsTest, EditsAboveACollidersTransformReachBulletAtTheNextStep) {
    struct Case {
        const char* Name;
        std::function<void(Chain&)> Build;  // what the leaf is besides a box (body, trigger), before a step
        std::function<void(Chain&)> Edit;   // after that step
        float X, Z;                         // where the box is found after the next step
        bool Triggers = false;
    };
    const Case cases[] = {
        {"static box, its root moved", [](Chain&) {},
         [](Chain& c) {
             c.Root->GetTransform()->SetPosition({10, 0, 0});
         },
         13, 0},
        {"static box, its middle turned", [](Chain&) {},
         [](Chain& c) {
             c.Middle->GetTransform()->SetLocalEulerAngles({0, 90, 0});
         },
         0, -3},
        {"static box, its middle scaled", [](Chain&) {},
         [](Chain& c) {
             c.Middle->GetTransform()->SetLocalScale({4, 1, 4});
         },
         13, 0},
        {"trigger, its root moved", [](Chain& c) { c.Box->SetIsTrigger(true); },
         [](Chain& c) {
             c.Root->GetTransform()->SetPosition({0, 0, 8});
         },
         3, 8, true},
        {"kinematic body, its root moved",
         [](Chain& c) { c.Leaf->AddComponent<engine::Rigidbody>()->SetIsKinematic(true); },
         [](Chain& c) {
             c.Root->GetTransform()->SetPosition({-6, 0, 0});
         },
         -3, 0},
        {"body part, the node between it and its body moved",
         [](Chain& c) { c.Middle->AddComponent<engine::Rigidbody>()->SetIsKinematic(true); },
         [](Chain& c) {
             c.Leaf->GetTransform()->SetLocalPosition({0, 0, 5});
         },
         0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Chain chain;
        chain.Root = World().CreateGameObject("Root");
        chain.Middle = chain.Root->AddChild("Middle");
        chain.Leaf = chain.Middle->AddChild("Leaf");
        chain.Leaf->SetLayer(c_moved);
        chain.Leaf->GetTransform()->SetLocalPosition({3, 0, 0});
        chain.Box = chain.Leaf->AddComponent<engine::BoxCollider>();
        chain.Box->SetSize({1, 1, 1});
        c.Build(chain);
        StepPhysics(2);
        ASSERT_TRUE(HitsAt(chain, 3, 0, c.Triggers)) << "found where it was built";
        ASSERT_FALSE(HitsAt(chain, c.X, c.Z, c.Triggers)) << "not yet where the edit puts it";
        c.Edit(chain);
        StepPhysics(1);
        EXPECT_TRUE(HitsAt(chain, c.X, c.Z, c.Triggers)) << "found where the edit put it";
        StepPhysics(3);  // and still there while nothing changes
        EXPECT_TRUE(HitsAt(chain, c.X, c.Z, c.Triggers));
        World().DestroyImmediate(chain.Root);
        StepPhysics(1);
    }
}

TEST_F(PhysicsTest, ALayerChangeReachesAnUntouchedStaticCollider) {
    constexpr int c_ghost = 3;
    Physics().SetLayerCollision(0, c_ghost, false);
    GameObject* box = MakeBox("Box", {0, 0, 0}, {4, 1, 4}, c_ghost);
    StepPhysics(2);
    engine::Rigidbody* ball = MakeBall("Ball", {0, 3, 0});
    box->SetLayer(0);  // nothing else about the box changes
    StepPhysics(60);
    EXPECT_GT(ball->GetTransform()->GetPosition().y, 0.9f) << "the ball rests on the box";
}

}  // namespace
