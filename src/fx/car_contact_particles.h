#pragma once
// The pooled burst of sparks (pool id "car_part") thrown at a contact point in the colour of the car
// that was hit. It returns itself to the pool when its particle system has stopped.
#include "core/pool/poolable.h"
#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/scene/event.h"

namespace engine {
class ParticleSystem;
}

class CarContactParticles : public engine::ComponentOf<CarContactParticles, Vosk::Tools::Pool::Poolable> {
public:
    static constexpr const char* c_poolId = "car_part";
    // Contacts with less force (walls, grazes) throw the small burst.
    static constexpr float c_strongForce = 0.1f;
    static constexpr int c_smallBurst = 5;
    static constexpr int c_largeBurst = 20;

    CarContactParticles() { m_poolId = c_poolId; }
    CarContactParticles(const CarContactParticles& other) : ComponentOf(other) {}

    // One burst at `position` in `color`: 5 particles when force < 0.1, else 20.
    void Init(const engine::Color& color, const engine::Vector3& position, float force);
    void PoolRelease() override;
    engine::ParticleSystem* GetSystem() const { return m_system; }

private:
    void Link();
    engine::ParticleSystem* m_system = nullptr;
    engine::EventSubscription<engine::ParticleSystem*> m_stopped;
};
