#pragma once
// CPU particle system simulated in engine time (scaled, or unscaled for UI effects), seeded from the
// world's random generator so that a run is reproducible. Drawn as camera-facing billboards.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/color.h"
#include "engine/render/material.h"
#include "engine/render/registered_flag.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/random.h"

namespace engine {

class RenderSystem;

// A float picked uniformly in Min..Max each time (Min == Max: a constant).
struct MinMax {
    float Min = 0.0f, Max = 0.0f;
    MinMax() = default;
    MinMax(float v) : Min(v), Max(v) {}  // NOLINT: a constant converts implicitly
    MinMax(float min, float max) : Min(min), Max(max) {}
};

// Piecewise-linear curve over 0..1 (empty: 1 everywhere).
struct Curve {
    std::vector<Vector2> Keys;  // (time, value), sorted by time
    float Evaluate(float t) const;
    static Curve Linear(float from, float to) { return Curve{{{0.0f, from}, {1.0f, to}}}; }
};

// Piecewise-linear colour gradient over 0..1 (empty: white).
struct Gradient {
    std::vector<std::pair<float, Color>> Keys;  // sorted by time
    Color Evaluate(float t) const;
    static Gradient Of(const Color& from, const Color& to) { return Gradient{{{0.0f, from}, {1.0f, to}}}; }
};

struct Burst {
    float Time = 0.0f;  // seconds into the cycle
    int Count = 10;
    int Cycles = 1;
    float Interval = 0.01f;
};

enum class ParticleShape { Point, Sphere, Hemisphere, Cone };
enum class SimulationSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy, Callback };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
    Vector3 Position{0.0f};  // in the simulation space
    Vector3 Velocity{0.0f};
    float RemainingLifetime = 0.0f;
    float StartLifetime = 1.0f;
    float StartSize = 1.0f;
    Color StartColor = Color::White();
    float Rotation = 0.0f;  // degrees, around the view axis
    uint32_t RandomSeed = 0;
    float AgeRatio() const { return StartLifetime > 0 ? 1.0f - RemainingLifetime / StartLifetime : 1.0f; }
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
public:
    // --- settings ---
    float Duration = 5.0f;
    bool Looping = true;
    bool PlayOnAwake = true;
    float StartDelay = 0.0f;
    MinMax StartLifetime{5.0f};
    MinMax StartSpeed{5.0f};
    MinMax StartSize{1.0f};
    MinMax StartRotation{0.0f};
    Color StartColorMin = Color::White();  // each particle picks between the two
    Color StartColorMax = Color::White();
    float GravityModifier = 0.0f;  // times 9.81 units/s² downward
    float Drag = 0.0f;             // fraction of speed lost per second
    SimulationSpace Space = SimulationSpace::Local;
    int MaxParticles = 1000;
    bool UseUnscaledTime = false;
    float RateOverTime = 10.0f;  // particles per second while emitting
    std::vector<Burst> Bursts;
    ParticleShape Shape = ParticleShape::Cone;
    float ShapeRadius = 1.0f;
    float ShapeAngle = 25.0f;  // cone half-angle, degrees
    bool SizeOverLifetimeEnabled = false;
    Curve SizeOverLifetime;
    bool ColorOverLifetimeEnabled = false;
    Gradient ColorOverLifetime;
    ParticleStopAction StopAction = ParticleStopAction::None;
    std::shared_ptr<Material> RenderMaterial;  // null: plain particles in their colour
    bool RendererEnabled = true;

    // Raised once when the system stops (emission over and no particle left) with stop action Callback.
    Event<ParticleSystem*> OnStopped;

    // Convenience: a single constant start colour.
    void SetStartColor(const Color& c) { StartColorMin = StartColorMax = c; }

    // --- control (withChildren: also every particle system below this object) ---
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, whether playing or not (unplaced while the world draws nothing).
    void Emit(int count);
    bool IsPlaying() const { return m_playing; }
    bool IsEmitting() const { return m_emitting; }
    // Playing, or with particles left (in the children too when asked).
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    // Seconds into the current cycle.
    float GetTime() const { return m_time; }

    // Live particles: copies up to `max` into `out` and returns the count copied.
    int GetParticles(Particle* out, int max) const;
    const std::vector<Particle>& Particles() const { return m_particles; }
    // Replaces the live particles with the first `count` of `in` (those with no lifetime left die).
    void SetParticles(const Particle* in, int count);

    // Advances the simulation (Update calls it with the frame time while the world draws; while it draws
    // nothing, Update keeps the particles' count and ages but not their placement, see Advance).
    void Simulate(float deltaTime);
    // Current size and colour of a particle (curves applied).
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;
    // Position of a particle in world space.
    Vector3 WorldPosition(const Particle& p) const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // `seen` false: lifetimes and emissions only; particles emitted so are unplaced and do not move.
    void Advance(float deltaTime, bool seen);
    void EmitCount(int count, bool placed);
    // Whether this world draws (a world without a render system counts as drawing).
    bool Seen() const;
    void EmitOne(bool placed);
    void CheckStopped();
    template <typename Fn>
    void ForEachSystem(bool withChildren, Fn&& fn);

    std::vector<Particle> m_particles;
    RandomGenerator m_random{1};
    float m_time = 0.0f;
    float m_delayLeft = 0.0f;
    float m_emitAccumulator = 0.0f;
    std::vector<int> m_burstFired;
    bool m_playing = false;
    bool m_emitting = false;
    bool m_wasAlive = false;
    RegisteredFlag m_registered;
    RenderSystem* m_registeredIn = nullptr;  // read only while m_registered says so (a copy is not)
};

}  // namespace engine
