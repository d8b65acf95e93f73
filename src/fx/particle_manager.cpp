/*
 * Creates copies of particle effects chosen by string id. Awake loads the list of valid ids; both
 * CreateParticle overloads look up a template through GetParticleTemplate and hand it to Spawn,
 * one with a position in the world, the other with a position relative to a given parent. Callers
 * must expect null, which is the answer when no template is found.
 */
#include "fx/particle_manager.h"

#include "engine/base/log.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"

namespace Vosk::FX::Particles {

void ParticleManager::Awake() {
    SingletonMB::Awake();
    m_ids = Core::IdList::Load("ParticleIds");
    if (!m_ids) engine::Log::Error("ParticleIds file not found in Resources");
}

// An id has to pass two gates: it must be in the id list and have an entry in m_particlesList.
// Missing the first logs a warning, missing the second returns null silently. If entries share an
// id, the first one wins.
engine::ParticleSystem* ParticleManager::GetParticleTemplate(const std::string& id) const {
    // Without the id list nothing can be validated: every request is refused with the same warning.
    if (!m_ids || !m_ids->Exists(id)) {
        engine::Log::Warning(id + " is not registered in ParticleIds file");
        return nullptr;
    }
    for (const ParticleData& data : m_particlesList) {
        if (data.Id == id) return data.Template;
    }
    return nullptr;
}

engine::ParticleSystem* ParticleManager::CreateParticle(const std::string& id,
                                                        const engine::Vector3& position, bool selfDestruct) {
    engine::ParticleSystem* particleTemplate = GetParticleTemplate(id);
    if (!particleTemplate) return nullptr;
    // Effects placed in the world become children of the manager's own transform.
    return Spawn(particleTemplate, GetTransform(), position, false, selfDestruct);
}

engine::ParticleSystem* ParticleManager::CreateParticle(const std::string& id, engine::Transform* parent,
                                                        const engine::Vector3& localPosition,
                                                        bool selfDestruct) {
    engine::ParticleSystem* particleTemplate = GetParticleTemplate(id);
    if (!particleTemplate) return nullptr;
    return Spawn(particleTemplate, parent, localPosition, true, selfDestruct);
}

engine::ParticleSystem* ParticleManager::Spawn(engine::ParticleSystem* particleTemplate,
                                               engine::Transform* parent, const engine::Vector3& position,
                                               bool local, bool selfDestruct) {
    engine::World* world = GetWorld();
    engine::GameObject* source = particleTemplate->GetGameObject();
    if (!world || !source) return nullptr;
    engine::GameObject* copy = nullptr;
    if (local) {
        copy = world->Instantiate(*source, parent, false);
        engine::Transform* t = copy->GetTransform();
        // The template's own scale and rotation are dropped here: one scaled to 2 comes out with
        // local scale 1, and then takes on whatever scale and rotation its parent has.
        t->SetLocalPosition(position);
        t->SetLocalScale(engine::Math::One3);
        t->SetLocalRotation(engine::Math::Identity);
    } else {
        copy = world->Instantiate(*source, position, engine::Math::Identity, parent);
    }
    // The template's particle system may sit below the template's root: find the matching copy.
    engine::ParticleSystem* system = copy->GetComponentInChildren<engine::ParticleSystem>(true);
    if (!system) return nullptr;
    // Set on the copy, so the template keeps its own stop action. Without selfDestruct the copy
    // keeps the action it inherited, and removing the effect may be up to the caller.
    if (selfDestruct) system->StopAction = engine::ParticleStopAction::Destroy;
    return system;
}

}  // namespace Vosk::FX::Particles
