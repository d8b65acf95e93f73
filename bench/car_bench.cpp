// Cost of one game frame with N driving cars (every car hook, the physics step with contacts and
// triggers, the ground probes) against a bare Bullet step of the same bodies built directly in a
// btDiscreteDynamicsWorld: N rolling spheres and N kinematic boxes that follow them over one box floor.
// Each frame is exactly one fixed step (0.02 s).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/physics_system.h"
#include "engine/scene/world.h"
#include "prefabs/cars/car_templates.h"
#include "prefabs/test_arena.h"
#include "scenarios/swerving_pilot.h"
#include "vehicles/car.h"

namespace {

using engine::Vector3;
namespace Math = engine::Math;

constexpr float c_step = 0.02f;

// Arena radius that keeps the density of the 20-car arena.
float ArenaRadius(int cars) {
    return 100.0f * std::sqrt(std::max(1.0f, cars / 20.0f));
}

// A world with the arena and `count` started cars, warmed up for a second of driving.
struct GameScene {
    engine::World World;
    std::vector<Car*> Cars;

    // Without `sensors`, every car's sensors root is switched off (as on the player's car).
    explicit GameScene(int count, bool sensors = true) {
        World.MakeCurrent();
        World.GetSystem<engine::PhysicsSystem>();
        RegisterCarTemplates(World);
        TestArenaLayout layout;
        layout.Radius = ArenaRadius(count);
        layout.WithRamp = false;
        World.AddToScene(BuildTestArena(layout));
        const auto& ids = CarTemplateIds();
        for (int i = 0; i < count; ++i) {
            float a = 2.0f * Math::Pi * i / count;
            float r = 0.6f * layout.Radius;
            engine::GameObject* go = World.Instantiate(*World.GetTemplate(ids[i % ids.size()]));
            go->GetTransform()->SetPosition(Vector3(r * std::cos(a), 0.0f, r * std::sin(a)));
            go->AddComponent<derby::scenarios::SwervingPilot>()->m_rimRadius = 0.7f * layout.Radius;
            Car* car = go->GetComponent<Car>();
            car->Reset();
            if (!sensors) car->GetSensorsRoot()->GetGameObject()->SetActive(false);
            Cars.push_back(car);
        }
        World.Step(c_step);
        for (Car* car : Cars)
            car->StartGame();
        for (int i = 0; i < 50; ++i)
            World.Step(c_step);
    }
    void Frame() { World.Step(c_step); }
};

// The same bodies in plain Bullet: per car a dynamic sphere driven along a wandering heading and a
// kinematic box moved onto it every step, over one static box floor. With `triggers`, each car also
// carries the trigger volumes of a game car (its six sensors in one compound, and the car's own
// trigger), moved with the box every step, with the same layer filtering.
// With `sweep`, the broad phase is Bullet's own sweep and prune over the game's world bounds (the kind
// the game keeps for its deterministic pair order; the game's drops the ray tree), instead of Bullet's
// dynamic tree.
struct BareScene {
    static std::unique_ptr<btBroadphaseInterface> MakeBroadphase(bool sweep) {
        if (!sweep) return std::make_unique<btDbvtBroadphase>();
        const btVector3 half(20000.0f, 20000.0f, 20000.0f);
        return std::make_unique<bt32BitAxisSweep3>(-half, half, 1u << 16);
    }
    btDefaultCollisionConfiguration Configuration;
    btCollisionDispatcher Dispatcher{&Configuration};
    std::unique_ptr<btBroadphaseInterface> Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    btDiscreteDynamicsWorld World;
    std::vector<std::unique_ptr<btCollisionShape>> Shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> States;
    std::vector<std::unique_ptr<btRigidBody>> Bodies;
    std::vector<btRigidBody*> Spheres, Boxes;
    std::vector<float> Headings;
    std::vector<std::unique_ptr<btCollisionObject>> Triggers;  // two per car, in car order
    std::vector<btTransform> TriggerOffsets;                   // in the box's frame
    float Radius;

    btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at, int group, int mask) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        States.push_back(
            std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        Bodies.push_back(std::make_unique<btRigidBody>(mass, States.back().get(), shape, inertia));
        World.addRigidBody(Bodies.back().get(), group, mask);
        return Bodies.back().get();
    }

