/*
 * Builds the game's particle effects in code, in two groups. One-shot effects (explosion, bolts,
 * puff, crate confetti) are made by AddBurst, registered as world templates and listed by id for
 * the particle manager; GameParticleIds decides which exist and BuildTemplate how each looks.
 * Damage smoke and contact sparks are instead added to a node the caller supplies and do not play
 * by themselves. Builders return unregistered objects, and ownership passes to the world on
 * registration.
 */
#include "prefabs/particles/particle_templates.h"

#include <memory>

#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "fx/particle_manager.h"

using engine::Burst;
using engine::Color;
using engine::Curve;
using engine::GameObject;
using engine::Gradient;
using engine::MinMax;
using engine::ParticleSystem;
using Vosk::FX::Particles::ParticleData;

namespace {

std::shared_ptr<engine::Material> ParticleMaterial(const char* name) {
    return engine::Material::Create(name, engine::MaterialKind::Particle, Color::White());
}

// A one-shot burst: plays on creation, emits `count` at once, stops when the last particle dies.
ParticleSystem* AddBurst(GameObject& node, int count, MinMax lifetime, MinMax speed, MinMax size,
                         const Color& from, const Color& to) {
    auto* ps = node.AddComponent<ParticleSystem>();
    ps->PlayOnAwake = true;
    ps->Looping = false;
    ps->Duration = 0.1f;
    // No continuous emission: the single burst below is the only source of particles.
    ps->RateOverTime = 0.0f;
    ps->Bursts = {Burst{0.0f, count, 1, 0.01f}};
    ps->StartLifetime = lifetime;
    ps->StartSpeed = speed;
    ps->StartSize = size;
    ps->StartColorMin = from;
    // Start colours range from `from` to 30% of the way to `to`, so particles of one burst differ
    // a little. For the fireball, red runs from 1.0 to 1.0 - 0.4 * 0.3 = 0.88.
    ps->StartColorMax = Color::Lerp(from, to, 0.3f);
    ps->ColorOverLifetimeEnabled = true;
    // Callers pass a `to` with alpha 0, so particles fade out over their life instead of vanishing
    // at the end.
    ps->ColorOverLifetime = Gradient::Of(Color::White(), to);
    // Only switches the curve on; each caller sets SizeOverLifetime itself after this returns.
    ps->SizeOverLifetimeEnabled = true;
    // World space leaves emitted particles where they are if the node moves or is reused.
    ps->Space = engine::SimulationSpace::World;
    // Exactly one burst fits. A caller that adds a second burst or a rate must raise this as well,
    // or the extra particles have no room.
    ps->MaxParticles = count;
    return ps;
}

// The fire sits on the root and the smoke on a child. That matters because BuildParticleTemplates
// takes the system found on the root as the effect's handle.
std::unique_ptr<GameObject> BuildExplosion() {
    auto root = std::make_unique<GameObject>("CarExplosion");
    // Fireball: scaled by 4 when created, so the numbers here are for a unit-sized blast.
    ParticleSystem* fire = AddBurst(*root, 40, MinMax(0.4f, 0.9f), MinMax(1.0f, 3.0f), MinMax(0.4f, 0.9f),
                                    Color(1.0f, 0.75f, 0.2f), Color(0.6f, 0.1f, 0.0f, 0.0f));
    fire->Shape = engine::ParticleShape::Sphere;
    fire->ShapeRadius = 0.3f;
    fire->Drag = 1.5f;
    fire->SizeOverLifetime = Curve::Linear(0.6f, 1.4f);
    fire->RenderMaterial = ParticleMaterial("ExplosionFire");
    GameObject* smoke = root->AddChild("Smoke");
    ParticleSystem* s = AddBurst(*smoke, 25, MinMax(1.0f, 1.8f), MinMax(0.5f, 1.5f), MinMax(0.6f, 1.2f),
                                 Color(0.2f, 0.2f, 0.2f, 0.9f), Color(0.1f, 0.1f, 0.1f, 0.0f));
    s->Shape = engine::ParticleShape::Sphere;
    s->ShapeRadius = 0.4f;
    s->GravityModifier = -0.05f;
    // The smoke starts just after the flash and outlasts it: its last particle can die at 0.1 +
    // 1.8 = 1.9 s, while the fire is gone by about 0.9 s.
    s->StartDelay = 0.1f;
    s->SizeOverLifetime = Curve::Linear(0.8f, 2.0f);
    s->RenderMaterial = ParticleMaterial("ExplosionSmoke");
    return root;
}

std::unique_ptr<GameObject> BuildBolts() {
    // Nuts and bolts thrown up (the effect is turned so its cone points up) when the player makes a kill.
    auto root = std::make_unique<GameObject>("Bolts");
    ParticleSystem* ps = AddBurst(*root, 18, MinMax(0.8f, 1.4f), MinMax(6.0f, 10.0f), MinMax(0.15f, 0.3f),
                                  Color(0.75f, 0.75f, 0.8f), Color(0.5f, 0.5f, 0.55f, 0.0f));
    ps->Shape = engine::ParticleShape::Cone;
    ps->ShapeAngle = 30.0f;
    ps->ShapeRadius = 0.3f;
    ps->GravityModifier = 1.5f;
    // A random starting angle keeps the bolts from all lying the same way.
    ps->StartRotation = MinMax(0.0f, 360.0f);
    ps->SizeOverLifetime = Curve::Linear(1.0f, 0.8f);
    ps->RenderMaterial = ParticleMaterial("Bolts");
    return root;
}

std::unique_ptr<GameObject> BuildSmallSmoke() {
    // Puff where a bullet hits something that is not a car.
    auto root = std::make_unique<GameObject>("SmokeSmall");
    ParticleSystem* ps = AddBurst(*root, 8, MinMax(0.4f, 0.7f), MinMax(0.5f, 1.5f), MinMax(0.3f, 0.5f),
                                  Color(0.8f, 0.8f, 0.8f, 0.8f), Color(0.6f, 0.6f, 0.6f, 0.0f));
    ps->Shape = engine::ParticleShape::Sphere;
    ps->ShapeRadius = 0.15f;
    ps->SizeOverLifetime = Curve::Linear(0.6f, 1.5f);
    ps->RenderMaterial = ParticleMaterial("SmokeSmall");
    return root;
}

std::unique_ptr<GameObject> BuildCrateBurst(const char* name, const Color& color) {
    // Confetti of the crate's colour thrown up where a car took it (turned so its cone points up).
    auto root = std::make_unique<GameObject>(name);
    // Both ends share one colour and differ only in alpha, so the confetti keeps its hue as it
    // fades and shrinks to 0.3 of its size.
    ParticleSystem* ps = AddBurst(*root, 30, MinMax(0.5f, 1.0f), MinMax(4.0f, 8.0f), MinMax(0.2f, 0.4f),
                                  color, color.WithAlpha(0.0f));
    ps->Shape = engine::ParticleShape::Cone;
    ps->ShapeAngle = 40.0f;
    ps->ShapeRadius = 0.6f;
    ps->GravityModifier = 0.8f;
    ps->SizeOverLifetime = Curve::Linear(1.0f, 0.3f);
    ps->RenderMaterial = ParticleMaterial(name);
    return root;
}

// The last line serves CrateParticleIds::Random and also any id without a branch, so an id added
// to GameParticleIds needs its own branch here to avoid looking like a random crate.
std::unique_ptr<GameObject> BuildTemplate(const std::string& id) {
    if (id == "car_explosion") return BuildExplosion();
    if (id == "bolts") return BuildBolts();
    if (id == "smoke_small") return BuildSmallSmoke();
    if (id == CrateParticleIds::Heal) return BuildCrateBurst("CrateHeal", Color(0.2f, 0.9f, 0.3f));
    if (id == CrateParticleIds::Size) return BuildCrateBurst("CrateSize", Color(0.3f, 0.5f, 1.0f));
    if (id == CrateParticleIds::Gun) return BuildCrateBurst("CrateGun", Color(1.0f, 0.4f, 0.2f));
    if (id == CrateParticleIds::Ball) return BuildCrateBurst("CrateBall", Color(0.7f, 0.3f, 0.9f));
    return BuildCrateBurst("CrateRandom", Color(1.0f, 0.85f, 0.2f));
}

// Continuous smoke or flame that stays off until something plays it, then loops until stopped.
ParticleSystem* AddSmoke(GameObject& node, const Color& color, float rate, MinMax lifetime, float size,
                         const char* material) {
    auto* ps = node.AddComponent<ParticleSystem>();
    ps->PlayOnAwake = false;
    ps->Looping = true;
    ps->StartLifetime = lifetime;
    ps->StartSpeed = MinMax(1.0f, 2.0f);
    // Sizes vary between 70% and 100% of `size`, then grow over life from 0.6 to 1.6 times that.
    // Black smoke with size 1.0 therefore ends at most 1.6 units wide.
    ps->StartSize = MinMax(size * 0.7f, size);
    ps->SetStartColor(color);
    ps->GravityModifier = -0.05f;
    // World space makes the smoke trail behind a moving car instead of travelling with it.
    ps->Space = engine::SimulationSpace::World;
    ps->RateOverTime = rate;
    // A steady stream holds about rate times lifetime particles: at most 16 * 1.4 = 22 for black
    // smoke, 17 for white and 15 for fire. Well above those values this cap would start to thin
    // the stream.
    ps->MaxParticles = 60;
    ps->Shape = engine::ParticleShape::Cone;
    ps->ShapeRadius = 0.2f;
    ps->ShapeAngle = 15.0f;
    ps->SizeOverLifetimeEnabled = true;
    ps->SizeOverLifetime = Curve::Linear(0.6f, 1.6f);
    ps->ColorOverLifetimeEnabled = true;
    ps->ColorOverLifetime = Gradient::Of(Color::White(), Color::White().WithAlpha(0.0f));
    ps->RenderMaterial = ParticleMaterial(material);
    // The cone points up: smoke rises from the engine.
    node.GetTransform()->SetLocalRotation(
        engine::Math::FromToRotation(engine::Math::Forward, engine::Math::Up));
    return ps;
}

}  // namespace

