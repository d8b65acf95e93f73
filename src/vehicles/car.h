#pragma once
// The component at the root of every car. An invisible rolling sphere ("RollingSphere") carries the car
// over the ground while the visual model ("GroundHug/ModelRoot") hugs the ground normal above it; when
// the car leaves the ground (or dies) a box body ("CarCollider") takes over the simulation until it
// lands. A pilot on the same object commands it every frame: SetSpeed first, then SetSteer.
//
// Units: distances in world units, speeds in units/s, turn rates in degrees/s.
#include <string>

#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "engine/scene/world_event.h"

namespace engine {
class BoxCollider;
class MeshRenderer;
class Rigidbody;
class TrailRenderer;
class Transform;
}  // namespace engine

class CarDamages;
class CarSensorField;
class CarSoundEngine;
class Pilot;

// The events of every car in one world (see Car::OnCarKilled).
struct CarEvents {
    engine::Event<const std::string&, const engine::Color&, bool> CarKilled;
    engine::Event<> PlayerKilledCar;
};

class Car : public engine::ComponentOf<Car> {
public:
    Car() = default;
    Car(const Car& other);

    // --- authored settings (copied with the template) ---
    // Material slot of the "Body" renderer that receives the paint colour.
    int m_matIndex = 0;

    // --- events shared by all cars of the current world ---
    // A car died: its pilot's login, its colour at the moment of death, true when it exploded (false when
    // it was removed after falling off the arena).
    static constexpr engine::WorldEvent<&CarEvents::CarKilled> OnCarKilled{};
    // The car that exploded had been hit last by the player's car.
    static constexpr engine::WorldEvent<&CarEvents::PlayerKilledCar> OnPlayerKilledCar{};

    // --- set-up by the cars manager ---
    // velocity: speed cap of the sphere (units/s); acceleration: target speed at full throttle;
    // steering: turn factor (turn rate = steering x target speed x steer); damagesMultiplier: scales
    // every damage amount taken.
    void InitStats(float velocity, float acceleration, float steering, float damagesMultiplier);
    // Paints the body through a per-renderer override of material slot m_matIndex (cars share one
    // material). Links the car first when needed, so a fresh copy can be painted at once.
    void SetColor(const engine::Color& color);
    const engine::Color& Color() const { return m_color; }
    // Marks the car as the human player's; the computer pilot's "Sensors" are active only when false.
    void SetPlayer(bool isPlayer);
    // Back to the authored pose: alive, not playing, both bodies kinematic, facing the arena centre.
    virtual void Reset();
    // The match begins: the sphere becomes dynamic and the pilot's StartGame is called.
    virtual void StartGame();
    // The match is over for this car: the pilot stops and the car coasts to a halt.
    void EndGame();

    // --- pilot commands ---
    // Target speed = acceleration x speedFactor (negative reverses).
    void SetSpeed(float speedFactor);
    // Turn rate = steering x target speed x steer, 1.5 times stronger in reverse; call after SetSpeed.
    void SetSteer(float steer);
    void StopAcceleration();
    // Full throttle; the direction is not used.
    void StartAcceleration(const engine::Vector2& direction);
    // Zero command and current speed; the sphere keeps a fifth of its motion.
    void ResetSpeed();

    // --- readings ---
    // Commanded fraction of full speed, after this frame's rescaling.
    float GetSpeed() const;
    bool GoesForward() const { return m_currentSpeed >= 0.0f; }
    // Dot of the sphere's heading of travel with the car's heading (reversed when reversing): 1 when
    // sliding straight, lower while drifting, 0 at rest.
    float GetDriftDot() const;
    // Inline: the computer pilots' search for the closest car reads every car's position, every frame.
    engine::Vector3 GetPosition() const { return PositionNode()->GetPosition(); }
    // The node whose world position GetPosition reports (the model root; the car's own for a car
    // without one). It is found when the car wakes up.
    const engine::Transform* PositionNode() const { return m_carModel ? m_carModel : GetTransform(); }
    engine::Vector3 GetDirection() const;
    engine::Vector3 GetGroundUp() const;
    engine::Vector3 GetVelocity() const;
    // True once the box body's local scale X exceeds 1.1.
    bool IsBigSized() const;
    // Grows or shrinks the car to `scale` over 0.5 s (quadratic ease-out).
    void SetScale(float scale);
    // Clears the speed trail, then shows/hides it and starts/stops its emission.
    void SetTrailEnabled(bool enabled);
    // The computer pilot's sensors root ("Sensors" below the model), looked up on every call.
    engine::Transform* GetSensorsRoot() const;
    engine::Transform* GetLookDummy() const { return m_lookDummy; }
    // The pilot on the same object, looked up on first use.
    Pilot* GetPilot();
    CarDamages* GetDamages() const { return m_damages; }
    CarSoundEngine* GetSoundEngine() const { return m_soundEngine; }
    bool Alive() const { return m_isAlive; }
    bool IsPlaying() const { return m_isPlaying; }
    bool OnGround() const { return m_onGround; }
    bool IsPlayer() const { return m_isPlayer; }
    // True while the sphere carries the car (false: the box body is simulated).
    bool ControlledBySphere() const { return m_controlledBySphere; }
    // Commanded and applied values of this frame (speed in units/s, turn in degrees/s).
    float GetTargetSpeed() const { return m_targetSpeed; }
    float GetTurningSpeed() const { return m_turningSpeed; }
    float GetCurrentSpeed() const { return m_currentSpeed; }
    float GetCurrentTurn() const { return m_currentTurn; }
    float GetMaxVelocity() const { return m_maxVelocity; }
    float GetAcceleration() const { return m_acceleration; }
    float GetSteering() const { return m_steering; }
    engine::Rigidbody* GetRollingSphere() const { return m_rollingSphere; }
    engine::Rigidbody* GetCarCollider() const { return m_carCollider; }
    engine::Transform* GetCarModel() const { return m_carModel; }

