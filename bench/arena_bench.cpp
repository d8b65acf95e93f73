// Cost of one physics step (0.02 s) with twenty rolling spheres (the cars' driving spheres) crossing each
// arena, against the same spheres on a plain box floor. The arenas' ramps, bumps, wall rings and skins are
// many static shapes; this shows what they add per step.
//  BM_ArenaStep/0   plain box floor (baseline)
//  BM_ArenaStep/1-4 arena_bowl, arena_crater, arena_plateau, arena_pit
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"
#include "prefabs/arenas/arena_templates.h"

namespace {

constexpr int c_spheres = 20;

void BM_ArenaStep(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    engine::World world;
    world.GetSystem<engine::PhysicsSystem>();
    float spawn = 56.0f;
    if (which == 0) {
        engine::GameObject* floor = world.CreateGameObject("Floor");
        floor->SetLayer(engine::LayerMask::NameToLayer("Ground"));
        auto* box = floor->AddComponent<engine::BoxCollider>();
        box->SetSize({200.0f, 4.0f, 200.0f});
        box->SetCenter({0.0f, -2.0f, 0.0f});
    } else {
        RegisterArenaTemplates(world);
        const std::string& id = ArenaTemplateIds()[static_cast<size_t>(which - 1)];
        world.Instantiate(*world.GetTemplate(id));
        const float spawns[] = {56.0f, 72.0f, 80.0f, 88.0f};
        spawn = spawns[which - 1];
        state.SetLabel(id);
    }
    // Spheres on the start circle, each pushed toward the far side and back so they cross the features.
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < c_spheres; ++i) {
        const float a = 2.0f * engine::Math::Pi * i / c_spheres;
        engine::GameObject* go = world.CreateGameObject("Sphere");
        go->SetLayer(engine::LayerMask::NameToLayer("CarSphere"));
        go->GetTransform()->SetPosition({std::cos(a) * spawn * 0.9f, 0.6f, std::sin(a) * spawn * 0.9f});
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->SetMass(120.0f);
        go->AddComponent<engine::SphereCollider>()->SetRadius(0.6f);
        bodies.push_back(body);
    }
    long step = 0;
    auto push = [&]() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            const engine::Vector3 p = bodies[i]->GetTransform()->GetPosition();
            // Toward the centre while outside half the circle, so they keep driving across.
            engine::Vector3 toCentre = engine::Math::Normalized(engine::Vector3(-p.x, 0.0f, -p.z));
            if (std::hypot(p.x, p.z) < spawn * 0.3f) toCentre = -toCentre;
            bodies[i]->AddForce(toCentre * 0.4f, engine::ForceMode::VelocityChange);
        }
        world.Step(0.02f);
        ++step;
    };
    for (int i = 0; i < 50; ++i)
        push();
    for (auto _ : state)
        push();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArenaStep)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
