#pragma once
// A fresh world with the real physics, the six car templates and the test arena; helpers place cars
// with a scripted pilot (a plain Pilot whose commands the test writes every frame).
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "prefabs/cars/car_templates.h"
#include "prefabs/test_arena.h"
#include "support/test_world.h"
#include "vehicles/car.h"
#include "vehicles/pilot.h"

namespace derby::test {

// Writes a speed and a steering command to its car every frame, as a real pilot does.
class ScriptedPilot : public engine::ComponentOf<ScriptedPilot, Pilot> {
public:
    float Speed = 0.0f;
    float Steer = 0.0f;
    bool Drive = true;
    void Update() override {
        if (Drive && m_car && m_car->IsPlaying()) {
            m_car->SetSpeed(Speed);
            m_car->SetSteer(Steer);
        }
    }
};

class CarTest : public WorldTest {
protected:
    CarTest() {
        World().GetSystem<engine::PhysicsSystem>();
        RegisterCarTemplates(World());
        RegisterTestArena(World());
    }

    engine::GameObject* SpawnArena() {
        if (!m_arena) m_arena = World().Instantiate(*World().GetTemplate("test_arena"));
        return m_arena;
    }

    // A car of template `id` with its root at `position` (on the floor: y = 0), reset like the cars
    // manager does (facing the arena centre), with a scripted pilot.
    Car* SpawnCar(const std::string& id = "car_rally", engine::Vector3 position = {0, 0, 0}) {
        SpawnArena();
        engine::GameObject* go = World().Instantiate(*World().GetTemplate(id));
        go->GetTransform()->SetPosition(position);
        go->AddComponent<ScriptedPilot>();
        Car* car = go->GetComponent<Car>();
        car->Reset();
        return car;
    }
    static ScriptedPilot* PilotOf(Car* car) { return car->GetGameObject()->GetComponent<ScriptedPilot>(); }

    // The car's heading as an angle about world up, degrees, clockwise seen from above from +z.
    static float Heading(const Car* car) {
        engine::Vector3 d = car->GetDirection();
        return std::atan2(d.x, d.z) * engine::Math::Rad2Deg;
    }

    engine::GameObject* m_arena = nullptr;
};

}  // namespace derby::test
