#pragma once
// A fresh World with its physics system and builders for the small scenes the physics tests use. Frames
// are stepped at exactly one fixed step (0.02 s) each.
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/test_world.h"

namespace derby::test {

class PhysicsTest : public WorldTest {
protected:
    engine::PhysicsSystem& Physics() { return World().GetSystem<engine::PhysicsSystem>(); }

    // One frame holding exactly one physics step.
    void StepPhysics(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            World().Step(World().GetTime().FixedDeltaTime);
    }

    engine::GameObject* MakeBox(const std::string& name, const engine::Vector3& position,
                                const engine::Vector3& size, int layer = 0) {
        engine::GameObject* go = World().CreateGameObject(name);
        go->SetLayer(layer);
        go->GetTransform()->SetPosition(position);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        return go;
    }
    // The 40 x 1 x 40 floor whose top face is at y = 0.
    engine::GameObject* MakeFloor(int layer = 0) {
        return MakeBox("Floor", {0, -0.5f, 0}, {40, 1, 40}, layer);
    }
    engine::Rigidbody* MakeBall(const std::string& name, const engine::Vector3& position, float radius = 0.5f,
                                float mass = 1.0f, int layer = 0) {
        engine::GameObject* go = World().CreateGameObject(name);
        go->SetLayer(layer);
        go->GetTransform()->SetPosition(position);
        go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->SetMass(mass);
        return body;
    }
    engine::Rigidbody* MakeBoxBody(const std::string& name, const engine::Vector3& position,
                                   const engine::Vector3& size, float mass = 1.0f, int layer = 0) {
        engine::GameObject* go = MakeBox(name, position, size, layer);
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->SetMass(mass);
        return body;
    }
};

}  // namespace derby::test
