/*
 * Ages a loose wheel by frame time in Update and retires it past c_lifeTime, while PoolInit clears
 * motion and age for the next use.
 */
#include "vehicles/car_wheel_part.h"

#include "core/pool/pool.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"

engine::Rigidbody* CarWheelPart::GetBody() {
    if (!m_rb) m_rb = GetComponent<engine::Rigidbody>();
    return m_rb;
}

void CarWheelPart::PoolInit() {
    if (engine::Rigidbody* body = GetBody()) {
        body->SetVelocity(engine::Math::Zero3);
        body->SetAngularVelocity(engine::Math::Zero3);
    }
    m_timeAlive = 0.0f;
}

void CarWheelPart::Update() {
    m_timeAlive += engine::Time::DeltaTime();
    if (m_timeAlive <= c_lifeTime) return;
    // Without a pool the wheel is destroyed, so it still leaves the scene.
    if (auto* pool = Vosk::Tools::Pool::Pool::Instance())
        pool->PoolObject(this);
    else
        engine::Destroy(GetGameObject());
}
