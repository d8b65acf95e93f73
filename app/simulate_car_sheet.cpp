#include "app/simulate_car_sheet.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/pool/pool.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "fx/haptic_manager.h"
#include "fx/particle_manager.h"
#include "game/cars_manager.h"
#include "prefabs/cars/car_templates.h"
#include "prefabs/cars/car_tuning.h"
#include "prefabs/particles/combat_pool_items.h"
#include "prefabs/particles/particle_templates.h"
#include "prefabs/test_arena.h"
#include "vehicles/car.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_damages_setup.h"
#include "vehicles/pilot.h"

namespace derby::app {

namespace {

using engine::Vector3;
namespace Math = engine::Math;

constexpr float c_frameTime = 1.0f / 60.0f;
constexpr const char* c_standardCar = "car_rally";
constexpr float c_ramThrottle = 0.6f;
constexpr float c_ramDistance = 14.0f;  // m between the two cars' centres at the start of a ram

// Writes the measurement's commands to its car every frame, as a real pilot does.
class SheetPilot : public engine::ComponentOf<SheetPilot, Pilot> {
public:
    float Speed = 0.0f;
    float Steer = 0.0f;
    void Update() override {
        if (m_car && m_car->IsPlaying()) {
            m_car->SetSpeed(Speed);
            m_car->SetSteer(Steer);
        }
    }
};

// A world with real physics, the six car templates with their combat parts, the test arena, the pool
// and the particles the damage model plays, and a cars manager for the stat ranges.
class SheetWorld {
public:
    explicit SheetWorld(const std::filesystem::path& contentDir) : m_world(Options(contentDir)) {
        m_world.GetSystem<engine::PhysicsSystem>();
        RegisterCarTemplates(m_world);
        RegisterTestArena(m_world);
        for (const std::string& id : CarTemplateIds())
            AddCombatComponents(*m_world.GetTemplate(id));
        engine::GameObject* poolObject = m_world.CreateGameObject("Pool");
        poolObject->SetActive(false);
        auto* pool = poolObject->AddComponent<Vosk::Tools::Pool::Pool>();
        pool->m_pooledItems = BuildCombatPoolItems(m_world);
        poolObject->SetActive(true);
        engine::GameObject* particles = m_world.CreateGameObject("ParticleManager");
        particles->SetActive(false);
        ConfigureParticleManager(*particles->AddComponent<Vosk::FX::Particles::ParticleManager>(), m_world);
        particles->SetActive(true);
        m_world.CreateGameObject("HapticManager")->AddComponent<Vosk::FX::HapticManager>();
        m_cars = m_world.CreateGameObject("CarsManager")->AddComponent<CarsManager>();
        const CarStatRanges ranges = LoadCarTuning().StatRanges;
        m_cars->m_velocityRange = {ranges.VelocityMin, ranges.VelocityMax};
        m_cars->m_accelerationRange = {ranges.AccelerationMin, ranges.AccelerationMax};
        m_cars->m_steeringRange = {ranges.SteeringMin, ranges.SteeringMax};
        m_cars->m_damageMultiplierRange = {ranges.DamageMultiplierMin, ranges.DamageMultiplierMax};
        m_world.Instantiate(*m_world.GetTemplate("test_arena"));
    }

    void Step() { m_world.Step(c_frameTime); }
    void StepSeconds(float seconds) { m_world.StepSeconds(seconds, c_frameTime); }

