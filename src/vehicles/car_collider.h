#pragma once
// Contact handler on a car's box body ("CarCollider"). Turns physics contacts with another car's box
// body (layer "CarCollider") or a wall (layer "Wall") into ApplyCollision calls on its own car, naming
// the other car as the attacker. Continued wall contacts are applied only every sixth physics step.
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {
class BoxCollider;
class Collider;
}  // namespace engine

class Car;

class CarCollider : public engine::ComponentOf<CarCollider> {
public:
    // A held wall contact is applied again once this many continued steps have been skipped.
    static constexpr int c_wallSkipSteps = 5;

    CarCollider() = default;
    CarCollider(const CarCollider& other) : ComponentOf(other) {}

    Car* GetCar() const { return m_car; }

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

private:
    void Link();
    void Handle(const engine::Collision& collision, bool stay);
    void ResolveCollision(const engine::Vector3& position, engine::Collider* other, bool stay);

    Car* m_car = nullptr;
    engine::BoxCollider* m_collider = nullptr;
    // Continued wall contacts since the last applied one.
    int m_wallSkip = 0;
    int m_carLayer = -1;
    int m_wallLayer = -1;
    bool m_linked = false;
};