// The list is built on first use and lives until the program ends, so the reference can be kept.
// Its order is the order of the manager's list.
const std::vector<std::string>& GameParticleIds() {
    static const std::vector<std::string> ids = {"car_explosion",        "bolts",
                                                 "smoke_small",          CrateParticleIds::Heal,
                                                 CrateParticleIds::Size, CrateParticleIds::Gun,
                                                 CrateParticleIds::Ball, CrateParticleIds::Random};
    return ids;
}

std::vector<ParticleData> BuildParticleTemplates(engine::World& world) {
    std::vector<ParticleData> list;
    for (const std::string& id : GameParticleIds()) {
        const std::string name = "particle_" + id;
        // Registered once per world; a repeated call reuses the existing templates and returns
        // pointers to the same systems.
        if (!world.GetTemplate(name)) world.RegisterTemplate(name, BuildTemplate(id));
        GameObject* root = world.GetTemplate(name);
        // The entry points into the world's template rather than a copy, so the list is usable
        // only while that template exists.
        list.push_back(ParticleData{id, root->GetComponent<ParticleSystem>()});
    }
    return list;
}

// Replaces the whole list. InstallCombat calls it before activating the manager's object.
void ConfigureParticleManager(Vosk::FX::Particles::ParticleManager& manager, engine::World& world) {
    manager.m_particlesList = BuildParticleTemplates(world);
}