    BareScene(int count, bool triggers, bool sweep = false)
        : Broadphase(MakeBroadphase(sweep)),
          World(&Dispatcher, Broadphase.get(), &Solver, &Configuration),
          Radius(ArenaRadius(count)) {
        enum { Ground = 1, Sphere = 2, Box = 4, Sensor = 8, CarTrigger = 16 };
        World.setGravity(btVector3(0, -9.81f, 0));
        Shapes.push_back(std::make_unique<btBoxShape>(btVector3(Radius, 1.0f, Radius)));
        Add(Shapes.back().get(), 0.0f, btVector3(0, -1, 0), Ground, Sphere | Box);
        Shapes.push_back(std::make_unique<btSphereShape>(0.6f));
        btCollisionShape* sphere = Shapes.back().get();
        Shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.65f, 1.95f)));
        btCollisionShape* box = Shapes.back().get();
        for (int i = 0; i < count; ++i) {
            float a = 2.0f * Math::Pi * i / count, r = 0.6f * Radius;
            btVector3 p(r * std::cos(a), 0.6f, r * std::sin(a));
            btRigidBody* s = Add(sphere, 120.0f, p, Sphere, Ground);
            s->setFriction(3.0f);
            s->setActivationState(DISABLE_DEACTIVATION);
            btRigidBody* b = Add(box, 0.0f, p + btVector3(0, 0.05f, 0), Box, Box | Ground);
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
            Spheres.push_back(s);
            Boxes.push_back(b);
            Headings.push_back(a + Math::Pi);
            if (triggers) AddTriggers(Sensor, CarTrigger);
        }
        for (int i = 0; i < 50; ++i)
            Frame();
    }
    // The rally car's sensor boxes (centre, half extents) and its body-sized trigger, in the box's frame.
    void AddTriggers(int sensorGroup, int carTriggerGroup) {
        struct Volume {
            btVector3 Center, Half;
            bool Sensor;
        };
        const Volume volumes[] = {
            {{0, 1.0f, 7.95f}, {0.9f, 0.8f, 5.0f}, true},
            {{-3.4f, 1.0f, 5.95f}, {1.5f, 0.8f, 4.0f}, true},
            {{3.4f, 1.0f, 5.95f}, {1.5f, 0.8f, 4.0f}, true},
            {{0, 1.0f, 3.5f}, {0.9f, 0.8f, 1.25f}, true},
            {{-2.2f, 1.0f, 0.98f}, {1.0f, 0.8f, 1.5f}, true},
            {{2.2f, 1.0f, 0.98f}, {1.0f, 0.8f, 1.5f}, true},
            {{0, 0.77f, 0}, {0.9f, 0.65f, 1.95f}, false},
        };
        // As in the game, the six sensors ride as one compound; the car's trigger is an object of its own.
        auto sensors = std::make_unique<btCompoundShape>(true, 6);
        for (const Volume& v : volumes) {
            Shapes.push_back(std::make_unique<btBoxShape>(v.Half));
            const btTransform offset(btQuaternion::getIdentity(), v.Center);
            if (v.Sensor)
                sensors->addChildShape(offset, Shapes.back().get());
            else
                AddTrigger(Shapes.back().get(), offset, carTriggerGroup, sensorGroup);
        }
        Shapes.push_back(std::move(sensors));
        AddTrigger(Shapes.back().get(), btTransform::getIdentity(), sensorGroup, carTriggerGroup);
    }
    void AddTrigger(btCollisionShape* shape, const btTransform& offset, int group, int mask) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        World.addCollisionObject(object.get(), group, mask);
        Triggers.push_back(std::move(object));
        TriggerOffsets.push_back(offset);
    }
    void Frame() {
        const size_t perCar = Spheres.empty() ? 0 : Triggers.size() / Spheres.size();
        for (size_t i = 0; i < Spheres.size(); ++i) {
            Headings[i] += 0.02f;
            const btVector3 p = Spheres[i]->getCenterOfMassPosition();
            if (p.x() * p.x() + p.z() * p.z() > 0.49f * Radius * Radius)
                Headings[i] = std::atan2(-p.z(), -p.x());
            const btVector3 v(30.0f * std::cos(Headings[i]), Spheres[i]->getLinearVelocity().y(),
                              30.0f * std::sin(Headings[i]));
            Spheres[i]->setLinearVelocity(v);
            btTransform t(btQuaternion(btVector3(0, 1, 0), -Headings[i]), p - btVector3(0, 0.55f, 0));
            Boxes[i]->getMotionState()->setWorldTransform(t);
            for (size_t k = 0; k < perCar; ++k) {
                btCollisionObject* trigger = Triggers[i * perCar + k].get();
                trigger->setWorldTransform(t * TriggerOffsets[i * perCar + k]);
                World.updateSingleAabb(trigger);
            }
        }
        World.stepSimulation(c_step, 1, c_step);
    }
    ~BareScene() {
        for (auto& trigger : Triggers)
            World.removeCollisionObject(trigger.get());
        for (auto& body : Bodies)
            World.removeRigidBody(body.get());
    }
};

void BM_CarGameFrame(benchmark::State& state) {
    GameScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        scene.Frame();
    int alive = 0;
    for (Car* car : scene.Cars)
        alive += car->Alive() ? 1 : 0;
    state.counters["cars"] = static_cast<double>(alive);
    state.counters["us_per_car"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CarGameFrame)->Arg(20)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// Second argument: 1 with the cars' trigger volumes, 0 with spheres and boxes only.
void BM_CarBareBulletStep(benchmark::State& state) {
    BareScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        scene.Frame();
    state.counters["us_per_car"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CarBareBulletStep)
    ->ArgsProduct({{20, 100, 200}, {0, 1}})
    ->ArgNames({"cars", "triggers"})
    ->Unit(benchmark::kMicrosecond);

// Both, interleaved in one run, so that the ratio is measured under the same machine load. Second
// argument: 0 compares the full game frame with spheres and boxes only; 1 compares it with the same
// bodies plus the cars' trigger volumes; 2 compares a game frame whose cars have their sensors off
// with spheres and boxes only; 3 is 0 with the bare bodies in Bullet's sweep and prune, which tells the
// game's own work from the choice of broad phase.
void BM_CarGameToBareRatio(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int variant = static_cast<int>(state.range(1));
    GameScene game(count, variant != 2);
    BareScene bare(count, variant == 1, variant == 3);
    double gameSeconds = 0.0, bareSeconds = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < 10; ++i)
            game.Frame();
        auto t1 = Clock::now();
        for (int i = 0; i < 10; ++i)
            bare.Frame();
        auto t2 = Clock::now();
        gameSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = 10.0 * static_cast<double>(state.iterations());
    state.counters["game_us"] = gameSeconds / frames * 1e6;
    state.counters["bare_us"] = bareSeconds / frames * 1e6;
    state.counters["ratio"] = bareSeconds > 0.0 ? gameSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_CarGameToBareRatio)
    ->ArgsProduct({{20, 100, 200}, {0, 1, 2, 3}})
    ->ArgNames({"cars", "variant"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
