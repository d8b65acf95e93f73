#pragma once
// Builds the particle effects of the game: the one-shot effects the particle manager creates by id
// ("car_explosion", "bolts", "smoke_small" and the crate bursts), the engine smoke and fire of a car's
// damage-particle holder, and the contact-spark system of the pooled sparks.
#include <string>
#include <vector>

#include "engine/base/color.h"

namespace engine {
class GameObject;
class ParticleSystem;
class World;
}  // namespace engine

namespace Vosk::FX::Particles {
class ParticleManager;
struct ParticleData;
}  // namespace Vosk::FX::Particles

// Particle ids of the crate bursts, one per crate kind (a crate template names its own in m_takeParticle).
namespace CrateParticleIds {
inline constexpr const char* Heal = "crate_heal";
inline constexpr const char* Size = "crate_size";
inline constexpr const char* Gun = "crate_gun";
inline constexpr const char* Ball = "crate_ball";
inline constexpr const char* Random = "crate_random";
}  // namespace CrateParticleIds

// Every particle id the game creates, in the order of "ParticleIds".
const std::vector<std::string>& GameParticleIds();

// Builds one template per id of GameParticleIds (registered with the world as "particle_<id>") and
// returns the manager's entries for them. Building twice reuses the registered templates.
std::vector<Vosk::FX::Particles::ParticleData> BuildParticleTemplates(engine::World& world);
// Fills the manager's list with BuildParticleTemplates (set before the manager's object is activated,
// or at any time after: lookups read the list on every call).
void ConfigureParticleManager(Vosk::FX::Particles::ParticleManager& manager, engine::World& world);

// Adds "SmokeWhite", "SmokeBlack" and "Fire" below a car's damage-particle holder: looping, not playing
// until the damage model starts them, simulated in world space so the smoke trails behind the car.
void AddDamageParticleSystems(engine::GameObject& holder);
// The contact-spark system: not looping, no emission of its own (the sparks emit their bursts).
engine::ParticleSystem* AddContactSparkSystem(engine::GameObject& node);
