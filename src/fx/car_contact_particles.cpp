/*
 * Plays one burst per Init and gives the object up once its particle system reports a stop. Link
 * finds the system and subscribes to that report; it runs on the first Init and is kept for later
 * reuse.
 */
#include "fx/car_contact_particles.h"

#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/render/particle_system.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

void CarContactParticles::Link() {
    m_system = GetComponentInChildren<engine::ParticleSystem>(true);
    if (!m_system) {
        engine::Log::Warning("[CarContactParticles] " + GetGameObject()->GetName() +
                             " has no particle system");
        return;
    }
    m_system->StopAction = engine::ParticleStopAction::Callback;
    m_stopped = engine::EventSubscription<engine::ParticleSystem*>(
        m_system->OnStopped, [this](engine::ParticleSystem*) {
            // With no pool to go back to, the object is destroyed instead.
            if (auto* pool = Vosk::Tools::Pool::Pool::Instance())
                pool->PoolObject(this);
            else if (engine::World* world = GetWorld())
                world->Destroy(GetGameObject());
        });
}

void CarContactParticles::Init(const engine::Color& color, const engine::Vector3& position, float force) {
    // After a failed Link the pointer is still null, so the next Init searches again.
    if (!m_system) Link();
    GetTransform()->SetPosition(position);
    if (!m_system) return;
    m_system->SetStartColor(color);
    m_system->Emit(force < c_strongForce ? c_smallBurst : c_largeBurst);
}

void CarContactParticles::PoolRelease() {
    // Clearing live particles as well keeps them from showing up in the next use.
    if (m_system) m_system->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
}
