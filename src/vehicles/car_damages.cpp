/*
 * Turns hits, wear and repairs into zone conditions, and those into smoke, slow-down, pull, dents
 * and loose parts. A zone's ruin and break events come back to the handlers here while its
 * AddDamage is still running; the smoke, the breakable parts and OnDamageUpdate follow once the
 * zones have their new values. Set-up is lazy: Reset, AddDamage, Wear and RepairDamage link the
 * tree on first use, and Update does nothing until then. Separately, Update times how long the car
 * hangs off the ground almost without moving.
 */
#include "vehicles/car_damages.h"

#include <algorithm>
#include <string_view>

#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "vehicles/car.h"
#include "vehicles/car_breakable_part.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_dents.h"
#include "vehicles/car_wheel_part.h"

using engine::Vector3;
namespace Math = engine::Math;

namespace {
// Squared distance a stuck car may move per frame and still count as stuck.
constexpr float c_stuckSqrDistance = 0.2f;
// Computer cars wait this many times the player's recover time.
constexpr float c_computerRecoverFactor = 3.0f;
// Scales the mix of forward and up in EjectWheel; it is applied as an impulse, so a heavier wheel
// leaves more slowly.
constexpr float c_wheelEjectionImpulse = 120.0f;
const char* const c_windowsPath = "GroundHug/ModelRoot/Model/Body/Windows";
// The zones that count for the slow-down; Initialize checks that each one exists. The middle zones
// only add to the pull when ruined.
const char* const c_corners[] = {"FrontL", "FrontR", "BackL", "BackR"};

// Engine smoke thresholds on the lowest front condition: above 0.65 clean, above 0.33 white smoke,
// above 0.15 black smoke, else black smoke and fire.
int EngineStateFor(float lowestFrontCondition) {
    // The comparisons are strict, so exactly 0.33 already gives black smoke. A player's zone held
    // at 0.1 by the protection falls through to 3 and burns.
    if (lowestFrontCondition > 0.65f) return 0;
    if (lowestFrontCondition > 0.33f) return 1;
    if (lowestFrontCondition > 0.15f) return 2;
    return 3;
}

// This helper and the two below accept null, which is what FindSystem returns for a system the car
// lacks.
void Play(engine::ParticleSystem* system) {
    if (system) system->Play(true);
}
void StopEmitting(engine::ParticleSystem* system) {
    if (system) system->Stop(true, engine::ParticleStopBehavior::StopEmitting);
}
void StopAndClear(engine::ParticleSystem* system) {
    if (system) system->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
}

engine::ParticleSystem* FindSystem(engine::Transform* holder, const char* name) {
    // No warning here, because Initialize has already logged the missing holder.
    if (!holder) return nullptr;
    engine::Transform* node = holder->Find(name);
    engine::ParticleSystem* system =
        node ? node->GetGameObject()->GetComponent<engine::ParticleSystem>() : nullptr;
    if (!system)
        engine::Log::Warning(std::string("[CarDamages] No particle system ") + name + " below the holder");
    return system;
}
}  // namespace

// Members not listed take their defaults, m_initialized among them, so the copy links its own tree
// on first use. A new authored setting has to be added here or copies lose it.
CarDamages::CarDamages(const CarDamages& other)
    : ComponentOf(other),
      m_damageParticlesHolderPath(other.m_damageParticlesHolderPath),
      m_contactPointsHolderPath(other.m_contactPointsHolderPath),
      m_carBodyMeshFilterPath(other.m_carBodyMeshFilterPath),
      m_autoRecoverTime(other.m_autoRecoverTime),
      m_damageMultiplier(other.m_damageMultiplier) {}

// ---------------------------------------------------------------------------------------------------
// Set-up

