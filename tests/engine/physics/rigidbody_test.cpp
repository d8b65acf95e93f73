/*
 * Checks rigid bodies through the engine's own interface: how forces, torques, drag and limits
 * change velocity, how poses pass between transform and simulation, and how colliders group under
 * a body. A test builds objects with the fixture's helpers, sets the body up, usually advances the
 * simulation with StepPhysics, then reads back velocity, position, object count or a ray hit.
 * Expected values are worked out by hand from step length, mass and shape, so gravity or angular
 * drag that would disturb them is switched off first. Bodies placed high up without a floor move
 * freely, while tests that call MakeFloor look for resting or pushing contact.
 */
#include <cmath>

#include "engine/physics/physics_queries.h"
#include "physics_fixture.h"

namespace {

using derby::test::PhysicsTest;
using engine::ForceMode;
using engine::Vector3;
using engine::Math::Magnitude;

// Seconds per step, as the expected values assume; it has to match what StepPhysics advances.
// Fifty steps make one second, so a speed of 1 over StepPhysics(50) is a distance of 1.
constexpr float c_dt = 0.02f;

TEST_F(PhysicsTest, SphereFallsOntoBoxFloorAndRests) {
    MakeFloor();
    engine::Rigidbody* ball = MakeBall("Ball", {0, 5, 0});
    StepPhysics(1);
    EXPECT_LT(ball->GetTransform()->GetPosition().y, 5.0f) << "the pose reaches the transform after a step";
    // The centre falls 4.5 units before a ball of radius 0.5 touches the floor, about 0.96 s or 48
    // steps, which leaves some 150 steps for it to settle.
    StepPhysics(200);
    const Vector3 p = ball->GetTransform()->GetPosition();
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_LT(Magnitude(ball->GetVelocity()), 0.05f);
}

// Velocity gained in one step from AddForce(10 along X) on a free body without gravity.
TEST_F(PhysicsTest, ForceModesDependOnMassAsDocumented) {
    struct Case {
        ForceMode Mode;
        float Mass;
        float ExpectedDv;
    };
    // Force and Acceleration act over the step and so carry c_dt; Impulse and VelocityChange do
    // not. Force and Impulse are divided by the mass. At mass 4 that gives 10 / 4 * 0.02 = 0.05
    // for Force, 0.2 for Acceleration, 2.5 for Impulse and 10 for VelocityChange.
    const Case cases[] = {
        {ForceMode::Force, 1.0f, 10.0f * c_dt},
        {ForceMode::Force, 4.0f, 10.0f / 4.0f * c_dt},
        {ForceMode::Acceleration, 1.0f, 10.0f * c_dt},
        {ForceMode::Acceleration, 4.0f, 10.0f * c_dt},
        {ForceMode::Impulse, 1.0f, 10.0f},
        {ForceMode::Impulse, 4.0f, 10.0f / 4.0f},
        {ForceMode::VelocityChange, 1.0f, 10.0f},
        {ForceMode::VelocityChange, 4.0f, 10.0f},
    };
    for (const Case& c : cases) {
        engine::Rigidbody* body = MakeBall("Ball", {0, 100, 0}, 0.5f, c.Mass);
        body->SetUseGravity(false);
        body->AddForce({10, 0, 0}, c.Mode);
        StepPhysics(1);
        EXPECT_NEAR(body->GetVelocity().x, c.ExpectedDv, 1e-4f)
            << "mode " << static_cast<int>(c.Mode) << " mass " << c.Mass;
        EXPECT_NEAR(body->GetVelocity().y, 0.0f, 1e-6f);
        // The next case starts its ball at the same point, so this one must be gone first or the
        // two would overlap.
        World().DestroyImmediate(body->GetGameObject());
    }
}

// Angular velocity gained in one step from AddTorque(0.5 about Y) on a ball of radius 0.5.
TEST_F(PhysicsTest, TorqueModesDependOnInertiaAsDocumented) {
    struct Case {
        ForceMode Mode;
        float Mass;
        float ExpectedDw;
    };
    auto inertia = [](float mass) { return 0.4f * mass * 0.25f; };  // solid sphere, r = 0.5
    // Inertia takes the place of mass here: inertia(2) = 0.4 * 2 * 0.25 = 0.2, so Force gives 0.5
    // / 0.2 * 0.02 = 0.05 and Impulse 2.5. The two VelocityChange rows differ only in mass and
    // expect the same 0.5.
    const Case cases[] = {
        {ForceMode::Force, 2.0f, 0.5f / inertia(2.0f) * c_dt},
        {ForceMode::Acceleration, 2.0f, 0.5f * c_dt},
        {ForceMode::Impulse, 2.0f, 0.5f / inertia(2.0f)},
        {ForceMode::VelocityChange, 2.0f, 0.5f},
        {ForceMode::VelocityChange, 8.0f, 0.5f},
    };
    for (const Case& c : cases) {
        engine::Rigidbody* body = MakeBall("Ball", {0, 100, 0}, 0.5f, c.Mass);
        body->SetUseGravity(false);
        body->SetAngularDrag(0.0f);
        body->AddTorque({0, 0.5f, 0}, c.Mode);
        StepPhysics(1);
        // The tolerance is absolute up to 1 rad/s and relative above it: 2.5e-3 for the expected
        // 2.5, but still 1e-3 for 0.01.
        EXPECT_NEAR(body->GetAngularVelocity().y, c.ExpectedDw, 1e-3f * std::max(1.0f, c.ExpectedDw))
            << "mode " << static_cast<int>(c.Mode) << " mass " << c.Mass;
        World().DestroyImmediate(body->GetGameObject());
    }
}

TEST_F(PhysicsTest, RelativeForceAndTorqueUseTheBodyAxes) {
    engine::Rigidbody* body = MakeBall("Ball", {0, 100, 0});
    body->SetUseGravity(false);
    body->SetRotation(engine::Math::Euler(0, 90, 0));  // local forward (Z) now points along world X
    body->AddRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
    // Local X lies along world Z after the quarter turn, so the spin must show up on Z. The check
    // takes the absolute value and accepts either direction of turn.
    body->AddRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);
    // No step has run: a VelocityChange has to be readable as soon as the call returns.
    EXPECT_NEAR(body->GetVelocity().x, 3.0f, 1e-5f);
    EXPECT_NEAR(body->GetVelocity().z, 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(body->GetAngularVelocity().z), 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, ForceAtOffsetPositionAlsoTurnsTheBody) {
    engine::Rigidbody* body = MakeBall("Ball", {0, 100, 0});
    body->SetUseGravity(false);
    // The second argument is a world point. Its y equals the body's, which leaves a lever arm of
    // 0.5 along X only.
    body->AddForceAtPosition({0, 0, 1}, {0.5f, 100, 0}, ForceMode::Impulse);
    EXPECT_NEAR(body->GetVelocity().z, 1.0f, 1e-5f);
    // r x F = (0.5, 0, 0) x (0, 0, 1) = (0, -0.5, 0); I = 0.1
    EXPECT_NEAR(body->GetAngularVelocity().y, -5.0f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicSwitchAtRunTimeBothWays) {
    MakeFloor();
    engine::Rigidbody* ball = MakeBall("Ball", {0, 10, 0});
    StepPhysics(10);
    const float fallingSpeed = ball->GetVelocity().y;
    // Ten steps of gravity give about 10 * 0.02 * 9.81 = 1.96 downward, well past the bound.
    EXPECT_LT(fallingSpeed, -1.0f);

    ball->SetIsKinematic(true);
    EXPECT_TRUE(ball->IsKinematic());
    // Read after the switch, so the height compared below is the one at which the body was
    // stopped.
    const float heldAt = ball->GetTransform()->GetPosition().y;
    StepPhysics(20);
    EXPECT_FLOAT_EQ(ball->GetTransform()->GetPosition().y, heldAt) << "a kinematic body ignores gravity";
    ball->AddForce({0, 100, 0}, ForceMode::Impulse);
    StepPhysics(1);
    EXPECT_FLOAT_EQ(ball->GetTransform()->GetPosition().y, heldAt) << "and forces";

    // It follows its transform while kinematic.
    ball->GetTransform()->SetPosition({2, 6, 0});
    StepPhysics(1);
    EXPECT_NEAR(ball->GetPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(ball->GetPosition().y, 6.0f, 1e-5f);
    EXPECT_EQ(ball->GetVelocity(), Vector3(0.0f)) << "a moved transform is a teleport, not a sweep";

    ball->SetIsKinematic(false);
    // Starting from rest makes the speed checked below come from the next ten steps of gravity
    // alone.
    ball->SetVelocity({0, 0, 0});
    StepPhysics(10);
    EXPECT_LT(ball->GetTransform()->GetPosition().y, 6.0f) << "dynamic again: gravity is back";
    EXPECT_LT(ball->GetVelocity().y, -1.0f);
    StepPhysics(200);
    EXPECT_NEAR(ball->GetTransform()->GetPosition().y, 0.5f, 0.03f) << "and it lands on the floor";
}

TEST_F(PhysicsTest, KinematicMovePushesDynamicBody) {
    MakeFloor();
    engine::Rigidbody* pusher = MakeBoxBody("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, 1.0f);
    pusher->SetIsKinematic(true);
    engine::Rigidbody* ball = MakeBall("Ball", {0, 0.5f, 0});
    StepPhysics(20);
    // The box covers 100 * 0.05 = 5 units, from x = -3 to 2. Each target is built from the
    // position the previous step reached, so a move and its step must alternate; two moves before
    // one step would not add up.
    for (int i = 0; i < 100; ++i) {
        pusher->MovePosition(pusher->GetPosition() + Vector3(0.05f, 0, 0));
        StepPhysics(1);
    }
    // Read right after a step that carried out a move: 0.05 / 0.02 = 2.5 units per second.
    EXPECT_NEAR(pusher->GetVelocity().x, 0.05f / c_dt, 1e-3f) << "the move implies its velocity";
    EXPECT_NEAR(pusher->GetTransform()->GetPosition().x, 2.0f, 1e-3f);
    // The box ends with its front face at 2 + 0.5 = 2.5, so a ball centre behind that would mean
    // the box had passed into it.
    EXPECT_GT(ball->GetTransform()->GetPosition().x, 2.5f) << "the ball was pushed ahead of the box";
}

TEST_F(PhysicsTest, SettingPositionTeleportsWithoutImpliedVelocity) {
    engine::Rigidbody* ball = MakeBall("Ball", {0, 100, 0});
    ball->SetUseGravity(false);
    StepPhysics(1);
    ball->SetPosition({5, 50, 0});
    // Checked before stepping: SetPosition on the body reaches the transform at once, whereas the
    // transform move further down is only read from the body after a step.
    EXPECT_EQ(ball->GetTransform()->GetPosition(), Vector3(5, 50, 0));
    StepPhysics(1);
    EXPECT_NEAR(ball->GetPosition().x, 5.0f, 1e-5f);
    // A jump of 5 and 50 units taken as motion within one step would show as a speed in the
    // thousands.
    EXPECT_EQ(ball->GetVelocity(), Vector3(0.0f));

    // Moving the transform of a dynamic body teleports it too.
    ball->GetTransform()->SetPosition({-4, 20, 1});
    StepPhysics(1);
    EXPECT_NEAR(ball->GetPosition().x, -4.0f, 1e-5f);
    EXPECT_NEAR(ball->GetPosition().z, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, CompoundOfChildCollidersMovesAsOneWithCentreOfMassFromShapes) {
    engine::GameObject* root = World().CreateGameObject("Dumbbell");
    root->GetTransform()->SetPosition({0, 50, 0});
    auto* big = root->AddChild("Big");
    big->GetTransform()->SetLocalPosition({-1, 0, 0});
    big->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
    auto* small = root->AddChild("Small");
    small->GetTransform()->SetLocalPosition({1, 0, 0});
    small->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->SetMass(9.0f);
    body->SetUseGravity(false);
    // Mass by volume: 1 vs 1/8, so the centre sits at (-1 * 8 + 1 * 1) / 9 = -7/9.
    EXPECT_NEAR(body->GetWorldCenterOfMass().x, -7.0f / 9.0f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().x, 0.0f, 1e-5f) << "the body's pose stays its object's pose";
    // Both boxes share the single physics object of their body; separate static colliders would
    // count as two.
    EXPECT_EQ(Physics().ObjectCount(), 1);

    body->SetVelocity({0, 1, 0});
    StepPhysics(50);
    EXPECT_NEAR(root->GetTransform()->GetPosition().y, 51.0f, 1e-3f);
    EXPECT_NEAR(small->GetTransform()->GetPosition().y, 51.0f, 1e-3f);
}

TEST_F(PhysicsTest, APartMovedUnderAMovingBodyTakesItsNewPlace) {
    engine::Rigidbody* body = MakeBoxBody("Car", {0, 10, 0}, {1, 1, 1});
    body->SetUseGravity(false);
    body->SetVelocity({1, 0, 0});
    engine::GameObject* mount = body->GetGameObject()->AddChild("Mount");
    engine::GameObject* bumper = mount->AddChild("Bumper");
    bumper->GetTransform()->SetLocalPosition({0, 0, 2});
    auto* bumperBox = bumper->AddComponent<engine::BoxCollider>();
    StepPhysics(10);
    // Casts straight down from y = 20 to -10 at the given z, past the body at y = 10. The x is
    // read afresh because the body keeps moving, and the collider comparison stops the car's own
    // box from counting as a hit.
    auto hitAt = [&](float z) {
        const float x = body->GetTransform()->GetPosition().x;
        engine::RaycastHit hit;
        return engine::Physics::Raycast({x, 20, z}, {0, -1, 0}, 30, engine::LayerMask::All, hit) &&
               hit.Collider == bumperBox;
    };
    EXPECT_TRUE(hitAt(2.0f));
    // The node between the body and the part moves, not the part itself.
    mount->GetTransform()->SetLocalPosition({0, 0, 3});
    StepPhysics(1);
    // Offsets add up along the chain: 3 for the mount plus 2 for the bumper.
    EXPECT_TRUE(hitAt(5.0f));
    EXPECT_FALSE(hitAt(2.0f));
    // The body's own scale moves its parts too.
    body->GetTransform()->SetLocalScale({2, 2, 2});
    StepPhysics(1);
    // Scaling the root by 2 stretches the offsets of both nodes below it: (3 + 2) * 2 = 10.
    EXPECT_TRUE(hitAt(10.0f));
}

TEST_F(PhysicsTest, ABodyOfOneOffCentreColliderHasItsMassAtTheShape) {
    engine::GameObject* root = World().CreateGameObject("Crate");
    root->GetTransform()->SetPosition({0, 50, 0});
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->SetCenter({2, 0, 0});
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    EXPECT_NEAR(body->GetWorldCenterOfMass().x, 2.0f, 1e-5f);
    // Spinning half a turn about the vertical through the shape's centre carries the object's origin
    // from x = 0 to x = 4, and leaves the shape where it was.
    body->SetAngularDrag(0.0f);
    body->SetAngularVelocity({0, engine::Math::Pi, 0});
    // Pi radians per second for 50 * 0.02 = 1 s is the half turn. The origin sits 2 units from the
    // axis and so ends 2 units beyond it.
    StepPhysics(50);
    EXPECT_NEAR(root->GetTransform()->GetPosition().x, 4.0f, 1e-2f);
    engine::RaycastHit hit;
    // An assertion that ends the test on a miss, since the hit is read on the next line.
    ASSERT_TRUE(engine::Physics::Raycast({2, 60, 0}, {0, -1, 0}, 30, engine::LayerMask::All, hit));
    EXPECT_EQ(hit.Collider, box);
}

TEST_F(PhysicsTest, ScaleOfTheTransformScalesTheShape) {
    MakeFloor();
    engine::Rigidbody* ball = MakeBall("Ball", {0, 3, 0}, 0.5f);
    ball->GetTransform()->SetLocalScale({2, 2, 2});
    StepPhysics(150);
    EXPECT_NEAR(ball->GetTransform()->GetPosition().y, 1.0f, 0.03f) << "radius 0.5 at scale 2 rests at 1";
}

TEST_F(PhysicsTest, AngularVelocityIsClampedToTheMaximum) {
    engine::Rigidbody* ball = MakeBall("Ball", {0, 100, 0});
    ball->SetUseGravity(false);
    ball->SetMaxAngularVelocity(3.0f);
    ball->SetAngularDrag(0.0f);
    ball->AddTorque({0, 50, 0}, ForceMode::VelocityChange);
    StepPhysics(1);
    // The request of 50 is cut to the limit of 3, and the speed is read after a step.
    EXPECT_NEAR(Magnitude(ball->GetAngularVelocity()), 3.0f, 1e-4f);
}

TEST_F(PhysicsTest, DragSlowsTheBodyEachStep) {
    engine::Rigidbody* ball = MakeBall("Ball", {0, 100, 0});
    ball->SetUseGravity(false);
    ball->SetDrag(2.0f);
    ball->SetVelocity({10, 0, 0});
    StepPhysics(1);
    // Drag acts as a linear factor per step: 10 * (1 - 2 * 0.02) = 9.6. An exponential decay would
    // give about 9.608 and fail this tolerance.
    EXPECT_NEAR(ball->GetVelocity().x, 10.0f * (1.0f - 2.0f * c_dt), 1e-4f);
}

TEST_F(PhysicsTest, FrozenAxesKeepZeroVelocity) {
    engine::Rigidbody* ball = MakeBall("Ball", {0, 100, 0});
    // Gravity stays on here on purpose of the Y check, while X is left free: at speed 1, ten steps
    // cover about 0.2, twice the distance asked for below.
    ball->SetConstraints(engine::FreezePositionY | engine::FreezeRotation);
    ball->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    ball->AddTorque({0, 1, 0}, ForceMode::VelocityChange);
    StepPhysics(10);
    EXPECT_NEAR(ball->GetTransform()->GetPosition().y, 100.0f, 1e-5f) << "gravity cannot move a frozen axis";
    EXPECT_GT(ball->GetTransform()->GetPosition().x, 0.1f);
    EXPECT_EQ(ball->GetAngularVelocity(), Vector3(0.0f));
}

TEST_F(PhysicsTest, BodyInsideAHierarchyWritesItsWorldPose) {
    engine::GameObject* parent = World().CreateGameObject("Car");
    parent->GetTransform()->SetPosition({10, 0, 0});
    // The turned parent makes local and world axes differ. The child sits on the turning axis, at
    // world (10, 5, 0), and a world velocity along Z must come out as world Z, which fails if the
    // pose is written as a local one.
    parent->GetTransform()->SetRotation(engine::Math::Euler(0, 90, 0));
    engine::GameObject* child = parent->AddChild("RollingSphere");
    child->GetTransform()->SetLocalPosition({0, 5, 0});
    child->AddComponent<engine::SphereCollider>();
    auto* body = child->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 1});
    StepPhysics(50);
    EXPECT_NEAR(child->GetTransform()->GetPosition().z, 1.0f, 1e-3f);
    EXPECT_NEAR(child->GetTransform()->GetPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(child->GetTransform()->GetPosition().y, 5.0f, 1e-3f);
}

TEST_F(PhysicsTest, InvalidMassIsRefusedAndReported) {
    engine::Rigidbody* ball = MakeBall("Ball", {0, 100, 0}, 0.5f, 2.0f);
    ball->SetMass(-1.0f);
    // A refused value leaves the earlier mass of 2 in place, and the log receives an error that
    // mentions it.
    EXPECT_EQ(ball->GetMass(), 2.0f);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "Mass"));
}

}  // namespace

namespace {

TEST_F(PhysicsTest, TemplatesStayOutOfThePhysicsWorldAndCopiesSimulate) {
    MakeFloor();
    auto crate = std::make_unique<engine::GameObject>("Crate");
    crate->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
    auto* templateBody = crate->AddComponent<engine::Rigidbody>();
    templateBody->SetMass(3.0f);
    World().RegisterTemplate("crate", std::move(crate));
    // Counted after the template is registered and with the floor included, so the difference
    // below is what the two copies add.
    const int before = Physics().ObjectCount();
    engine::GameObject* a =
        World().Instantiate(*World().GetTemplate("crate"), {0, 3, 0}, engine::Math::Identity);
    engine::GameObject* b =
        World().Instantiate(*World().GetTemplate("crate"), {4, 3, 0}, engine::Math::Identity);
    EXPECT_EQ(Physics().ObjectCount(), before + 2) << "one Bullet object per copy, none for the template";
    EXPECT_EQ(a->GetComponent<engine::Rigidbody>()->GetMass(), 3.0f);
    StepPhysics(150);
    EXPECT_NEAR(a->GetTransform()->GetPosition().y, 0.5f, 0.03f);
    EXPECT_NEAR(b->GetTransform()->GetPosition().y, 0.5f, 0.03f);
    EXPECT_EQ(World().GetTemplate("crate")->GetTransform()->GetPosition(), engine::Vector3(0.0f));
}

TEST_F(PhysicsTest, RemovingTheBodyLeavesItsCollidersStatic) {
    engine::Rigidbody* ball = MakeBall("Ball", {0, 5, 0});
    StepPhysics(10);
    const float y = ball->GetTransform()->GetPosition().y;
    // The object is fetched before its body is destroyed, because the ball pointer must not be
    // used afterwards.
    engine::GameObject* go = ball->GetGameObject();
    World().DestroyImmediate(ball);
    EXPECT_EQ(Physics().ObjectCount(), 1) << "the sphere stays in the world on its own";
    StepPhysics(10);
    // Exact equality, since a static collider is not moved by the simulation at all.
    EXPECT_EQ(go->GetTransform()->GetPosition().y, y);
    engine::RaycastHit hit;
    EXPECT_TRUE(engine::Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, engine::LayerMask::All, hit));
    EXPECT_EQ(hit.Rigidbody, nullptr);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, ColliderReparentedAwayFromItsBodyLeavesIt) {
    engine::Rigidbody* body = MakeBall("Car", {0, 50, 0});
    body->SetUseGravity(false);
    engine::GameObject* piece = body->GetGameObject()->AddChild("Piece");
    piece->GetTransform()->SetLocalPosition({2, 0, 0});
    piece->AddComponent<engine::BoxCollider>();
    EXPECT_EQ(piece->GetComponent<engine::Collider>()->GetAttachedRigidbody(), body);
    engine::GameObject* arena = World().CreateGameObject("Arena");
    piece->GetTransform()->SetParent(arena->GetTransform());
    StepPhysics(1);
    EXPECT_EQ(piece->GetComponent<engine::Collider>()->GetAttachedRigidbody(), nullptr);
    // One object for the car and one for the piece, now a static collider of its own.
    EXPECT_EQ(Physics().ObjectCount(), 2);
    // And a body added to the piece takes it over.
    auto* own = piece->AddComponent<engine::Rigidbody>();
    EXPECT_EQ(piece->GetComponent<engine::Collider>()->GetAttachedRigidbody(), own);
    // Still two: the new body replaces the piece's static object instead of adding to it.
    EXPECT_EQ(Physics().ObjectCount(), 2);
    StepPhysics(5);
    EXPECT_LT(piece->GetTransform()->GetPosition().y, 50.0f) << "the piece falls on its own now";
}

}  // namespace