    // A static showroom model for the garage: no bodies, no sensors, no damage model; can still be painted.
    void EnterGarageMode();
    // Turns the model to face the arena centre (the world origin).
    void LookAtCenter();

    // --- collisions and death (the collision model supplies ApplyCollision and Explode) ---
    void ApplyCollision(const engine::Vector3& contactPosition, const engine::Vector3& direction,
                        float distance, bool newCollision, Car* attacker, bool fromWeapon);
    // Removes a car that fell off the arena: sphere stopped and kinematic, object deactivated,
    // OnCarKilled(login, colour, false).
    virtual void Kill();
    void Explode();
    // Puts a car that is stuck off the ground back on the ground below it, keeping its heading.
    void Recover();

    // --- engine hooks ---
    void Awake() override;
    // While enabled, the car's trigger box ("GroundHug/ModelRoot/CarTrigger") is seen by the computer
    // pilots' sensors.
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

protected:
    // Finds the nodes and bodies of the template; does nothing when already linked.
    void InitLinks();
    // Hands the simulation between the sphere and the box body (see the .cpp for the rules).
    void UpdateControlMode();
    void UpdatePhysics();
    void UpdateRender();

    engine::MeshRenderer* m_bodyRenderer = nullptr;
    float m_maxVelocity = 40.0f;
    float m_acceleration = 3000.0f;
    float m_steering = 0.05f;
    engine::Color m_color = engine::Color::White();
    engine::Transform* m_bodyTransform = nullptr;
    engine::Transform* m_leftWheel = nullptr;
    engine::Transform* m_rightWheel = nullptr;
    CarDamages* m_damages = nullptr;
    engine::Rigidbody* m_rollingSphere = nullptr;
    engine::Rigidbody* m_carCollider = nullptr;
    engine::Transform* m_carModel = nullptr;
    engine::Transform* m_lookDummy = nullptr;
    engine::Transform* m_groundHug = nullptr;
    float m_targetSpeed = 0.0f;
    float m_turningSpeed = 0.0f;
    float m_currentSpeed = 0.0f;
    float m_currentTurn = 0.0f;
    bool m_isPlayer = false;
    engine::Vector3 m_carOffset{0.0f};
    engine::Vector3 m_bodyPosition{0.0f};
    engine::Vector3 m_bodyRotation{0.0f};
    bool m_isAlive = true;
    bool m_isPlaying = false;
    engine::Vector3 m_startSpherePosition{0.0f};
    bool m_onGround = true;
    bool m_controlledBySphere = true;
    bool m_canSwitchState = true;
    engine::Vector3 m_airRotation{0.0f};
    int m_maxDamageParticlesCount = 0;
    Pilot* m_pilot = nullptr;
    engine::Ref<Car> m_lastAttacker;
    engine::TrailRenderer* m_trail = nullptr;
    CarSoundEngine* m_soundEngine = nullptr;

private:
    // Raises the sphere's spin limit to what rolling at m_maxVelocity needs (with headroom).
    void AllowSpinForTopSpeed();
    void UnlockMode();
    unsigned m_groundMask = 0;
    bool m_unlockPending = false;  // an "UnlockMode" call is scheduled and not yet run or cancelled
    // The trigger box registered with the sensor field while enabled (looked up at each enable).
    engine::BoxCollider* m_carTrigger = nullptr;
    CarSensorField* m_sensorField = nullptr;
};