void CarDamages::Initialize() {
    // Stays set even when a holder is missing: the search is not repeated, and the car runs on
    // without zones or without smoke.
    m_initialized = true;
    engine::Transform* root = GetTransform();
    m_contactPointsHolder = root->Find(m_contactPointsHolderPath);
    m_damageParticlesHolder = root->Find(m_damageParticlesHolderPath);
    const std::string& name = GetGameObject()->GetName();
    if (!m_contactPointsHolder)
        engine::Log::Error("[CarDamages] " + name + " has no " + m_contactPointsHolderPath);
    if (!m_damageParticlesHolder)
        engine::Log::Error("[CarDamages] " + name + " has no " + m_damageParticlesHolderPath);
    // Moved only after both lookups, since a new parent can change the path by which a holder is
    // found.
    if (engine::Transform* body = root->Find(m_carBodyMeshFilterPath)) {
        if (m_contactPointsHolder) m_contactPointsHolder->SetParent(body, true);
        if (m_damageParticlesHolder) m_damageParticlesHolder->SetParent(body, true);
    }

    m_car = GetComponent<Car>();
    // The order of this list is the zone index that CarDents and m_repairShares use too, so it
    // must stay as it is once the dents are attached.
    m_damagePoints =
        m_contactPointsHolder
            ? m_contactPointsHolder->GetGameObject()->GetComponentsInChildren<CarDamagePoint>(true)
            : std::vector<CarDamagePoint*>{};
    m_fxSmokeWhite = FindSystem(m_damageParticlesHolder, "SmokeWhite");
    m_fxSmokeBlack = FindSystem(m_damageParticlesHolder, "SmokeBlack");
    m_fxFire = FindSystem(m_damageParticlesHolder, "Fire");
    // Held as Refs and tested at each use, so a part destroyed in the meantime is skipped.
    m_breakableParts.clear();
    for (CarBreakablePart* part : GetComponentsInChildren<CarBreakablePart>(true))
        m_breakableParts.emplace_back(part);

    // A corner missing from the template would leave the slow-down table undefined: say so once; the
    // missing corner then counts as intact.
    for (const char* corner : c_corners) {
        if (!GetPointByName(corner))
            engine::Log::Error("[CarDamages] " + name + " has no damage zone " + corner);
    }

    for (CarDamagePoint* zone : m_damagePoints) {
        ZoneSubscription sub;
        sub.Zone.Reset(zone);
        // The handlers capture this, so both tokens are kept for OnDestroy; a zone that outlives
        // this component would otherwise call into a destroyed object.
        sub.Ruined = zone->OnPartRuined.Add([this](CarDamagePoint* z) { OnZoneRuined(z); });
        sub.Broken = zone->OnPartBroken.Add([this](CarDamagePoint* z) { OnZoneBroken(z); });
        m_subscriptions.push_back(sub);
    }
    m_dents = GetComponent<CarDents>();
    // Has to follow the filling of the zone list, whose length sizes the per-zone depths and
    // offsets.
    if (m_dents) m_dents->Attach(m_damagePoints);
    // Gives the first Update a real position to compare with instead of the origin.
    if (m_car) m_previousPosition = m_car->GetPosition();
}

void CarDamages::OnDestroy() {
    for (ZoneSubscription& sub : m_subscriptions) {
        // A zone may be gone before this component; its Ref then gives null and there is no event
        // left to leave.
        if (CarDamagePoint* zone = sub.Zone.Get()) {
            zone->OnPartRuined.Remove(sub.Ruined);
            zone->OnPartBroken.Remove(sub.Broken);
        }
    }
    m_subscriptions.clear();
}

void CarDamages::Reset() {
    if (!m_initialized) Initialize();

    m_partsDestroyed = 0;
    m_fullyBroken = false;
    if (m_damageParticlesHolder) m_damageParticlesHolder->GetGameObject()->SetActive(true);
    m_particleState = -1;
    ApplyEngineState(0);
    // ApplyEngineState(0) has just cleared the smoke and stored 0. As -1 matches no state, the
    // next UpdateEngineState applies its result even when that is 0 again.
    m_particleState = -1;

    // Resetting a zone raises no event, so the pull and the slow-down are set back by hand below.
    for (CarDamagePoint* zone : m_damagePoints)
        zone->Reset();
    if (m_dents) m_dents->Restore();
    OnDamageUpdate.Invoke();

    m_steeringInlufence = 0.0f;
    m_accelerationMultiplier = 1.0f;
    m_timeNotOnGround = 0.0f;

    // Loose wheels thrown by this car go back to the pool (without one they would be lost: destroy).
    std::vector<CarWheelPart*> wheels = GetComponentsInChildren<CarWheelPart>(true);
    auto* pool = Vosk::Tools::Pool::Pool::Instance();
    // EjectWheel parents its wheels below this car, which is why the search finds them. They are
    // gathered in a list first, as pooling or destroying one may change the tree.
    for (CarWheelPart* wheel : wheels) {
        if (pool)
            pool->PoolObject(wheel);
        else
            engine::DestroyImmediate(wheel->GetGameObject());
    }
}

