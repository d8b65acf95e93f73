#pragma once
// Lets the player knock the own car loose when it lies still off the ground (on its roof, wedged): a
// press on the car's collider lifts it and gives it a random spin. Sits on an object of the car that has
// a collider in layer "CarCollider" and a rigid body.
#include "engine/scene/component.h"

namespace engine {
class Rigidbody;
}
class Car;

class TapToRecover : public engine::ComponentOf<TapToRecover> {
public:
    TapToRecover() = default;
    TapToRecover(const TapToRecover& other) : ComponentOf(other) {}

    // Upward impulse (N*s) and the bound of each random angular-impulse component.
    static constexpr float c_liftImpulse = 40.0f;
    static constexpr float c_spinImpulse = 20.0f;
    // Below this speed (units/s) the car counts as lying still.
    static constexpr float c_stillSpeed = 0.1f;

    void Awake() override;
    // Presses come through the main camera: a ray through the pointer against layer "CarCollider" only.
    void Update() override;
    // A press on this object's collider.
    void OnPointerDown();

private:
    Car* m_car = nullptr;
    engine::Rigidbody* m_rb = nullptr;
    unsigned m_pointerMask = 0;
};
