#pragma once
// Pulls the canvas particles of its object (and optionally of its children) towards a target rectangle
// once they have lived a share of their life, and ends those that fly past it: coins bursting from a
// reward fly into the wallet this way.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/ui_particle_system.h"

namespace engine {
class RectTransform;
}

namespace Vosk::UI {

class UIParticleTargetFollow : public engine::ComponentOf<UIParticleTargetFollow> {
public:
    static constexpr int c_bufferSize = 1000;  // particles read and written per system and frame

    engine::Ref<engine::RectTransform> m_goal;
    bool m_withChildren = false;
    float m_startLifeRatio = 0.3f;    // share of its life after which a particle is steered
    float m_magnetMultiplier = 1.0f;  // speed added per frame towards the goal, particle units per second

protected:
    void Update() override;

private:
    void Steer(engine::UIParticleSystem& system);

    std::vector<engine::Ref<engine::UIParticleSystem>> m_system;
    bool m_systemsBuilt = false;
    float m_scale = 0.0f;
    // One buffer shared by every instance, made once: steering never allocates per frame.
    static std::vector<engine::UIParticle>& SharedBuffer();
};

}  // namespace Vosk::UI
