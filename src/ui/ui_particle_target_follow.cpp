/*
 * Steers live canvas particles by editing them in bulk: while a goal is set, Update hands each
 * collected system to Steer, which copies the particles out, changes their velocity and lifetime,
 * and writes them back. The systems are gathered once, on the first Update, so ones added later
 * are not steered. One scale, taken from this object's own system, serves the children's systems
 * too.
 */
#include "ui/ui_particle_target_follow.h"

#include <glm/geometric.hpp>

#include "engine/ui/rect_transform.h"

namespace Vosk::UI {

std::vector<engine::UIParticle>& UIParticleTargetFollow::SharedBuffer() {
    static std::vector<engine::UIParticle> buffer(c_bufferSize);
    return buffer;
}

void UIParticleTargetFollow::Update() {
    if (!m_systemsBuilt) {
        m_systemsBuilt = true;
        if (m_withChildren) {
            for (engine::UIParticleSystem* system : GetComponentsInChildren<engine::UIParticleSystem>(true))
                m_system.emplace_back(system);
        } else if (auto* own = GetComponent<engine::UIParticleSystem>()) {
            m_system.emplace_back(own);
        }
    }
    if (!m_goal) return;
    // Retried each frame while zero, then kept, so later changes to Scale go unnoticed; Steer
    // divides by it.
    if (m_scale == 0.0f) {
        if (auto* own = GetComponent<engine::UIParticleSystem>()) m_scale = own->Scale;
        if (m_scale == 0.0f) return;  // no particle space to steer in
    }
    for (const auto& system : m_system) {
        if (engine::UIParticleSystem* live = system.Get()) Steer(*live);
    }
}

void UIParticleTargetFollow::Steer(engine::UIParticleSystem& system) {
    const engine::Vector3 goalLocal =
        GetTransform()->InverseTransformPoint(m_goal->GetTransform()->GetPosition());
    const engine::Vector2 g = engine::Vector2(goalLocal.x, goalLocal.y) / m_scale;
    std::vector<engine::UIParticle>& buffer = SharedBuffer();
    const int count = system.GetParticles(buffer.data(), c_bufferSize);
    for (int i = 0; i < count; ++i) {
        engine::UIParticle& p = buffer[i];
        // With a 2 s lifetime and 1.5 s left, age is 0.25, under the default 0.3, so the particle
        // is left alone.
        const float age = p.StartLifetime > 0.0f ? 1.0f - p.RemainingLifetime / p.StartLifetime : 1.0f;
        if (age <= m_startLifeRatio) continue;
        const engine::Vector2 toGoal = g - p.Position;
        const float distance = glm::length(toGoal);
        const engine::Vector2 d = distance > 1e-6f ? toGoal / distance : engine::Vector2(0.0f);
        const engine::Vector2 pull = d * m_magnetMultiplier;
        p.Velocity += pull;
        // Past the goal: the pull now points back against the goal's own direction from the emitter.
        if (glm::dot(g, pull) < -0.3f) p.RemainingLifetime = 0.0f;
    }
    system.SetParticles(buffer.data(), count);
}

}  // namespace Vosk::UI
