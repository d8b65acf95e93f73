#pragma once
// A bullet of the gun bonus (pool id "gun_bullet"): a trigger on a kinematic body that the code flies
// in a straight line. It hits the first car it meets other than its shooter (a weapon hit through
// Car::ApplyCollision), puffs smoke on anything else, and goes back to the pool on a hit or after
// m_timeAlive seconds.
#include "core/pool/poolable.h"
#include "engine/base/math.h"
#include "engine/scene/ref.h"

class Car;

namespace engine {
class Rigidbody;
class TrailRenderer;
}  // namespace engine

class GunBullet : public engine::ComponentOf<GunBullet, Vosk::Tools::Pool::Poolable> {
public:
    static constexpr const char* c_poolId = "gun_bullet";
    static constexpr const char* c_hitParticle = "smoke_small";

    GunBullet() { m_poolId = c_poolId; }
    GunBullet(const GunBullet& other);

    float m_speed = 1.0f;      // units per second
    float m_timeAlive = 2.0f;  // seconds of flight before it returns to the pool
    float m_damage = 0.1f;     // strength of the hit passed to the car

    // Sets the flight direction (normalised here) and the shooter, whose own body the bullet ignores.
    void Init(const engine::Vector3& direction, Car* car);

    const engine::Vector3& GetDirection() const { return m_direction; }
    float GetTimeFlown() const { return m_t; }
    Car* GetShooter() const { return m_car.Get(); }

    void PoolInit() override;
    void PoolRelease() override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    void StopBody();
    void ReturnToPool();

    engine::TrailRenderer* m_trail = nullptr;  // own hierarchy, found in Awake
    engine::Rigidbody* m_rb = nullptr;
    engine::Vector3 m_direction{0.0f, 0.0f, 1.0f};
    float m_t = 0.0f;
    engine::Ref<Car> m_car;
};
