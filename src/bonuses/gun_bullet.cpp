/*
 * Moves a bullet by writing its transform each frame and lets trigger contacts decide what it
 * hits. Init gives it a heading and a shooter, Update flies it and counts its time, and both a hit
 * and the time limit end in ReturnToPool. As bullets are reused, PoolInit and PoolRelease clear
 * what the last flight left: motion, clock, trail and shooter.
 */
#include "bonuses/gun_bullet.h"

#include "core/pool/pool.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/strip_renderers.h"
#include "engine/scene/layers.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"
#include "fx/particle_manager.h"
#include "vehicles/car.h"

// Copies only the tuning values. The trail and body pointers stay null until the copy's own Awake
// finds them in its own hierarchy.
GunBullet::GunBullet(const GunBullet& other)
    : ComponentOf(other), m_speed(other.m_speed), m_timeAlive(other.m_timeAlive), m_damage(other.m_damage) {}

void GunBullet::Awake() {
    m_trail = GetComponentInChildren<engine::TrailRenderer>(true);
    m_rb = GetComponent<engine::Rigidbody>();
}

void GunBullet::Init(const engine::Vector3& direction, Car* car) {
    const float length = engine::Math::Magnitude(direction);
    // A near-zero direction cannot be normalised, so it falls back to Forward; (0, 0, 4) becomes
    // (0, 0, 1).
    m_direction = length > 1e-6f ? direction / length : engine::Math::Forward;
    m_car.Reset(car);
    GetTransform()->SetRotation(engine::Math::LookRotation(m_direction));
    // The trail starts at the muzzle, not where this copy flew last.
    if (m_trail) m_trail->Clear();
}

void GunBullet::PoolInit() {
    StopBody();
    m_t = 0.0f;
    if (m_trail) m_trail->Clear();
}

void GunBullet::PoolRelease() {
    StopBody();
    m_car.Reset();
}

// Update alone should move the bullet, so any velocity left on the body is zeroed.
void GunBullet::StopBody() {
    if (!m_rb) return;
    m_rb->SetVelocity(engine::Vector3(0.0f));
    m_rb->SetAngularVelocity(engine::Vector3(0.0f));
}

void GunBullet::Update() {
    const float dt = engine::Time::DeltaTime();
    engine::Transform* t = GetTransform();
    // At the default speed of 1 and lifetime of 2 seconds, a bullet covers about 2 units.
    t->SetPosition(t->GetPosition() + m_direction * m_speed * dt);
    m_t += dt;
    if (m_t > m_timeAlive) ReturnToPool();
}

void GunBullet::OnTriggerEnter(engine::Collider* other) {
    // Exits and destroyed colliders come with no other side.
    if (!other || !GetGameObject()->ActiveInHierarchy()) return;
    engine::GameObject* otherObject = other->GetGameObject();
    const int carLayer = engine::LayerMask::NameToLayer("CarCollider");
    if (otherObject->GetLayer() == carLayer) {
        // The collider may sit on a child, so the car is looked up through its parents. An object
        // on this layer without a car takes no hit and gives no smoke, but still ends the flight.
        Car* hit = otherObject->GetComponentInParent<Car>();
        if (hit && hit == m_car.Get()) return;  // its own shooter: flies on untouched
        if (hit)
            hit->ApplyCollision(GetTransform()->GetPosition(), m_direction, m_damage, true, m_car.Get(),
                                true);
    } else if (auto* particles = Vosk::FX::Particles::ParticleManager::Instance()) {
        particles->CreateParticle(c_hitParticle, GetTransform()->GetPosition(), true);
    }
    ReturnToPool();
}

// Without a pool the whole object is destroyed, so a spent bullet does not stay in the scene.
void GunBullet::ReturnToPool() {
    if (auto* pool = Vosk::Tools::Pool::Pool::Instance())
        pool->PoolObject(this);
    else
        engine::Destroy(GetGameObject());
}
