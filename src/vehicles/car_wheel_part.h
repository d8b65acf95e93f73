#pragma once
// A loose wheel thrown off a car: a pooled physical object (pool id "car_wheel") that returns itself to
// the pool 20 seconds after it was taken out, or earlier when its car is reset.
#include <string>

#include "core/pool/poolable.h"

namespace engine {
class Rigidbody;
}

class CarWheelPart : public engine::ComponentOf<CarWheelPart, Vosk::Tools::Pool::Poolable> {
public:
    static constexpr const char* c_poolId = "car_wheel";
    // Seconds a loose wheel lies in the arena.
    static constexpr float c_lifeTime = 20.0f;

    CarWheelPart() { m_poolId = c_poolId; }
    CarWheelPart(const CarWheelPart& other) : ComponentOf(other) {}

    // Taken out of the pool: still, and its clock restarts.
    void PoolInit() override;
    float TimeAlive() const { return m_timeAlive; }
    // The wheel's body, looked up on first use.
    engine::Rigidbody* GetBody();

    void Update() override;

private:
    float m_timeAlive = 0.0f;
    engine::Rigidbody* m_rb = nullptr;
};
