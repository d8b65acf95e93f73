/*
 * Each frame Update passes a time step to Simulate, which ages and moves the live particles, then
 * emits new ones from bursts and from a steady rate while the system is playing. Emission time
 * runs in cycles of Duration, and Play rewinds that clock. Populate later turns the surviving
 * particles into rotated quads for the mesh without changing them.
 */
#include "engine/ui/ui_particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"

namespace engine {

UIParticleSystem::UIParticleSystem() {
    SetRaycastTarget(false);
}

std::vector<UIParticleSystem*> UIParticleSystem::Systems(bool withChildren) {
    // Without a game object there is no hierarchy to search, so the call affects this system
    // alone.
    if (!withChildren || !GetGameObject()) return {this};
    return GetGameObject()->GetComponentsInChildren<UIParticleSystem>(true);
}

void UIParticleSystem::Play(bool withChildren) {
    for (UIParticleSystem* s : Systems(withChildren)) {
        // Bursts are fired in time order.
        std::stable_sort(s->Bursts.begin(), s->Bursts.end(),
                         [](const UIParticleBurst& a, const UIParticleBurst& b) { return a.Time < b.Time; });
        s->m_playing = true;
        // The emission clock restarts, but particles still alive from an earlier run stay.
        s->m_time = 0.0f;
        s->m_emitCarry = 0.0f;
        s->m_nextBurst = 0;
    }
}

void UIParticleSystem::Stop(bool withChildren, bool clear) {
    for (UIParticleSystem* s : Systems(withChildren)) {
        s->m_playing = false;
        if (clear) s->m_particles.clear();
    }
}

void UIParticleSystem::Clear(bool withChildren) {
    for (UIParticleSystem* s : Systems(withChildren))
        s->m_particles.clear();
}

void UIParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void UIParticleSystem::EmitOne() {
    // At the limit new particles are dropped, not queued for later.
    if (static_cast<int>(m_particles.size()) >= MaxParticles) return;
    World* world = GetWorld() ? GetWorld() : World::Current();
    if (!world) return;
    RandomGenerator& rng = world->GetRandom();
    UIParticle p;
    // Spread is the full angle, centred on Direction: 90 with a spread of 60 gives 60 to 120
    // degrees.
    const float angle = (Direction + rng.Range(-0.5f, 0.5f) * Spread) * Math::Deg2Rad;
    const Vector2 dir{std::cos(angle), std::sin(angle)};
    if (ShapeRadius > 0) {
        const float a = rng.Range(0.0f, 2.0f * Math::Pi);
        // The square root spreads points evenly over the disc's area. A draw of 0.25 gives half
        // the radius, and that inner disc holds a quarter of the area; without the root, particles
        // would crowd the centre.
        const float r = ShapeRadius * std::sqrt(rng.Value());
        p.Position = {std::cos(a) * r, std::sin(a) * r};
    }
    p.Velocity = dir * rng.Range(SpeedMin, SpeedMax);
    // The floor keeps the division by StartLifetime in Populate away from zero.
    p.StartLifetime = std::max(rng.Range(LifetimeMin, LifetimeMax), 1e-3f);
    p.RemainingLifetime = p.StartLifetime;
    p.StartSize = rng.Range(SizeMin, SizeMax);
    p.Rotation = rng.Range(RotationMin, RotationMax);
    p.AngularVelocity = rng.Range(AngularVelocityMin, AngularVelocityMax);
    p.StartColor = Color::Lerp(ColorA, ColorB, rng.Value());
    m_particles.push_back(p);
}

int UIParticleSystem::GetParticles(UIParticle* buffer, int max) const {
    const int n = std::min(max, static_cast<int>(m_particles.size()));
    if (n <= 0 || !buffer) return 0;
    std::copy_n(m_particles.begin(), n, buffer);
    return n;
}

void UIParticleSystem::SetParticles(const UIParticle* buffer, int count) {
    const int n = std::min(count, static_cast<int>(m_particles.size()));
    if (n <= 0 || !buffer) return;
    std::copy_n(buffer, n, m_particles.begin());
}

void UIParticleSystem::Simulate(float dt) {
    if (dt < 0 || !std::isfinite(dt)) return;
    // Age and move the live particles first, so the ones born this step start at their origin.
    const float drag = std::max(0.0f, 1.0f - Drag * dt);
    for (UIParticle& p : m_particles) {
        p.RemainingLifetime -= dt;
        // Velocity is updated before position, so gravity acts within the same step. The drag
        // factor is clamped at zero, so a long step stops a particle instead of reversing it.
        p.Velocity = (p.Velocity + Gravity * dt) * drag;
        p.Position += p.Velocity * dt;
        p.Rotation += p.AngularVelocity * dt;
    }
    std::erase_if(m_particles, [](const UIParticle& p) { return p.RemainingLifetime <= 0.0f; });

    if (!m_playing) return;
    const float cycle = std::max(Duration, 1e-3f);
    float remaining = dt;
    // Walk the step through cycle ends so bursts of a looping system fire every cycle.
    while (remaining > 1e-6f && m_playing) {
        // A step never crosses the cycle's end. With Duration 1, m_time 0.9 and dt 0.3, the first
        // pass covers 0.1 and, when looping, the second covers 0.2 of a fresh cycle.
        const float step = std::min(remaining, cycle - m_time);
        const float end = m_time + step;
        while (m_nextBurst < Bursts.size() && Bursts[m_nextBurst].Time <= end + 1e-6f) {
            Emit(Bursts[m_nextBurst].Count);
            ++m_nextBurst;
        }
        m_emitCarry += EmissionRate * step;
        // Only whole particles are emitted and the fraction carries over. At 50 per second and
        // steps of 0.016 s, the first step owes 0.8 and emits none; the second reaches 1.6, emits
        // one and keeps 0.6.
        const int owed = static_cast<int>(m_emitCarry);
        m_emitCarry -= static_cast<float>(owed);
        Emit(owed);
        m_time = end;
        remaining -= step;
        if (m_time >= cycle - 1e-6f) {
            if (Looping) {
                m_time = 0.0f;
                m_nextBurst = 0;
            } else {
                // Only emission ends here; live particles run out their lifetimes, and IsAlive
                // stays true until they are gone.
                m_playing = false;
            }
        }
    }
}

void UIParticleSystem::Awake() {
    if (PlayOnAwake) Play(false);
}

void UIParticleSystem::Update() {
    Simulate(UseUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void UIParticleSystem::Populate(UiMesh& mesh) const {
    if (m_particles.empty()) return;
    const Sprite sprite = ParticleSprite.Image ? ParticleSprite : UiAtlas::Get().DotSprite();
    const Color tint = DrawColor();
    for (const UIParticle& p : m_particles) {
        // Age runs from 0 at birth to 1 at death. The clamp also covers a remaining lifetime that
        // SetParticles raised above the starting one.
        const float age = Math::Clamp01(1.0f - p.RemainingLifetime / p.StartLifetime);
        const float size = p.StartSize * Math::Lerp(1.0f, SizeOverLifeEnd, age) * Scale;
        const Color over = Color::Lerp(Color::White(), ColorOverLifeEnd, age);
        const Color c{p.StartColor.r * over.r * tint.r, p.StartColor.g * over.g * tint.g,
                      p.StartColor.b * over.b * tint.b, p.StartColor.a * over.a * tint.a};
        if (c.a <= 0.0f || size <= 0.0f) continue;
        const Vector2 center = p.Position * Scale;
        const float half = size * 0.5f;
        const float rad = p.Rotation * Math::Deg2Rad;
        const Vector2 ax{std::cos(rad) * half, std::sin(rad) * half};
        // The second axis is the first turned by 90 degrees. At size 20 and rotation 0 they are
        // (10, 0) and (0, 10), and their sums and differences give the four corners.
        const Vector2 ay{-ax.y, ax.x};
        const Rect& uv = sprite.Uv;
        mesh.BeginShape(sprite.Image, 4);
        const uint32_t i0 = mesh.AddVertex(center - ax - ay, {uv.X, uv.Y + uv.Height}, c);
        const uint32_t i1 = mesh.AddVertex(center - ax + ay, {uv.X, uv.Y}, c);
        const uint32_t i2 = mesh.AddVertex(center + ax + ay, {uv.X + uv.Width, uv.Y}, c);
        const uint32_t i3 = mesh.AddVertex(center + ax - ay, {uv.X + uv.Width, uv.Y + uv.Height}, c);
        mesh.AddTriangle(i0, i1, i2);
        mesh.AddTriangle(i0, i2, i3);
    }
}

}  // namespace engine
