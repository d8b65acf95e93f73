/*
 * Runs one scripted scene twice and compares the resulting poses byte for byte. RunPile builds a
 * new World on each call and returns plain floats, so the results outlive the bodies they were
 * read from. The scene, the pushes and the step length follow from loop counters and constants, so
 * two calls differ only if the simulation itself does.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"

namespace {

using engine::Vector3;

// A pile of spheres and boxes dropped onto a floor, stepped `steps` times; returns every body's pose.
std::vector<float> RunPile(int steps) {
    engine::World world;
    engine::GameObject* floor = world.CreateGameObject("Floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({30, 1, 30});
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < 30; ++i) {
        engine::GameObject* go = world.CreateGameObject("Body" + std::to_string(i));
        // Bodies cycle through a 3 by 3 grid while climbing 0.8 each: body 5 starts at (0.6, 5,
        // 0).
        go->GetTransform()->SetPosition(
            {(i % 3) * 0.6f - 0.6f, 1.0f + i * 0.8f, ((i / 3) % 3) * 0.6f - 0.6f});
        go->GetTransform()->SetRotation(engine::Math::Euler(i * 7.0f, i * 13.0f, i * 3.0f));
        if (i % 2)
            go->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
        else
            go->AddComponent<engine::BoxCollider>()->SetSize({0.7f, 0.5f, 0.9f});
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->SetMass(1.0f + i % 4);
        bodies.push_back(body);
    }
    for (int s = 0; s < steps; ++s) {
        // One body is pushed per step, in turn, so 300 steps give each of the 30 bodies ten
        // impulses.
        bodies[s % bodies.size()]->AddForce({0.5f, 0, -0.3f}, engine::ForceMode::Impulse);
        world.Step(0.02f);
    }
    std::vector<float> poses;
    for (engine::Rigidbody* body : bodies) {
        const Vector3 p = body->GetTransform()->GetPosition();
        const engine::Quaternion q = body->GetTransform()->GetRotation();
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}

TEST(PhysicsDeterminism, TwoWorldsWithTheSameInputsGiveBitIdenticalPoses) {
    const std::vector<float> first = RunPile(300);
    const std::vector<float> second = RunPile(300);
    ASSERT_EQ(first.size(), second.size());
    // Compares bits without a tolerance, so even 0.0 against -0.0 fails. The size check must come
    // first, as both buffers are read over first's length.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // And the pile did move: the comparison is not between two untouched scenes.
    const std::vector<float> start = RunPile(0);
    EXPECT_NE(std::memcmp(first.data(), start.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