// The child names are part of the car hierarchy that is looked up by name, so renaming one here
// breaks that lookup. Fire gets the highest rate but the shortest life, which keeps the flame
// dense and close to the engine.
void AddDamageParticleSystems(GameObject& holder) {
    AddSmoke(*holder.AddChild("SmokeWhite"), Color(0.9f, 0.9f, 0.9f, 0.7f), 12.0f, MinMax(0.8f, 1.4f), 0.8f,
             "DamageSmokeWhite");
    AddSmoke(*holder.AddChild("SmokeBlack"), Color(0.1f, 0.1f, 0.1f, 0.8f), 16.0f, MinMax(0.8f, 1.4f), 1.0f,
             "DamageSmokeBlack");
    AddSmoke(*holder.AddChild("Fire"), Color(1.0f, 0.55f, 0.1f), 25.0f, MinMax(0.3f, 0.6f), 0.6f,
             "DamageFire");
}

// Sets the look of the sparks but no emission: the rate is 0 and no burst is configured, so the
// user of the system has to trigger them. Sparks shrink to 0.2 of their size instead of fading,
// and the longest lives 0.6 s, which the spark pool's size relies on.
ParticleSystem* AddContactSparkSystem(GameObject& node) {
    auto* ps = node.AddComponent<ParticleSystem>();
    ps->PlayOnAwake = false;
    ps->Looping = false;
    ps->Duration = 0.1f;
    ps->RateOverTime = 0.0f;
    ps->StartLifetime = MinMax(0.35f, 0.6f);
    ps->StartSpeed = MinMax(3.0f, 7.0f);
    ps->StartSize = MinMax(0.08f, 0.18f);
    ps->GravityModifier = 1.0f;
    ps->Space = engine::SimulationSpace::World;
    ps->MaxParticles = 40;
    ps->Shape = engine::ParticleShape::Sphere;
    ps->ShapeRadius = 0.1f;
    ps->SizeOverLifetimeEnabled = true;
    ps->SizeOverLifetime = Curve::Linear(1.0f, 0.2f);
    ps->RenderMaterial = ParticleMaterial("ContactSparks");
    return ps;
}