// ---------------------------------------------------------------------------------------------------
// Damage and repair

CarDamagePoint* CarDamages::GetClosestDamagePoint(const Vector3& position) const {
    CarDamagePoint* closest = nullptr;
    float best = 0.0f;
    for (CarDamagePoint* zone : m_damagePoints) {
        float d = Math::SqrMagnitude(zone->GetTransform()->GetPosition() - position);
        // The first zone is taken at whatever distance, so best needs no large starting value.
        if (!closest || d < best) {
            closest = zone;
            best = d;
        }
    }
    return closest;
}

CarDamagePoint* CarDamages::GetPointByName(const std::string& name) const {
    for (CarDamagePoint* zone : m_damagePoints) {
        // Exact, case-sensitive match; of two zones with the same name the earlier one in the list
        // is found.
        if (zone->ZoneName() == name) return zone;
    }
    return nullptr;
}

float CarDamages::GetDamageForSlot(const std::string& slot) const {
    CarDamagePoint* zone = GetPointByName(slot);
    // A missing zone reads as broken here, whereas IsCornerRuined takes it as intact.
    return zone ? zone->Condition() : 0.0f;
}

void CarDamages::AddDamage(const Vector3& position, float amount, const Vector3& direction) {
    if (!m_initialized) Initialize();
    CarDamagePoint* zone = GetClosestDamagePoint(position);
    // The hit is not passed on to the next nearest zone, and listeners of OnDamageUpdate hear
    // nothing of it.
    if (!zone || zone->Condition() <= 0.0f) return;
    // Kept so that the dent follows the real loss after multiplier, clamp and player protection.
    // With multiplier 1, a hit of 0.5 on a zone at 0.3 costs a computer car 0.3 but the player's
    // car 0.2.
    const float before = zone->Condition();
    // May run OnZoneRuined and OnZoneBroken before it returns, so the car can already be exploded
    // on the next line.
    zone->AddDamage(m_damageMultiplier * amount, m_car && m_car->IsPlayer());
    if (m_dents) {
        // The zone was picked from this same list, so the search succeeds and the index is valid.
        const auto index =
            std::find(m_damagePoints.begin(), m_damagePoints.end(), zone) - m_damagePoints.begin();
        m_dents->Dent(position, direction, before - zone->Condition(), static_cast<int>(index));
    }
    UpdateEngineState();
    CheckBreakableParts();
    OnDamageUpdate.Invoke();
}

void CarDamages::Wear(float amount) {
    if (!m_initialized) Initialize();
    if (amount <= 0.0f) return;
    const bool isPlayer = m_car && m_car->IsPlayer();
    // Each zone is judged by itself, so a player's zone above 0.25 stops at 0.1 here too. Wear
    // leaves no dents, and a car that is already destroyed loses nothing more.
    for (CarDamagePoint* zone : m_damagePoints) {
        if (m_fullyBroken) break;  // the first broken zone exploded the car
        if (zone->Condition() > 0.0f) zone->AddDamage(m_damageMultiplier * amount, isPlayer);
    }
    UpdateEngineState();
    CheckBreakableParts();
    OnDamageUpdate.Invoke();
}

