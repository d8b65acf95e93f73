// Collision response, death and recovery of Car: what a hit by another car, a wall or a weapon does to
// the car that is hit, and how a car explodes, is removed after falling off, or is put back on its wheels.
#include <cmath>
#include <string>

#include "core/match_context.h"
#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "fx/car_contact_particles.h"
#include "fx/haptic_manager.h"
#include "fx/particle_manager.h"
#include "vehicles/car.h"
#include "vehicles/car_damages.h"
#include "vehicles/pilot.h"

#include "vehicles/car_sound_engine.h"

using engine::ForceMode;
using engine::Vector3;
namespace Math = engine::Math;
using Vosk::FX::Particles::ParticleManager;

namespace {
// A push from in front of the car with more than this depth along its nose is a ram: half damage.
constexpr float c_ramFrontal = 0.8f;
constexpr float c_ramDamage = 0.5f;
constexpr float c_groundDamage = 1.0f;
constexpr float c_airDamage = 2.0f;
constexpr float c_weaponDamageFactor = 15.0f;
constexpr float c_playerAttackerFactor = 2.0f;
// Big cars take a third of the penetration; a big attacker deals four times as much.
constexpr float c_bigVictimFactor = 1.0f / 3.0f;
constexpr float c_bigAttackerFactor = 4.0f;
// Contacts above these depths sound (and, when not from a weapon, sound big).
constexpr float c_soundDistance = 0.01f;
constexpr float c_bigImpactDistance = 0.1f;
// Below this the contact was a wall (1e-7): the player feels a light bump.
constexpr float c_lightHapticDistance = 0.001f;
const engine::Color c_wreckColor{0.15f, 0.15f, 0.15f, 1.0f};
const std::string c_noLogin;

void HapticLight() {
    if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticLightImpact();
}
void HapticMedium() {
    if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticMediumImpact();
}
void HapticHeavy() {
    if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticHeavyImpact();
}

float RankDamageMultiplier() {
    return MatchContext::Of(engine::World::Current()).RankDamageMultiplier();
}
}  // namespace

void Car::ApplyCollision(const Vector3& contactPosition, const Vector3& direction, float distance,
                         bool newCollision, Car* attacker, bool fromWeapon) {
    if (!m_rollingSphere) InitLinks();
    if (!m_rollingSphere || !m_carCollider) return;

    // Credit: a wall clears a computer attacker's claim, never the player's; a dead attacker takes none.
    if (!attacker) {
        Car* last = m_lastAttacker.Get();
        if (last && !last->IsPlayer()) m_lastAttacker.Reset();
    } else if (attacker->Alive()) {
        m_lastAttacker.Reset(attacker);
    }

    if (IsBigSized())
        distance *= c_bigVictimFactor;
    else if (attacker && attacker->IsBigSized())
        distance *= c_bigAttackerFactor;

    const Vector3 axis = Math::Cross(Math::Normalized(direction), Math::Up);
    const Vector3 velDir = Math::Normalized(m_rollingSphere->GetVelocity());

    // Push, then shove both bodies at the contact and roll the sphere about the hit's side axis.
    m_rollingSphere->SetPosition(m_rollingSphere->GetPosition() + 0.2f * distance * direction);
    m_rollingSphere->SetAngularVelocity(Math::Zero3);
    m_rollingSphere->AddForceAtPosition(distance * direction * 3.0f, contactPosition,
                                        ForceMode::VelocityChange);
    m_rollingSphere->AddTorque(distance * axis * 0.5f, ForceMode::Impulse);
    m_carCollider->AddForceAtPosition(distance * direction * 3.0f, contactPosition,
                                      ForceMode::VelocityChange);

    // A hit across the direction of travel lifts the car most, one along it least.
    const float lift = std::fabs(distance) * (1.0f - std::fabs(Math::Dot(velDir, direction))) * 5.0f;
    m_rollingSphere->AddForce(Math::Up * lift, ForceMode::Impulse);
    m_carCollider->AddForce(Math::Up * lift, ForceMode::Impulse);
    m_airRotation = distance * axis * lift * 100.0f;

    // Positive when the push comes from in front: this car rammed with its nose.
    const float frontal = distance * -Math::Dot(GetDirection(), direction);
    float amount = frontal > c_ramFrontal ? c_ramDamage : (m_onGround ? c_groundDamage : c_airDamage);
    if (fromWeapon) amount *= c_weaponDamageFactor;
    if (attacker) {
        if (attacker->IsPlayer()) amount *= c_playerAttackerFactor;
        amount *= RankDamageMultiplier();
    }
    // Walls never damage; a dead car's push does not either.
    if (m_damages && (fromWeapon || (attacker && attacker->Alive())))
        m_damages->AddDamage(contactPosition, amount, direction);

    // A continued contact pushes and damages every step but makes no sound, sparks or haptics.
    if (!newCollision) return;

    if (m_soundEngine && distance > c_soundDistance && attacker) {
        m_soundEngine->ApplyImpact(distance > c_bigImpactDistance && !fromWeapon);
        m_soundEngine->PlayHonk();
    }

    if (!m_isAlive) return;
    // Sparks and haptics only when no contact fed the leaky counter recently.
    if (m_maxDamageParticlesCount++ != 0) return;
    if (auto* pool = Vosk::Tools::Pool::Pool::Instance()) {
        auto* sparks = dynamic_cast<CarContactParticles*>(pool->GetObject(CarContactParticles::c_poolId));
        if (sparks)
            sparks->Init(m_color, contactPosition, distance);
        else
            engine::Log::Warning("[Car] The pool gave no contact sparks for car_part");
    }
    if (m_isPlayer) {
        if (distance < c_lightHapticDistance)
            HapticLight();
        else
            HapticMedium();
    }
}

