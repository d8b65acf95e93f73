#pragma once
// CPU particles drawn on the canvas (coin bursts, confetti): emitted at the object's pivot in its local
// space (canvas units, times Scale), simulated every frame on game or real time, drawn as quads of a
// sprite (the atlas's soft dot by default). Live particles can be read and written back so that a
// component can steer them (toward a wallet icon, for example).
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/ui_atlas.h"

namespace engine {

struct UIParticle {
    Vector2 Position{0.0f};       // particle space: local canvas units divided by Scale
    Vector2 Velocity{0.0f};       // per second
    float RemainingLifetime = 0;  // seconds; 0 or less removes it at the next simulation step
    float StartLifetime = 1;
    float StartSize = 10;       // particle space
    float Rotation = 0;         // degrees
    float AngularVelocity = 0;  // degrees per second
    Color StartColor = Color::White();
};

struct UIParticleBurst {
    float Time = 0;  // seconds after the start of a cycle
    int Count = 10;
};

class UIParticleSystem : public ComponentOf<UIParticleSystem, Graphic> {
public:
    UIParticleSystem();

    // --- settings ---
    float Duration = 1.0f;  // one emission cycle, seconds
    bool Looping = false;
    bool PlayOnAwake = false;
    bool UseUnscaledTime = false;
    float Scale = 1.0f;  // particle space to local canvas units
    int MaxParticles = 1000;
    float LifetimeMin = 1.0f, LifetimeMax = 1.0f;
    float SpeedMin = 100.0f, SpeedMax = 100.0f;
    float SizeMin = 20.0f, SizeMax = 20.0f;
    float RotationMin = 0.0f, RotationMax = 0.0f;
    float AngularVelocityMin = 0.0f, AngularVelocityMax = 0.0f;
    // Each particle's colour is picked between these two.
    Color ColorA = Color::White();
    Color ColorB = Color::White();
    float EmissionRate = 0.0f;  // particles per second while playing
    std::vector<UIParticleBurst> Bursts;
    float ShapeRadius = 0.0f;                 // emission from a disc of this radius
    float Direction = 90.0f;                  // degrees, 0 right, 90 up
    float Spread = 360.0f;                    // degrees around Direction
    Vector2 Gravity{0.0f};                    // particle-space units per second squared
    float Drag = 0.0f;                        // fraction of speed lost per second
    float SizeOverLifeEnd = 1.0f;             // size multiplier at the end of life (1 at birth)
    Color ColorOverLifeEnd = Color::White();  // colour multiplier at the end of life (white at birth)
    Sprite ParticleSprite;                    // a default sprite draws the atlas's soft dot

    // --- control ---
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits `count` particles at once (also while stopped).
    void Emit(int count);
    bool IsPlaying() const { return m_playing; }
    // Playing or still has particles.
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }

    // Copies up to `max` live particles into `buffer`; returns how many.
    int GetParticles(UIParticle* buffer, int max) const;
    // Replaces the first `count` particles with `buffer` (count clamped to the live number); used after
    // GetParticles to write changes back.
    void SetParticles(const UIParticle* buffer, int count);

    // Advances the simulation (called by Update with the frame time).
    void Simulate(float deltaTime);

    void Awake() override;
    void Update() override;
    void Populate(UiMesh& mesh) const override;

private:
    void EmitOne();
    std::vector<UIParticleSystem*> Systems(bool withChildren);

    std::vector<UIParticle> m_particles;
    bool m_playing = false;
    float m_time = 0.0f;       // within the current cycle
    float m_emitCarry = 0.0f;  // fractional particles owed by the rate
    size_t m_nextBurst = 0;
};

}  // namespace engine
