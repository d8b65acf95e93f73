#pragma once
// Puts car combat into a game scene: equips every car template with its combat parts, adds the pooled
// wheels, sparks and scorch marks to the pool, and creates the particle manager with every effect.
namespace engine {
class World;
}
namespace Vosk::Tools::Pool {
class Pool;
}
namespace Vosk::FX::Particles {
class ParticleManager;
}

// Call once after the car templates are registered and the pool exists (its object active). Returns the
// particle manager (a new root object "ParticleManager").
Vosk::FX::Particles::ParticleManager* InstallCombat(engine::World& world, Vosk::Tools::Pool::Pool& pool);
