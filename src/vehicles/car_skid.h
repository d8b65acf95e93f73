#pragma once
// Measures how much a car drifts (0..1, also read by the drift sound) and, while it drifts hard enough,
// lays skid marks behind its rear wheels on the scene's skid-mark generator (the cars manager's).
#include <string>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Collider;
class GameObject;
class RenderSystem;
class SkidMarks;
class World;
}  // namespace engine

class Car;

class CarSkid : public engine::ComponentOf<CarSkid> {
public:
    static constexpr const char* c_wheelLeftPath = "GroundHug/ModelRoot/Model/Wheels/WheelBackL";
    static constexpr const char* c_wheelRightPath = "GroundHug/ModelRoot/Model/Wheels/WheelBackR";
    // Drift dot at or below which the car counts as drifting.
    static constexpr float c_driftDot = 0.88f;
    // Drift amount from which marks are laid.
    static constexpr float c_markThreshold = 0.5f;
    static constexpr float c_markOpacity = 0.8f;

    CarSkid() = default;
    CarSkid(const CarSkid& other) : ComponentOf(other) {}

    // Index of the last segment laid by each rear wheel; -1 when the strip is interrupted.
    int lastSkidLeft = -1;
    int lastSkidRight = -1;

    // Drift amount 0..1: +2 per second while drifting, -1 per second otherwise.
    float GetDirftAmount() const { return m_quantity; }
    // Height of the "Ground" layer below `position` (ray from 100 above, 200 long); 0 over nothing.
    float GetGroundHeight(const engine::Vector3& position) const;
    // The generator the marks go to (taken from the cars manager on first use when not set).
    void SetController(engine::SkidMarks* controller);
    engine::SkidMarks* GetController() const;

    void Awake() override;
    void LateUpdate() override;

private:
    void Link();
    // Lays one segment below `wheel` continuing `lastIndex`; nothing when the wheel is gone or broke off.
    void LayMark(const engine::Ref<engine::GameObject>& wheel, const engine::Ref<engine::Collider>& collider,
                 int& lastIndex);

    engine::Ref<engine::SkidMarks> m_controller;
    Car* m_car = nullptr;
    engine::Ref<engine::GameObject> m_wheelL;
    engine::Ref<engine::GameObject> m_wheelR;
    engine::Ref<engine::Collider> m_colL;
    engine::Ref<engine::Collider> m_colR;
    float m_quantity = 0.0f;
    unsigned m_groundMask = 0;
    bool m_linked = false;
    // The world's render system, looked up once per world: with nothing drawn no mark is laid.
    const engine::World* m_renderWorld = nullptr;
    const engine::RenderSystem* m_render = nullptr;
};
