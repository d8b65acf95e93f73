// Cost of one physics step (0.02 s) for N spheres and N boxes (2N bodies) resting spread out on a box
// floor, each nudged by a small impulse every step so that none falls asleep (like cars being driven).
//  BM_BareBulletStep   btDiscreteDynamicsWorld used directly: the baseline a game frame is compared to
//  BM_EngineStep       the same bodies as Rigidbody + collider components, one World::Step per step
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"

namespace {

constexpr float c_dt = 0.02f;
constexpr int c_warmupSteps = 50;

// Grid cell of body i: pairs of a sphere and a box side by side, 3 units apart.
void CellOf(int i, float& x, float& z) {
    const int columns = 15;
    x = static_cast<float>(i % columns) * 3.0f - 21.0f;
    z = static_cast<float>(i / columns) * 3.0f - 21.0f;
}

// Alternating nudge so the bodies keep moving without drifting away.
float Nudge(long step, int i) {
    return ((step + i) % 2 == 0) ? 0.05f : -0.05f;
}

struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& position) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(position);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    explicit BareWorld(int pairs) {
        world.setGravity(btVector3(0, -9.81f, 0));
        Add(new btBoxShape(btVector3(30, 0.5f, 30)), 0, btVector3(0, -0.5f, 0));
        for (int i = 0; i < pairs; ++i) {
            float x, z;
            CellOf(i, x, z);
            Add(new btSphereShape(0.5f), 1, btVector3(x, 0.5f, z));
            Add(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 1, btVector3(x + 1.5f, 0.5f, z));
        }
    }
    ~BareWorld() {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
    void Step(long step) {
        for (size_t i = 1; i < bodies.size(); ++i) {
            bodies[i]->activate();  // as the engine's AddForce does: a nudged body stays awake
            bodies[i]->applyCentralImpulse(btVector3(Nudge(step, static_cast<int>(i)), 0, 0));
        }
        world.stepSimulation(c_dt, 0);
    }
};

void BM_BareBulletStep(benchmark::State& state) {
    BareWorld bare(static_cast<int>(state.range(0)));
    long step = 0;
    for (; step < c_warmupSteps; ++step)
        bare.Step(step);
    for (auto _ : state)
        bare.Step(step++);
    state.counters["bodies"] = static_cast<double>(bare.bodies.size() - 1);
}

void BM_EngineStep(benchmark::State& state) {
    const int pairs = static_cast<int>(state.range(0));
    engine::World world;
    engine::GameObject* floor = world.CreateGameObject("Floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < pairs; ++i) {
        float x, z;
        CellOf(i, x, z);
        engine::GameObject* sphere = world.CreateGameObject("Sphere");
        sphere->GetTransform()->SetPosition({x, 0.5f, z});
        sphere->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        bodies.push_back(sphere->AddComponent<engine::Rigidbody>());
        engine::GameObject* box = world.CreateGameObject("Box");
        box->GetTransform()->SetPosition({x + 1.5f, 0.5f, z});
        box->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
        bodies.push_back(box->AddComponent<engine::Rigidbody>());
    }
    for (engine::Rigidbody* body : bodies) {
        body->SetAngularDrag(0.0f);  // as the bare world: no damping
        body->SetMaxAngularVelocity(1e6f);
    }
    auto step = [&](long s) {
        for (size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->AddForce({Nudge(s, static_cast<int>(i) + 1), 0, 0}, engine::ForceMode::Impulse);
        world.Step(c_dt);
    };
    long s = 0;
    for (; s < c_warmupSteps; ++s)
        step(s);
    for (auto _ : state)
        step(s++);
    state.counters["bodies"] = static_cast<double>(bodies.size());
}

BENCHMARK(BM_BareBulletStep)->Arg(20)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineStep)->Arg(20)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
