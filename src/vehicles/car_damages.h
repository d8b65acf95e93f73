#pragma once
// The damage model on the root of every car. A hit damages the nearest of the car's zones
// (CarDamagePoint). Ruined corner zones slow the car (AccelerationMultiplier), ruined zones pull it to
// one side (SteeringInfluence), the front zones drive the engine smoke and fire, and the first zone that
// breaks destroys the car: windows hidden, car exploded, every breakable part thrown off. It also puts a
// car that has been stuck off the ground for a while back on its wheels.
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace engine

class Car;
class CarBreakablePart;
class CarDents;
class CarDamagePoint;

class CarDamages : public engine::ComponentOf<CarDamages> {
public:
    static constexpr const char* c_frontPrefix = "Front";
    static constexpr const char* c_middlePrefix = "Middle";
    static constexpr const char* c_backPrefix = "Back";

    CarDamages() = default;
    // A copy keeps the authored settings and the strength, never the links of the original's tree.
    CarDamages(const CarDamages& other);

    // Raised after every change of the zones (damage, repair, reset).
    engine::Event<> OnDamageUpdate;

    // --- authored settings (paths below the car root) ---
    // Holder of the particle systems "SmokeWhite", "SmokeBlack" and "Fire".
    std::string m_damageParticlesHolderPath = "GroundHug/ModelRoot/Model/Body/DamageParticles";
    // Holder of the zone nodes.
    std::string m_contactPointsHolderPath = "GroundHug/ModelRoot/Model/Body/ContactPoints";
    // Node of the car's body mesh: both holders are moved below it so that they follow the visual body.
    std::string m_carBodyMeshFilterPath = "GroundHug/ModelRoot/Model/Body";
    // Seconds a player's car may be stuck off the ground before it is put back; computer cars wait 3x.
    float m_autoRecoverTime = 3.0f;

    // Back to intact: zones, smoke, pull and slow-down; loose wheels below the car go back to the pool.
    // The first call also links the zones, particle systems and breakable parts.
    void Reset();
    // Damages the zone nearest to `position` (world) by amount x the damage multiplier. A zone already at
    // 0 ignores the hit entirely. The body dents at `position` along `direction` (world, pointing into
    // the car; zero: toward the body's middle) by what the zone lost.
    void AddDamage(const engine::Vector3& position, float amount,
                   const engine::Vector3& direction = engine::Vector3(0.0f));
    // Adds `amount` to every zone's condition and forgets the pull; the dents go back by the same share.
    void RepairDamage(float amount);
    // Takes `amount` (before the damage multiplier) off every intact zone at once: wear that no zone is
    // spared, as a long round's engines overheat. A zone that reaches 0 breaks, as from a hit.
    void Wear(float amount);
    // Condition of the zone named `slot`; 0 when there is none.
    float GetDamageForSlot(const std::string& slot) const;
    CarDamagePoint* GetPointByName(const std::string& name) const;
    // Nearest zone (squared distance; ties keep the earlier zone); null without zones.
    CarDamagePoint* GetClosestDamagePoint(const engine::Vector3& position) const;
    // Throws a rear wheel off: a pooled loose wheel takes the node's pose and the node is hidden.
    void EjectWheel(engine::Transform* wheel);

    // In -1..1: negative pulls left, positive right; the car adds |speed| x steering x this to its turn.
    float SteeringInfluence() const { return m_steeringInlufence; }
    // 1, 0.9, 0.8 or 0.6: the car multiplies its pilot's target speed by it every frame.
    float AccelerationMultiplier() const { return m_accelerationMultiplier; }
    // Strength of the car: every damage amount is multiplied by it.
    void SetMultiplier(float multiplier) { m_damageMultiplier = multiplier; }
    // The same as SetMultiplier (the name the car's stats use).
    void SetDamageMultiplier(float multiplier) { m_damageMultiplier = multiplier; }
    float GetDamageMultiplier() const { return m_damageMultiplier; }
    // Engine state 0..3 (0 clean, 1 white smoke, 2 black smoke, 3 black smoke and fire); -1 after reset.
    int EngineState() const { return m_particleState; }
    bool FullyBroken() const { return m_fullyBroken; }
    int PartsDestroyed() const { return m_partsDestroyed; }
    const std::vector<CarDamagePoint*>& DamagePoints() const { return m_damagePoints; }
    CarDents* GetDents() const { return m_dents; }
    bool IsInitialized() const { return m_initialized; }

    void Update() override;
    void OnDestroy() override;

private:
    void Initialize();
    void OnZoneRuined(CarDamagePoint* zone);
    void OnZoneBroken(CarDamagePoint* zone);
    void UpdateAccelerationMultiplier();
    void UpdateEngineState();
    void ApplyEngineState(int state);
    void CheckBreakableParts();
    void ChangeSteeringInfluence(float delta);
    bool IsCornerRuined(const char* name) const;

    engine::Transform* m_damageParticlesHolder = nullptr;
    engine::Transform* m_contactPointsHolder = nullptr;
    std::vector<engine::Ref<CarBreakablePart>> m_breakableParts;
    std::vector<CarDamagePoint*> m_damagePoints;
    Car* m_car = nullptr;
    CarDents* m_dents = nullptr;
    std::vector<float> m_repairShares;  // per zone, kept to spare an allocation per repair
    engine::ParticleSystem* m_fxSmokeWhite = nullptr;
    engine::ParticleSystem* m_fxSmokeBlack = nullptr;
    engine::ParticleSystem* m_fxFire = nullptr;
    int m_particleState = -1;
    float m_damageMultiplier = 1.0f;
    float m_steeringInlufence = 0.0f;
    float m_accelerationMultiplier = 1.0f;
    bool m_fullyBroken = false;
    int m_partsDestroyed = 0;
    float m_timeNotOnGround = 0.0f;
    engine::Vector3 m_previousPosition{0.0f};
    bool m_initialized = false;
    // Handlers on the zones' events, removed again when this component goes (the garage removes it).
    struct ZoneSubscription {
        engine::Ref<CarDamagePoint> Zone;
        engine::EventToken Ruined = 0;
        engine::EventToken Broken = 0;
    };
    std::vector<ZoneSubscription> m_subscriptions;
};