void CarDamages::RepairDamage(float amount) {
    if (!m_initialized) Initialize();
    // Each zone's dents go back by the share of its lost condition that the repair gives back.
    m_repairShares.assign(m_damagePoints.size(), 0.0f);
    for (size_t i = 0; i < m_damagePoints.size(); ++i) {
        CarDamagePoint* zone = m_damagePoints[i];
        const float lost = 1.0f - zone->Condition();
        zone->RepairDamage(amount);
        // A zone at 0.4 has lost 0.6; a repair of 0.3 brings it to 0.7, so the share is (0.6 -
        // 0.3) / 0.6 = 0.5 and half its dent goes. An intact zone keeps share 0, which also avoids
        // a division by zero.
        if (lost > 0.0f) m_repairShares[i] = (lost - (1.0f - zone->Condition())) / lost;
    }
    if (m_dents) m_dents->Repair(m_repairShares);
    UpdateEngineState();
    CheckBreakableParts();
    // Repairing raises no zone event, so the slow-down is worked out here from the corners'
    // present conditions.
    UpdateAccelerationMultiplier();
    m_steeringInlufence = 0.0f;
    OnDamageUpdate.Invoke();
}

void CarDamages::CheckBreakableParts() {
    for (const auto& ref : m_breakableParts) {
        if (CarBreakablePart* part = ref.Get()) part->CheckBreak();
    }
}

// ---------------------------------------------------------------------------------------------------
// Zone events

void CarDamages::ChangeSteeringInfluence(float delta) {
    // Opposite sides cancel: FrontL and FrontR together give -0.33 + 0.33 = 0. All three left
    // zones add up to -0.63, still inside the limits.
    m_steeringInlufence = std::clamp(m_steeringInlufence + delta, -1.0f, 1.0f);
}

// The zone stores its new condition before it raises the event, so UpdateAccelerationMultiplier
// already counts it as ruined. A zone whose name is not in the table has no effect.
void CarDamages::OnZoneRuined(CarDamagePoint* zone) {
    struct Effect {
        const char* Name;
        bool Acceleration;
        float Steering;
    };
    static const Effect c_effects[] = {
        {"FrontL", true, -0.33f}, {"FrontR", true, 0.33f},    {"BackL", true, -0.15f},
        {"BackR", true, 0.15f},   {"MiddleL", false, -0.15f}, {"MiddleR", false, 0.15f},
    };
    const std::string& name = zone->ZoneName();
    for (const Effect& effect : c_effects) {
        if (name != effect.Name) continue;
        if (effect.Acceleration) UpdateAccelerationMultiplier();
        ChangeSteeringInfluence(effect.Steering);
        return;
    }
}

void CarDamages::OnZoneBroken(CarDamagePoint*) {
    ++m_partsDestroyed;
    // Only the first broken zone destroys the car; later ones are just counted.
    if (m_partsDestroyed != 1 || m_fullyBroken) return;
    // Set before Explode and Break, so whatever they set off already sees the car as destroyed;
    // Wear also stops its loop on this flag.
    m_fullyBroken = true;
    if (engine::Transform* windows = GetTransform()->Find(c_windowsPath))
        windows->GetGameObject()->SetActive(false);
    if (m_car) m_car->Explode();
    for (const auto& ref : m_breakableParts) {
        CarBreakablePart* part = ref.Get();
        // Parts that came off earlier are not thrown a second time.
        if (part && !part->m_broken) part->Break();
    }
}

bool CarDamages::IsCornerRuined(const char* name) const {
    CarDamagePoint* zone = GetPointByName(name);
    // Looks at the present condition and not at the WasRuined mark, so a repaired corner no longer
    // slows the car.
    return zone && zone->Ruined();
}

void CarDamages::UpdateAccelerationMultiplier() {
    const bool frontL = IsCornerRuined("FrontL"), frontR = IsCornerRuined("FrontR");
    const bool backL = IsCornerRuined("BackL"), backR = IsCornerRuined("BackR");
    const int ruined = int(frontL) + int(frontR) + int(backL) + int(backR);
    // The order of the cases matters: BackL, BackR and FrontL must give 0.6, though the rear pair
    // alone gives 0.8. FrontL with BackL is neither three corners nor a pair, so it gives 0.9.
    if (ruined >= 3 || (frontL && frontR))
        m_accelerationMultiplier = 0.6f;
    else if (backL && backR)
        m_accelerationMultiplier = 0.8f;
    else if (ruined > 0)
        m_accelerationMultiplier = 0.9f;
    else
        m_accelerationMultiplier = 1.0f;
}