void Car::Explode() {
    if (!m_isAlive) return;
    if (!m_rollingSphere) InitLinks();
    HapticHeavy();

    const Vector3 position = GetPosition();
    ParticleManager* particles = ParticleManager::Instance();
    if (particles) {
        if (engine::ParticleSystem* explosion = particles->CreateParticle("car_explosion", position, true))
            explosion->GetTransform()->SetLocalScale(Vector3(4.0f));
    }
    if (auto* pool = Vosk::Tools::Pool::Pool::Instance()) {
        if (Vosk::Tools::Pool::Poolable* scorch = pool->GetObject("explosion_projector")) {
            scorch->GetTransform()->SetParent(MatchContext::Of(GetWorld()).LevelTransform(), true);
            scorch->GetTransform()->SetPosition(position + Math::Up);
        }
    }

    if (m_rollingSphere) {
        m_rollingSphere->SetVelocity(Math::Zero3);
        m_rollingSphere->SetAngularVelocity(Math::Zero3);
    }
    m_isAlive = false;
    StopAcceleration();
    // A wreck steers no more: its obstacle sensors would only sit in the physics world. Its car trigger
    // stays, so that the others still see the wreck in their way.
    if (engine::Transform* sensors = GetSensorsRoot()) sensors->GetGameObject()->SetActive(false);

    Pilot* pilot = GetPilot();
    const engine::Color colorBeforeDeath = m_color;
    OnCarKilled.Invoke(pilot ? pilot->Login() : c_noLogin, colorBeforeDeath, true);

    Car* last = m_lastAttacker.Get();
    if (last && last->IsPlayer()) {
        if (particles) {
            if (engine::ParticleSystem* bolts = particles->CreateParticle("bolts", position, true))
                bolts->GetTransform()->SetRotation(Math::Euler(-90.0f, 0.0f, 0.0f));
        }
        OnPlayerKilledCar.Invoke();
    }

    SetTrailEnabled(false);
    SetColor(c_wreckColor);
    if (m_soundEngine) m_soundEngine->Explode();
}

void Car::Kill() {
    if (!m_rollingSphere) InitLinks();
    if (m_rollingSphere) {
        m_rollingSphere->SetVelocity(Math::Zero3);
        m_rollingSphere->SetAngularVelocity(Math::Zero3);
        m_rollingSphere->SetIsKinematic(true);
    }
    m_isAlive = false;
    StopAcceleration();
    GetGameObject()->SetActive(false);
    SetTrailEnabled(false);
    Pilot* pilot = GetPilot();
    OnCarKilled.Invoke(pilot ? pilot->Login() : c_noLogin, m_color, false);
}

void Car::Recover() {
    if (!m_rollingSphere) InitLinks();
    if (!m_rollingSphere || !m_carCollider) return;
    engine::RaycastHit hit;
    const unsigned ground = engine::LayerMask::GetMask({"Ground"});
    if (!engine::Physics::Raycast(GetPosition() + Math::Up * 50.0f, Math::Down, 100.0f, ground, hit, false))
        return;

    m_rollingSphere->SetVelocity(Math::Zero3);
    m_rollingSphere->SetAngularVelocity(Math::Zero3);
    engine::Transform* sphere = m_rollingSphere->GetTransform();
    sphere->SetLocalRotation(Math::Identity);
    sphere->SetPosition(hit.Point + Math::Up * (sphere->GetLossyScale().y * 0.5f));

    m_groundHug->SetLocalRotation(Math::Identity);
    m_groundHug->SetLocalPosition(Math::Zero3);

    m_carCollider->SetVelocity(Math::Zero3);
    m_carCollider->SetAngularVelocity(Math::Zero3);
    engine::Transform* box = m_carCollider->GetTransform();
    box->SetLocalPosition(Math::Zero3);
    box->SetLocalRotation(Math::Identity);
    m_carCollider->SetIsKinematic(true);
    m_rollingSphere->SetIsKinematic(false);
    // A body made dynamic keeps the velocity its kinematic motion implied: start it at rest.
    m_rollingSphere->SetVelocity(Math::Zero3);
    m_rollingSphere->SetAngularVelocity(Math::Zero3);

    m_bodyTransform->SetLocalPosition(m_bodyPosition);
    m_bodyTransform->SetLocalRotation(Math::Euler(m_bodyRotation));

    m_canSwitchState = m_onGround = m_controlledBySphere = true;
    UpdateControlMode();
}
