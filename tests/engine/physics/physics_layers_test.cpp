/*
 * Checks the layer rules from the settings data through to their effect on moving bodies. Some
 * tests read the layer table and collision matrix after loading, from the game's own content or
 * from a JSON document built in the test. Others change the matrix, a body's layer or gravity
 * through code, step the world and judge by where the bodies end up or how fast they move.
 */
#include "engine/physics/physics_layers.h"

#include <nlohmann/json.hpp>

#include "physics_fixture.h"

namespace {

using derby::test::PhysicsTest;

TEST_F(PhysicsTest, GameContentNamesTheLayersAndTheirPairs) {
    Physics();  // created: content/data/physics.json is read
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
    const engine::LayerTable& layers = World().GetLayers();
    for (const char* name : {"Default", "Ground", "CarCollider", "Wall", "CarTrigger", "Props", "CarSphere",
                             "Sensor", "Bonus", "Bullet", "Debris"})
        EXPECT_GE(layers.NameToLayer(name), 0) << name;
    auto collide = [&](const char* a, const char* b) {
        return Physics().GetLayerCollision(layers.NameToLayer(a), layers.NameToLayer(b));
    };
    EXPECT_TRUE(collide("CarSphere", "Ground"));
    EXPECT_TRUE(collide("CarSphere", "Wall"));
    EXPECT_TRUE(collide("CarSphere", "Props"));
    EXPECT_FALSE(collide("CarSphere", "CarCollider")) << "the rolling sphere never hits its own box";
    EXPECT_FALSE(collide("CarSphere", "CarSphere"));
    EXPECT_TRUE(collide("CarCollider", "CarCollider"));
    EXPECT_TRUE(collide("Wall", "CarCollider")) << "either side may list a pair";
    EXPECT_TRUE(collide("Sensor", "CarTrigger"));
    EXPECT_TRUE(collide("Bonus", "CarTrigger"));
    EXPECT_FALSE(collide("Sensor", "Ground"));
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhichBodiesCollide) {
    MakeFloor(8);
    engine::Rigidbody* passes = MakeBall("Ghost", {0, 2, 0}, 0.5f, 1.0f, 13);
    engine::Rigidbody* lands = MakeBall("Lander", {3, 2, 0}, 0.5f, 1.0f, 9);
    // Both pairs are set explicitly, so the outcome does not hang on what the loaded settings say
    // about these layers.
    Physics().SetLayerCollision(8, 13, false);
    Physics().SetLayerCollision(8, 9, true);
    // 100 steps are 2 s. Free fall from y = 2 would end near -17.6, far below the -2 limit, while
    // the other ball rests with its centre one radius, 0.5, above the floor top.
    StepPhysics(100);
    EXPECT_LT(passes->GetTransform()->GetPosition().y, -2.0f);
    EXPECT_NEAR(lands->GetTransform()->GetPosition().y, 0.5f, 0.03f);

    // A layer change at run time applies from the next step.
    lands->GetGameObject()->SetLayer(13);
    // One more second of fall takes the resting ball from 0.5 to about -4.4.
    StepPhysics(50);
    EXPECT_LT(lands->GetTransform()->GetPosition().y, -2.0f);
}

TEST_F(PhysicsTest, SettingsLoaderReportsFileAndFieldOfBadEntries) {
    // Valid and invalid entries are mixed on purpose. List positions in the messages count from
    // zero: Lava[0] is accepted, Lava[1] is "Nowhere" and Lava[2] is the number 3.
    const nlohmann::json document = nlohmann::json::parse(R"({
        "gravity": [0, -20],
        "layers": { "Lava": 21, "Bad": "x", "Clash": 8 },
        "collisions": { "Lava": ["Lava", "Nowhere", 3], "Unknown": ["Lava"] }
    })");
    // Refused fields do not make the load fail. It returns false further down, where the
    // document's root is an array instead of an object.
    EXPECT_TRUE(Physics().LoadSettings(document, "test_physics.json"));
    for (const char* field : {"'gravity'", "'layers.Bad'", "'layers.Clash'", "'collisions.Lava[1]'",
                              "'collisions.Lava[2]'", "'collisions.Unknown'"})
        EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, std::string("test_physics.json: field ") + field))
            << field;
    // The good parts apply.
    const int lava = World().GetLayers().NameToLayer("Lava");
    EXPECT_EQ(lava, 21);
    EXPECT_TRUE(Physics().GetLayerCollision(lava, lava));
    EXPECT_FALSE(Physics().GetLayerCollision(lava, 0));
    EXPECT_EQ(Physics().GetGravity(), engine::Vector3(0, -9.81f, 0)) << "a bad gravity is not applied";

    EXPECT_FALSE(Physics().LoadSettings(nlohmann::json::array(), "list.json"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "list.json"));
}

TEST_F(PhysicsTest, GravityIsSettable) {
    engine::Rigidbody* ball = MakeBall("Ball", {0, 100, 0});
    Physics().SetGravity({0, 0, 5});
    StepPhysics(1);
    // One step from rest gives 5 * 0.02 = 0.1 along z. The zero y speed shows that the new gravity
    // replaces the old one instead of adding to it.
    EXPECT_NEAR(ball->GetVelocity().z, 5.0f * 0.02f, 1e-5f);
    EXPECT_NEAR(ball->GetVelocity().y, 0.0f, 1e-6f);
}

}  // namespace