// ---------------------------------------------------------------------------------------------------
// Engine smoke

void CarDamages::UpdateEngineState() {
    // A destroyed car burns whatever its front looks like, for instance when BackL was the zone
    // that broke. Without any front zone, lowest stays 1 and the engine counts as clean.
    int state = 3;
    if (!m_fullyBroken) {
        float lowest = 1.0f;
        for (CarDamagePoint* zone : m_damagePoints) {
            if (std::string_view(zone->ZoneName()).starts_with(c_frontPrefix))
                lowest = std::min(lowest, zone->Condition());
        }
        state = EngineStateFor(lowest);
    }
    // Applied only on a change, so a hit within the same state does not start the running systems
    // again.
    if (state != m_particleState) ApplyEngineState(state);
}

void CarDamages::ApplyEngineState(int state) {
    m_particleState = state;
    // Each case sets all three systems, so any state may follow any other. Only the clean state
    // also clears the particles in the air; the others let old smoke fade out.
    switch (state) {
        case 0:
            StopAndClear(m_fxSmokeWhite);
            StopAndClear(m_fxSmokeBlack);
            StopAndClear(m_fxFire);
            break;
        case 1:
            Play(m_fxSmokeWhite);
            StopEmitting(m_fxSmokeBlack);
            StopEmitting(m_fxFire);
            break;
        case 2:
            StopEmitting(m_fxSmokeWhite);
            Play(m_fxSmokeBlack);
            StopEmitting(m_fxFire);
            break;
        default:
            StopEmitting(m_fxSmokeWhite);
            Play(m_fxSmokeBlack);
            Play(m_fxFire);
            break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Stuck check and wheels

void CarDamages::Update() {
    if (!m_initialized || !m_car) return;
    const Vector3 position = m_car->GetPosition();
    // The limit is a squared distance: a move of 0.4 in one frame gives 0.16 and still counts as
    // stuck. A single frame on the ground, or with a longer move, starts the time from zero again.
    if (!m_fullyBroken && !m_car->OnGround() &&
        Math::SqrMagnitude(position - m_previousPosition) < c_stuckSqrDistance) {
        m_timeNotOnGround += engine::Time::DeltaTime();
        const float limit =
            m_car->IsPlayer() ? m_autoRecoverTime : c_computerRecoverFactor * m_autoRecoverTime;
        // With the default of 3 seconds, a computer car waits 9.
        if (m_timeNotOnGround > limit) {
            m_car->Recover();
            m_timeNotOnGround = 0.0f;
        }
    } else {
        m_timeNotOnGround = 0.0f;
    }
    // Read again instead of reusing position, because Recover may just have moved the car.
    m_previousPosition = m_car->GetPosition();
}

void CarDamages::EjectWheel(engine::Transform* wheel) {
    if (!wheel) return;
    auto* pool = Vosk::Tools::Pool::Pool::Instance();
    if (!pool) {
        engine::Log::Warning("[CarDamages] No pool to take a loose wheel from");
        return;
    }
    auto* part = dynamic_cast<CarWheelPart*>(pool->GetObject(CarWheelPart::c_poolId));
    // The cast gives null for a null object as well as for another type. The car's own wheel then
    // stays visible, as it is hidden only once a loose one has taken its place.
    if (!part) return;
    engine::Transform* t = part->GetTransform();
    // Being below the car is what lets Reset find the wheel again. The pose is set afterwards, so
    // it holds whatever the change of parent did.
    t->SetParent(GetTransform(), true);
    t->SetPositionAndRotation(wheel->GetPosition(), wheel->GetRotation());
    wheel->GetGameObject()->SetActive(false);
    const Vector3 forward = m_car ? m_car->GetDirection() : GetTransform()->Forward();
    // Halfway between a level unit forward and up has a length of about 0.71, so the wheel gets an
    // impulse of about 85, rising at 45 degrees.
    if (engine::Rigidbody* body = part->GetBody())
        body->AddForce(c_wheelEjectionImpulse * Math::Lerp(forward, Math::Up, 0.5f),
                       engine::ForceMode::Impulse);
}
