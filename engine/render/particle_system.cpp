/*
 * Runs the life of a particle system: Play starts a cycle, Update passes the frame time to
 * Advance, and Advance ages the particles, removes the dead, emits new ones and checks for the
 * end. When nothing is drawn, the same random draws and lifetimes are kept but placing and moving
 * are skipped. m_emitting says that new particles are due, m_playing lasts until the final
 * particle has gone unless Stop clears it sooner, and m_wasAlive holds the stop action ready until
 * it has run once. The curves and WorldPosition turn stored particles into what is shown.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace engine {

// Times outside the keys take the nearest end value. Inside, the first key at or after t closes
// the segment: keys (0, 1) and (1, 0) at t = 0.25 give 0.75. Two keys with the same time make a
// step, where that exact time takes the first one's value. The search relies on the keys being
// sorted.
float Curve::Evaluate(float t) const {
    if (Keys.empty()) return 1.0f;
    if (t <= Keys.front().x) return Keys.front().y;
    for (size_t i = 1; i < Keys.size(); ++i) {
        if (t <= Keys[i].x) {
            const float span = Keys[i].x - Keys[i - 1].x;
            const float f = span > 0 ? (t - Keys[i - 1].x) / span : 1.0f;
            return Keys[i - 1].y + (Keys[i].y - Keys[i - 1].y) * f;
        }
    }
    return Keys.back().y;
}

Color Gradient::Evaluate(float t) const {
    if (Keys.empty()) return Color::White();
    if (t <= Keys.front().first) return Keys.front().second;
    for (size_t i = 1; i < Keys.size(); ++i) {
        if (t <= Keys[i].first) {
            const float span = Keys[i].first - Keys[i - 1].first;
            return Color::Lerp(Keys[i - 1].second, Keys[i].second,
                               span > 0 ? (t - Keys[i - 1].first) / span : 1.0f);
        }
    }
    return Keys.back().second;
}

namespace {
// Equal limits return without touching the generator, so turning a constant into a range shifts
// every later draw of the system.
float Pick(RandomGenerator& r, const MinMax& m) {
    return m.Min == m.Max ? m.Min : r.Range(m.Min, m.Max);
}
Vector3 RandomUnit(RandomGenerator& r) {
    // Uniform on the sphere: z uniform in -1..1, angle uniform.
    const float z = r.Range(-1.0f, 1.0f);
    const float a = r.Range(0.0f, 2.0f * Math::Pi);
    // Radius of the sphere's circle at height z. The clamp keeps rounding from passing a negative
    // number to the square root.
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {s * std::cos(a), s * std::sin(a), z};
}
}  // namespace

template <typename Fn>
void ParticleSystem::ForEachSystem(bool withChildren, Fn&& fn) {
    // Without a game object there is no hierarchy to search, so only this system is handled.
    if (!withChildren || !GetGameObject()) {
        fn(*this);
        return;
    }
    for (ParticleSystem* ps : GetGameObject()->GetComponentsInChildren<ParticleSystem>(true))
        fn(*ps);
}

void ParticleSystem::Awake() {
    // Takes one number from the world's generator, so the order in which systems awake decides
    // their seeds. Without a world the fixed starting seed stays.
    if (World* world = GetWorld()) m_random.InitState(world->GetRandom().NextU32());
    if (PlayOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& ps) {
        // A system that is still emitting is left alone, so repeated calls do not restart its
        // cycle. One that has finished emitting starts again and keeps the particles still in
        // flight.
        if (ps.m_playing && ps.m_emitting) return;
        ps.m_playing = true;
        ps.m_emitting = true;
        ps.m_time = 0.0f;
        ps.m_delayLeft = ps.StartDelay;
        ps.m_emitAccumulator = 0.0f;
        ps.m_burstFired.assign(ps.Bursts.size(), 0);
        // Readies the stop action even if the cycle ends without emitting a particle.
        ps.m_wasAlive = true;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForEachSystem(withChildren, [behavior](ParticleSystem& ps) {
        ps.m_emitting = false;
        ps.m_playing = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps.m_particles.clear();
        // Acts now only if no particle is left. Otherwise Advance runs the stop action once the
        // remaining ones have died.
        ps.CheckStopped();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    // Does not run the stop action itself; m_wasAlive stays set, so the next Update still advances
    // the system and can detect the end.
    ForEachSystem(withChildren, [](ParticleSystem& ps) { ps.m_particles.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (m_playing || !m_particles.empty()) return true;
    if (!withChildren || !GetGameObject()) return false;
    for (ParticleSystem* ps : GetGameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
        if (ps->m_playing || !ps->m_particles.empty()) return true;
    }
    return false;
}

bool ParticleSystem::Seen() const {
    if (m_registered.Value) return m_registeredIn->Drawing();  // no system lookup per frame
    const World* world = GetWorld();
    const RenderSystem* render = world ? world->FindSystem<RenderSystem>() : nullptr;
    return !render || render->Drawing();
}

void ParticleSystem::Emit(int count) {
    EmitCount(count, Seen());
}

void ParticleSystem::EmitCount(int count, bool placed) {
    for (int i = 0; i < count; ++i)
        EmitOne(placed);
    // Lets a burst emitted by hand on a stopped system trigger the stop action when its particles
    // are gone.
    if (count > 0) m_wasAlive = true;
}

// Unplaced, the particle takes the very same draws of the generator (shape, speed, lifetime, size,
// rotation, colour) but keeps no position or velocity: what happens to the system later (how long it
// lives, when it stops) is the same as for a placed one.
void ParticleSystem::EmitOne(bool placed) {
    // Checked before any draw, so a particle refused at the limit leaves the generator unchanged.
    // A negative limit counts as zero.
    if (static_cast<int>(m_particles.size()) >= std::max(0, MaxParticles)) return;
    Particle p;
    Vector3 pos(0.0f), dir = Math::Forward;
    switch (Shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Sphere:
            dir = RandomUnit(m_random);
            // The cube root spreads points evenly through the volume, which grows with the cube of
            // the radius. A draw of 0.5 lands at about 0.79 of ShapeRadius, and a plain factor
            // would crowd the centre.
            pos = dir * (ShapeRadius * std::cbrt(m_random.Value()));
            break;
        case ParticleShape::Hemisphere:
            dir = RandomUnit(m_random);
            // Mirroring the lower half onto the upper one keeps the spread even and costs no extra
            // draw.
            if (dir.z < 0) dir.z = -dir.z;
            pos = dir * (ShapeRadius * std::cbrt(m_random.Value()));
            break;
        case ParticleShape::Cone: {
            // A point on the base disc (XY plane) and a direction tilted from +Z in proportion to its
            // distance from the centre, so the spray opens by the cone angle at the rim.
            const float a = m_random.Range(0.0f, 2.0f * Math::Pi);
            // The square root does for the disc's area what the cube root does for a volume: a
            // draw of 0.25 lands at half the radius.
            const float r = std::sqrt(m_random.Value());
            const Vector3 radial(std::cos(a), std::sin(a), 0.0f);
            pos = radial * (r * ShapeRadius);
            // With ShapeAngle 25, a point halfway out leans 12.5 degrees and one at the rim the
            // full 25.
            const float tilt = Math::Clamp(ShapeAngle, 0.0f, 90.0f) * Math::Deg2Rad * r;
            dir = Vector3(radial.x * std::sin(tilt), radial.y * std::sin(tilt), std::cos(tilt));
            break;
        }
    }
    // From here on the order of the draws is part of the result: moving, adding or dropping one
    // changes all later particles for the same seed.
    const float speed = Pick(m_random, StartSpeed);
    // The floor keeps a new particle from being dead at birth and keeps the division in AgeRatio
    // above zero.
    p.StartLifetime = std::max(1e-4f, Pick(m_random, StartLifetime));
    p.RemainingLifetime = p.StartLifetime;
    p.StartSize = Pick(m_random, StartSize);
    p.Rotation = Pick(m_random, StartRotation);
    p.StartColor = Color::Lerp(StartColorMin, StartColorMax, m_random.Value());
    p.RandomSeed = m_random.NextU32();
    if (!placed) {
        m_particles.push_back(p);
        return;
    }
    if (Space == SimulationSpace::World && GetGameObject()) {
        const Transform* t = GetTransform();
        // World space fixes the place at emission, so the particle stays behind when the object
        // moves. In local space the raw position is stored and WorldPosition applies the transform
        // later.
        p.Position = t->TransformPoint(pos);
        p.Velocity = t->TransformDirection(dir) * speed;
    } else {
        p.Position = pos;
        p.Velocity = dir * speed;
    }
    m_particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Moves particles even in a world that draws nothing, unlike Update.
    Advance(dt, true);
}

void ParticleSystem::Advance(float dt, bool seen) {
    if (dt < 0.0f) dt = 0.0f;
    if (seen) {
        // Move and age the live particles.
        Vector3 gravity(0.0f, -9.81f * GravityModifier, 0.0f);
        // Local velocities are in the object's axes, so world-down gravity is turned into them;
        // otherwise a tilted object would make its particles fall sideways.
        if (Space == SimulationSpace::Local && GetGameObject())
            gravity = GetTransform()->InverseTransformDirection(gravity);
        // With Drag 2 and a step of 0.1, 0.8 of the velocity remains. The clamp stops a large step
        // from reversing the motion.
        const float keep = std::max(0.0f, 1.0f - Drag * dt);
        for (auto& p : m_particles) {
            p.Velocity += gravity * dt;
            p.Velocity *= keep;
            p.Position += p.Velocity * dt;
            p.RemainingLifetime -= dt;
        }
    } else {
        for (auto& p : m_particles)
            p.RemainingLifetime -= dt;
    }
    // Dead particles go before emission, which frees room under MaxParticles. New ones are added
    // afterwards and start ageing on the next step.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.RemainingLifetime <= 0.0f; }),
                      m_particles.end());

    // Emission.
    if (m_emitting) {
        float step = dt;
        if (m_delayLeft > 0.0f) {
            // Only the time left after the delay emits: a delay of 0.3 and a step of 0.5 leave
            // 0.2.
            const float used = std::min(m_delayLeft, step);
            m_delayLeft -= used;
            step -= used;
        }
        while (step > 0.0f && m_emitting) {
            // The floor lets the loop move forward even when Duration is zero.
            const float duration = std::max(Duration, 1e-3f);
            // Cuts the step at the end of the cycle. With Duration 5, a time of 4.9 and a step of
            // 0.3, one pass covers 0.1 and, when looping, the next covers 0.2 of the new cycle.
            const float advance = std::min(step, duration - m_time);
            const float from = m_time, to = m_time + advance;
            m_emitAccumulator += RateOverTime * advance;
            // Whole particles are emitted and the fraction is carried over. At 10 per second and
            // steps of 0.016 the sum reaches 1.12 on the seventh step, giving one particle and
            // leaving 0.12.
            const int rateCount = static_cast<int>(m_emitAccumulator);
            m_emitAccumulator -= static_cast<float>(rateCount);
            int count = rateCount;
            // Bursts added or removed during play restart the counts, which keeps the index below
            // in range.
            if (m_burstFired.size() != Bursts.size()) m_burstFired.assign(Bursts.size(), 0);
            for (size_t b = 0; b < Bursts.size(); ++b) {
                const Burst& burst = Bursts[b];
                while (m_burstFired[b] < std::max(1, burst.Cycles)) {
                    // Time 1, Interval 0.5 and Cycles 3 fire at 1, 1.5 and 2 seconds. A long step
                    // can pass several of these, and their counts add up in a single emission.
                    const float at = burst.Time + static_cast<float>(m_burstFired[b]) * burst.Interval;
                    // Fires once the cycle time has reached it; a burst at 0 fires on the first step.
                    if (at >= to && !(from == 0.0f && at <= 0.0f)) break;
                    count += burst.Count;
                    ++m_burstFired[b];
                }
            }
            EmitCount(count, seen);
            m_time = to;
            step -= advance;
            // The small tolerance absorbs rounding, so a cycle does not leave a sliver of time for
            // another pass.
            if (m_time >= duration - 1e-6f) {
                if (Looping) {
                    m_time = 0.0f;
                    m_burstFired.assign(Bursts.size(), 0);
                } else {
                    m_emitting = false;
                }
            }
            // A pass that used no time would repeat without shrinking the step, so the loop ends
            // here.
            if (advance <= 0.0f) break;
        }
    }
    if (!m_emitting && m_particles.empty()) m_playing = false;
    CheckStopped();
}

void ParticleSystem::CheckStopped() {
    const bool alive = m_playing || !m_particles.empty();
    // Runs the action only on the change from alive to finished. The flag is cleared before the
    // action, so a callback may call Play and ready it again. Keep this call last in its callers,
    // because the action can disable or destroy the object.
    if (alive || !m_wasAlive) return;
    m_wasAlive = false;
    switch (StopAction) {
        case ParticleStopAction::None:
            break;
        case ParticleStopAction::Disable:
            if (GetGameObject()) GetGameObject()->SetActive(false);
            break;
        case ParticleStopAction::Destroy:
            if (World* world = GetWorld()) world->Destroy(GetGameObject());
            break;
        case ParticleStopAction::Callback:
            OnStopped.Invoke(this);
            break;
    }
}

int ParticleSystem::GetParticles(Particle* out, int max) const {
    const int n = std::min(max, static_cast<int>(m_particles.size()));
    // A null buffer, a zero or negative max and an empty system all give 0.
    if (n <= 0 || !out) return 0;
    std::copy_n(m_particles.begin(), n, out);
    return n;
}

void ParticleSystem::SetParticles(const Particle* in, int count) {
    // The list is emptied before `in` is read, so `in` must not point into this system's own
    // particles. MaxParticles is not applied here.
    m_particles.clear();
    if (!in || count <= 0) {
        CheckStopped();
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (in[i].RemainingLifetime > 0.0f) m_particles.push_back(in[i]);
    }
    if (!m_particles.empty()) m_wasAlive = true;
    if (!m_emitting && m_particles.empty()) m_playing = false;
    CheckStopped();
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    return SizeOverLifetimeEnabled ? p.StartSize * SizeOverLifetime.Evaluate(p.AgeRatio()) : p.StartSize;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    if (!ColorOverLifetimeEnabled) return p.StartColor;
    const Color g = ColorOverLifetime.Evaluate(p.AgeRatio());
    // Multiplies channel by channel, so the gradient tints the start colour: a start alpha of 0.5
    // under a gradient alpha of 0.5 gives 0.25.
    return {p.StartColor.r * g.r, p.StartColor.g * g.g, p.StartColor.b * g.b, p.StartColor.a * g.a};
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (Space == SimulationSpace::World || !GetGameObject()) return p.Position;
    return GetTransform()->TransformPoint(p.Position);
}

void ParticleSystem::Update() {
    // A system that emits nothing, shows nothing and has already stopped has nothing to advance (a full
    // field carries a thousand such systems: smoke, sparks and fire waiting for their car's moment).
    if (!m_emitting && m_particles.empty() && !m_playing && !m_wasAlive) return;
    World* world = GetWorld();
    if (!world) return;
    // Where nothing is drawn (a headless run) only the timeline is kept: the same emissions, lifetimes and
    // stops, with none of the placing and moving that only the picture shows.
    Advance(UseUnscaledTime ? world->GetTime().UnscaledDeltaTime : world->GetTime().DeltaTime, Seen());
}

void ParticleSystem::OnEnable() {
    if (m_registered.Value || !GetWorld()) return;
    // Kept so that Seen can ask it directly each frame. The pointer is valid only while
    // m_registered is set, and OnDisable clears just the flag.
    m_registeredIn = &GetWorld()->GetSystem<RenderSystem>();
    m_registeredIn->Add(this);
    m_registered.Value = true;
}
void ParticleSystem::OnDisable() {
    if (!m_registered.Value) return;
    if (auto* rs = GetWorld() ? GetWorld()->FindSystem<RenderSystem>() : nullptr) rs->Remove(this);
    m_registered.Value = false;
}
void ParticleSystem::OnDestroy() {
    OnDisable();
}

}  // namespace engine