    // A started car of template `id` at `position` (on the floor) facing `heading`, with the levels.
    Car* StartedCar(const std::string& id, Vector3 position, Vector3 heading, int speed, int steer,
                    int strength) {
        engine::GameObject* go = m_world.Instantiate(*m_world.GetTemplate(id));
        go->GetTransform()->SetPosition(position);
        go->AddComponent<SheetPilot>();
        Car* car = go->GetComponent<Car>();
        car->Reset();
        for (int i = 0; i < 2; ++i)
            Step();
        car->GetCarModel()->SetRotation(Math::LookRotation(heading));
        m_cars->SetCarStats(car, speed, steer, strength);
        car->StartGame();
        return car;
    }
    static SheetPilot* PilotOf(Car* car) { return car->GetGameObject()->GetComponent<SheetPilot>(); }
    static void Remove(Car* car) { engine::DestroyImmediate(car->GetGameObject()); }

private:
    static engine::WorldOptions Options(const std::filesystem::path& contentDir) {
        engine::WorldOptions options;
        options.ContentDir = contentDir;
        return options;
    }
    engine::World m_world;
    CarsManager* m_cars = nullptr;
};

float GroundSpeed(const Car* car) {
    Vector3 v = car->GetVelocity();
    v.y = 0.0f;
    return Math::Magnitude(v);
}

float ConditionLost(const Car* car) {
    float lost = 0.0f;
    for (CarDamagePoint* zone : car->GetDamages()->DamagePoints())
        lost += 1.0f - zone->Condition();
    return lost;
}

// Rounded to 4 significant decimals, so that the sheet reads the same on every run and machine that
// computes the same floats.
double Rounded(double value) {
    return std::round(value * 10000.0) / 10000.0;
}

}  // namespace

std::vector<CarSheetEntry> CarSheetPlan() {
    std::vector<CarSheetEntry> plan;
    for (const std::string& id : CarTemplateIds()) {
        for (int level = 1; level <= 5; ++level)
            plan.push_back({id, level});
    }
    return plan;
}

std::string MeasureCarSheetEntry(const CarSheetEntry& entry, const std::filesystem::path& contentDir) {
    SheetWorld world(contentDir);
    const int level = entry.Level;

    // Full throttle along +x across the arena (200 m of floor) from a standstill.
    Car* car = world.StartedCar(entry.Car, {-88, 0, 30}, Math::Right, level, 1, 1);
    SheetWorld::PilotOf(car)->Speed = 1.0f;
    std::vector<float> speeds;
    for (int frame = 0; frame < 6 * 60 && car->GetPosition().x < 85.0f; ++frame) {
        world.Step();
        speeds.push_back(GroundSpeed(car));
    }
    SheetWorld::Remove(car);
    const float top = speeds.empty() ? 0.0f : *std::max_element(speeds.begin(), speeds.end());
    float timeTo90 = 0.0f;
    for (size_t i = 0; i < speeds.size(); ++i) {
        if (speeds[i] >= 0.9f * top) {
            timeTo90 = static_cast<float>(i + 1) * c_frameTime;
            break;
        }
    }

    // Full lock for half a second after a second at full throttle.
    car = world.StartedCar(entry.Car, {-60, 0, 30}, Math::Right, 1, level, 1);
    SheetWorld::PilotOf(car)->Speed = 1.0f;
    world.StepSeconds(1.0f);
    const Vector3 before = car->GetDirection();
    SheetWorld::PilotOf(car)->Steer = 1.0f;
    world.StepSeconds(0.5f);
    const float turnRate = std::fabs(Math::SignedAngle(before, car->GetDirection(), Math::Up)) / 0.5f;
    SheetWorld::Remove(car);

    // The car rams a standing standard car: the highest ground speed the standard car is knocked to.
    Car* target = world.StartedCar(c_standardCar, {0, 0, 30}, Math::Forward, 1, 1, 1);
    Car* rammer = world.StartedCar(entry.Car, {-c_ramDistance, 0, 30}, Math::Right, 1, 1, level);
    SheetWorld::PilotOf(rammer)->Speed = c_ramThrottle;
    float push = 0.0f;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        world.Step();
        push = std::max(push, GroundSpeed(target));
    }
    SheetWorld::Remove(target);
    SheetWorld::Remove(rammer);

    // A standard car rams the standing car: the condition it loses in one blow, once both settle.
    Car* victim = world.StartedCar(entry.Car, {0, 0, 30}, Math::Forward, 1, 1, level);
    rammer = world.StartedCar(c_standardCar, {-c_ramDistance, 0, 30}, Math::Right, 1, 1, 1);
    SheetWorld::PilotOf(rammer)->Speed = c_ramThrottle;
    for (int frame = 0; frame < 3 * 60 && ConditionLost(victim) == 0.0f; ++frame)
        world.Step();
    SheetWorld::PilotOf(rammer)->Speed = 0.0f;
    world.StepSeconds(0.5f);
    const float damage = ConditionLost(victim);

    nlohmann::ordered_json line = {{"car", entry.Car},
                                   {"level", level},
                                   {"top_speed", Rounded(top)},
                                   {"time_to_90", Rounded(timeTo90)},
                                   {"turn_rate", Rounded(turnRate)},
                                   {"push_given", Rounded(push)},
                                   {"damage_taken", Rounded(damage)}};
    return line.dump();
}

}  // namespace derby::app
