#pragma once
// A car world with the combat parts: car templates equipped with the damage model, zones, contact
// handler and skid marks; the pool with the combat items; the particle manager with every template; a
// verbose haptic manager (its log lines count the impacts); and helpers to hit a car's zones.
#include <cmath>
#include <string>
#include <vector>

#include "core/pool/pool.h"
#include "engine/physics/box_collider.h"
#include "fx/haptic_manager.h"
#include "fx/particle_manager.h"
#include "prefabs/cars/car_templates.h"
#include "prefabs/particles/combat_pool_items.h"
#include "prefabs/particles/particle_templates.h"
#include "vehicles/car.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_damages_setup.h"
#include "vehicles/car_fixture.h"
#include "vehicles/pilot.h"

namespace derby::test {

class CombatTest : public CarTest {
protected:
    CombatTest() {
        for (const std::string& id : CarTemplateIds())
            AddCombatComponents(*World().GetTemplate(id));

        engine::GameObject* poolObject = World().CreateGameObject("Pool");
        poolObject->SetActive(false);
        m_pool = poolObject->AddComponent<Vosk::Tools::Pool::Pool>();
        m_pool->m_pooledItems = BuildCombatPoolItems(World());
        poolObject->SetActive(true);

        engine::GameObject* particlesObject = World().CreateGameObject("ParticleManager");
        particlesObject->SetActive(false);
        m_particles = particlesObject->AddComponent<Vosk::FX::Particles::ParticleManager>();
        ConfigureParticleManager(*m_particles, World());
        particlesObject->SetActive(true);

        m_haptics = World().CreateGameObject("HapticManager")->AddComponent<Vosk::FX::HapticManager>();
        m_haptics->m_verbose = true;
    }

    // A car with a pilot named `login`, a damage multiplier of 1 and a colour of its own.
    Car* SpawnCombatCar(const std::string& login, engine::Vector3 position, bool player = false) {
        Car* car = SpawnCar("car_rally", position);
        PilotOf(car)->SetLogin(login);
        car->SetPlayer(player);
        car->InitStats(car->GetMaxVelocity(), car->GetAcceleration(), car->GetSteering(), 1.0f);
        car->SetColor(engine::Color(0.2f, 0.4f, 0.9f));
        return car;
    }

    static CarDamagePoint* Zone(Car* car, const std::string& name) {
        return car->GetDamages()->GetPointByName(name);
    }
    static engine::Vector3 ZonePosition(Car* car, const std::string& name) {
        return Zone(car, name)->GetTransform()->GetPosition();
    }
    // Damage straight into a zone through the damage model (multiplier applies).
    static void Damage(Car* car, const std::string& zone, float amount) {
        car->GetDamages()->AddDamage(ZonePosition(car, zone), amount);
    }
    // Takes an intact zone to exactly `condition` (> 0) by halving hits: each subtraction is exact in
    // floats, so boundary values are hit on the dot.
    static void ReachCondition(Car* car, const std::string& zone, float condition) {
        float current = 1.0f;
        while (current * 0.5f >= condition) {
            Damage(car, zone, current * 0.5f);
            current *= 0.5f;
        }
        if (current > condition) Damage(car, zone, current - condition);
    }

    size_t HapticCount(const char* pattern) const {
        size_t n = 0;
        for (const engine::LogEntry& e : m_log.Entries()) {
            if (e.Message.find(std::string("Haptic vibration : ") + pattern) != std::string::npos) ++n;
        }
        return n;
    }
    // Sparks handed out by the pool and not yet back.
    int SparksOut() const { return c_poolSparkAmount - m_pool->CountPooled("car_part"); }

    Vosk::Tools::Pool::Pool* m_pool = nullptr;
    Vosk::FX::Particles::ParticleManager* m_particles = nullptr;
    Vosk::FX::HapticManager* m_haptics = nullptr;
};

}  // namespace derby::test
