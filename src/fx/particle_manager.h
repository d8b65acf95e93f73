#pragma once
// Creates one-shot particle effects by id: looks the id up in its list of templates, copies the template
// at a world position (or under a parent) and, when asked, lets the copy destroy itself once its
// particles have stopped. Ids must be in the "ParticleIds" list.
#include <optional>
#include <string>
#include <vector>

#include "core/id_list.h"
#include "core/singleton_mb.h"
#include "engine/base/math.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Vosk::FX::Particles {

// One authored entry: a particle id and the particle system (on a template tree) it copies.
struct ParticleData {
    std::string Id;
    engine::ParticleSystem* Template = nullptr;
};

class ParticleManager : public engine::ComponentOf<ParticleManager, Core::SingletonMB<ParticleManager>> {
public:
    // Authored list; the first entry of an id wins.
    std::vector<ParticleData> m_particlesList;

    // A copy of effect `id` at `position` (world, no rotation) under the manager's object; with
    // selfDestruct it is destroyed when its particles stop. Null for an unknown id (warned) or an id
    // without a template (silent).
    engine::ParticleSystem* CreateParticle(const std::string& id, const engine::Vector3& position,
                                           bool selfDestruct);
    // A copy of effect `id` under `parent` at `localPosition`, unit local scale, no local rotation.
    engine::ParticleSystem* CreateParticle(const std::string& id, engine::Transform* parent,
                                           const engine::Vector3& localPosition, bool selfDestruct);
    // Template of a registered id; null (warned when the id is not in "ParticleIds") otherwise.
    engine::ParticleSystem* GetParticleTemplate(const std::string& id) const;

    const std::optional<Core::IdList>& Ids() const { return m_ids; }

protected:
    void Awake() override;

private:
    engine::ParticleSystem* Spawn(engine::ParticleSystem* particleTemplate, engine::Transform* parent,
                                  const engine::Vector3& position, bool local, bool selfDestruct);

    std::optional<Core::IdList> m_ids;
};

}  // namespace Vosk::FX::Particles
