#pragma once
// A service that the World steps at fixed points of its frame (physics, tweens, camera brain, rendering,
// audio, UI). Systems are created on first use with World::GetSystem<T>() and stepped in creation order.
namespace engine {

class World;

class WorldSystem {
public:
    explicit WorldSystem(World& world) : m_world(world) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    // After input is polled: UI pointer events.
    virtual void OnPointerStage() {}
    // After every FixedUpdate of one fixed step: the physics step and its contact callbacks.
    virtual void OnFixedStep(float /*fixedDeltaTime*/) {}
    // After delayed calls and routines.
    virtual void OnTweenStage() {}
    // After LateUpdate.
    virtual void OnCameraStage() {}
    // Builds and submits the render list, syncs audio.
    virtual void OnRenderStage() {}
    // Last stage of a frame, before destruction.
    virtual void OnEndOfFrame() {}

protected:
    World& m_world;
};

}  // namespace engine
