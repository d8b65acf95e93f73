#pragma once
// The ball of the wrecking-ball bonus (template "wrecking_ball" in the pool; each use is a fresh copy,
// destroyed at the end, never returned). A dynamic body joined by a spring to its owner's box body
// ("CarCollider") and drawn with a two-point chain to the car's rear. Every contact point it makes with
// another car is a weapon hit of strength m_damage in the direction of the ball's velocity / 10.
#include <array>
#include <vector>

#include "core/pool/poolable.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/ref.h"

class Car;

namespace engine {
class LineRenderer;
class Rigidbody;
class SpringJoint;
class Transform;
}  // namespace engine

class WreckingBall : public engine::ComponentOf<WreckingBall, Vosk::Tools::Pool::Poolable> {
public:
    static constexpr const char* c_poolId = "wrecking_ball";
    // Child of the car that anchors the chain.
    static constexpr const char* c_attachPath = "CarCollider";
    // Distance behind the anchor where the ball is placed (units).
    static constexpr float c_startDistance = 5.0f;
    // The chain ends this far behind the anchor (units): the rear of the car.
    static constexpr float c_chainRearOffset = 0.5f;
    static constexpr size_t c_contactBufferSize = 20;
    // Seconds after the disconnection before the ball shrinks away over c_shrinkDuration seconds.
    static constexpr float c_destroyDelay = 3.0f;
    static constexpr float c_shrinkDuration = 0.5f;

    WreckingBall() { m_poolId = c_poolId; }
    WreckingBall(const WreckingBall& other);

    float m_damage = 2.0f;  // strength of each hit passed to the car

    // Hangs the ball behind `car`: parented to the car's root, placed on the ground 5 units behind the
    // anchor, spring connected to the anchor's body.
    void Init(Car* car);
    // Drops the chain and the spring (the ball rolls free), then 3 s later shrinks it away and
    // destroys it. Further calls do nothing.
    void DisconnectAndDestroy();

    Car* GetCar() const { return m_car.Get(); }
    engine::Transform* GetAttach() const { return m_attach; }
    engine::SpringJoint* GetJoint() const { return m_joint.Get(); }
    engine::LineRenderer* GetLine() const { return m_line.Get(); }
    engine::Rigidbody* GetBody() const { return m_rb; }
    bool IsDisconnected() const { return m_disconnected; }

    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void Shrink();

    engine::Transform* m_attach = nullptr;  // valid while m_car lives (a child of the car)
    engine::Rigidbody* m_rb = nullptr;
    engine::Ref<engine::SpringJoint> m_joint;
    engine::Ref<Car> m_car;
    engine::Ref<engine::LineRenderer> m_line;
    std::array<engine::Vector3, 2> m_linePositions{};
    std::vector<engine::ContactPoint> m_contacts;
    bool m_disconnected = false;
};
