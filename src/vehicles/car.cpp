#include "vehicles/car.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/strip_renderers.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "vehicles/car_sensor_field.h"
#include "vehicles/pilot.h"

#include "vehicles/car_damages.h"
#include "vehicles/car_sound_engine.h"

using engine::Quaternion;
using engine::Rigidbody;
using engine::Transform;
using engine::Vector3;
using engine::Math::Clamp;
namespace Math = engine::Math;

namespace {
// Length of the ground probe below the model, from 1 unit above it.
constexpr float c_groundProbeLength = 6.0f;
// Seconds during which no hand-over follows a take-off.
constexpr float c_switchLockTime = 0.05f;
const std::string c_unlockMode = "UnlockMode";
// Commands below this |speed| coast instead of driving.
constexpr float c_driveThreshold = 0.1f;
// Spin limit of the rolling sphere over the spin of rolling at top speed.
constexpr float c_spinHeadroom = 1.15f;
}  // namespace

// A copy keeps the authored settings and the stats, never the links of the original's hierarchy.
Car::Car(const Car& other)
    : ComponentOf(other),
      m_matIndex(other.m_matIndex),
      m_maxVelocity(other.m_maxVelocity),
      m_acceleration(other.m_acceleration),
      m_steering(other.m_steering),
      m_color(other.m_color) {}

// ---------------------------------------------------------------------------------------------------
// Linking

void Car::Awake() {
    InitLinks();
}

void Car::OnEnable() {
    // Looked up afresh: a copy of a live car must not keep the original's trigger.
    Transform* node = GetTransform()->Find("GroundHug/ModelRoot/CarTrigger");
    m_carTrigger = node ? node->GetGameObject()->GetComponent<engine::BoxCollider>() : nullptr;
    engine::World* world = GetWorld();
    m_sensorField = nullptr;
    if (!m_carTrigger || !world) return;
    m_sensorField = &world->GetSystem<CarSensorField>();
    m_sensorField->AddCarTrigger(m_carTrigger);
}

void Car::OnDisable() {
    if (m_sensorField) m_sensorField->RemoveCarTrigger(m_carTrigger);
    m_sensorField = nullptr;
    m_carTrigger = nullptr;
}

void Car::InitLinks() {
    if (m_rollingSphere) return;
    Transform* root = GetTransform();
    auto bodyAt = [root](const char* path) -> Rigidbody* {
        Transform* node = root->Find(path);
        return node ? node->GetGameObject()->GetComponent<Rigidbody>() : nullptr;
    };
    m_rollingSphere = bodyAt("RollingSphere");
    m_carCollider = bodyAt("CarCollider");
    m_carModel = root->Find("GroundHug/ModelRoot");
    m_groundHug = root->Find("GroundHug");
    m_lookDummy = root->Find("LookDummy");
    m_bodyTransform = m_carModel ? m_carModel->Find("Model") : nullptr;
    m_leftWheel = m_carModel ? m_carModel->Find("Model/Wheels/WheelFrontL") : nullptr;
    m_rightWheel = m_carModel ? m_carModel->Find("Model/Wheels/WheelFrontR") : nullptr;
    Transform* body = m_bodyTransform ? m_bodyTransform->Find("Body") : nullptr;
    m_bodyRenderer = body ? body->GetGameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    m_groundMask = engine::LayerMask::GetMask({"Ground"});

    const char* missing = !m_rollingSphere   ? "RollingSphere (with a rigid body)"
                          : !m_carCollider   ? "CarCollider (with a rigid body)"
                          : !m_groundHug     ? "GroundHug"
                          : !m_carModel      ? "GroundHug/ModelRoot"
                          : !m_lookDummy     ? "LookDummy"
                          : !m_bodyTransform ? "GroundHug/ModelRoot/Model"
                          : !m_bodyRenderer  ? "GroundHug/ModelRoot/Model/Body (with a mesh renderer)"
                                             : nullptr;
    if (missing) {
        engine::Log::Error("[Car] " + GetGameObject()->GetName() + " lacks the node " + missing +
                           "; the car stays still");
        m_rollingSphere = nullptr;  // unlinked: every update is skipped, a later InitLinks retries
        return;
    }

    // The ground-hug node sits at the bottom of the sphere.
    Transform* sphere = m_rollingSphere->GetTransform();
    m_carOffset = m_carModel->GetLocalPosition() - sphere->GetLocalPosition();
    m_carOffset.y = -0.5f * sphere->GetLocalScale().y;
    m_startSpherePosition = sphere->GetLocalPosition();
    m_bodyPosition = m_bodyTransform->GetLocalPosition();
    m_bodyRotation = m_bodyTransform->GetLocalEulerAngles();

    m_damages = GetComponent<CarDamages>();
    m_soundEngine = GetComponentInChildren<CarSoundEngine>(true);
    m_trail = GetComponentInChildren<engine::TrailRenderer>(true);
    SetTrailEnabled(false);
}

// ---------------------------------------------------------------------------------------------------
// Set-up

void Car::InitStats(float velocity, float acceleration, float steering, float damagesMultiplier) {
    m_maxVelocity = velocity;
    m_acceleration = acceleration;
    m_steering = steering;
    if (m_damages) m_damages->SetDamageMultiplier(damagesMultiplier);
    AllowSpinForTopSpeed();
}

// The sphere rolls the car: its linear speed on the ground is its spin times its radius, so a spin
// limit below top speed / radius would cap the car short of the speed its stats promise (every speed
// upgrade past that point would add nothing). The limit is raised to leave c_spinHeadroom over rolling
// at top speed; a template's own higher limit stays.
void Car::AllowSpinForTopSpeed() {
    if (!m_rollingSphere) return;
    const float radius = 0.5f * m_rollingSphere->GetTransform()->GetLossyScale().y;
    if (radius <= 0.0f) return;
    const float needed = c_spinHeadroom * m_maxVelocity / radius;
    if (m_rollingSphere->GetMaxAngularVelocity() < needed) m_rollingSphere->SetMaxAngularVelocity(needed);
}

void Car::SetColor(const engine::Color& color) {
    if (!m_bodyTransform) InitLinks();
    if (m_bodyRenderer) m_bodyRenderer->SetColorOverride(m_matIndex, color);
    m_color = color;
}

void Car::SetPlayer(bool isPlayer) {
    m_isPlayer = isPlayer;
    if (Transform* sensors = GetSensorsRoot()) sensors->GetGameObject()->SetActive(!isPlayer);
}

void Car::Start() {
    if (m_rollingSphere) {
        m_rollingSphere->SetVelocity(Math::Zero3);
        m_rollingSphere->SetAngularVelocity(Math::Zero3);
    }
    m_isAlive = true;
    m_isPlaying = false;
}

void Car::Reset() {
    m_maxDamageParticlesCount = 0;
    m_isAlive = true;
    m_isPlaying = false;
    m_targetSpeed = m_turningSpeed = m_currentSpeed = m_currentTurn = 0.0f;
    if (!m_rollingSphere) InitLinks();
    if (!m_rollingSphere) return;

    m_rollingSphere->SetAngularVelocity(Math::Zero3);
    m_rollingSphere->SetVelocity(Math::Zero3);
    Transform* sphere = m_rollingSphere->GetTransform();
    sphere->SetLocalPosition(m_startSpherePosition);
    sphere->SetLocalRotation(Math::Identity);
    m_rollingSphere->SetIsKinematic(true);

    m_groundHug->SetLocalRotation(Math::Identity);
    m_groundHug->SetLocalPosition(Math::Zero3);
    m_carModel->SetLocalRotation(Math::Identity);

    m_lastAttacker.Reset();

    m_carCollider->SetAngularVelocity(Math::Zero3);
    m_carCollider->SetVelocity(Math::Zero3);
    Transform* box = m_carCollider->GetTransform();
    box->SetLocalPosition(Math::Zero3);
    box->SetLocalRotation(Math::Identity);
    m_carCollider->SetIsKinematic(true);

    m_bodyTransform->SetLocalPosition(m_bodyPosition);
    m_bodyTransform->SetLocalRotation(Math::Euler(m_bodyRotation));

    GetGameObject()->SetActive(true);

    m_canSwitchState = m_onGround = m_controlledBySphere = true;
    UpdateControlMode();

    if (m_damages) m_damages->Reset();
    LookAtCenter();
}

void Car::LookAtCenter() {
    if (!m_carModel) return;
    Vector3 toCenter = -GetTransform()->GetPosition();
    float heading = Math::ToEuler(Math::LookRotation(toCenter, Math::Up)).y;
    m_carModel->Rotate(Vector3(0.0f, heading, 0.0f), engine::Space::Self);
}

void Car::StartGame() {
    m_pilot = GetComponent<Pilot>();
    m_isPlaying = true;
    if (m_rollingSphere) {
        // The sphere waited at rest: whatever motion placing the car implied is not carried over.
        m_rollingSphere->SetIsKinematic(false);
        m_rollingSphere->SetVelocity(Math::Zero3);
        m_rollingSphere->SetAngularVelocity(Math::Zero3);
    }
    if (m_bodyTransform) m_bodyTransform->SetLocalPosition(m_bodyPosition);
    if (m_pilot) m_pilot->StartGame();
}

void Car::EndGame() {
    m_isPlaying = false;
    if (Pilot* pilot = GetPilot()) pilot->StopGame();
    StopAcceleration();
}

// ---------------------------------------------------------------------------------------------------
// Commands and readings

void Car::SetSpeed(float speedFactor) {
    m_targetSpeed = m_acceleration * speedFactor;
}

void Car::SetSteer(float steer) {
    float k = m_targetSpeed >= 0.0f ? 1.0f : 1.5f;
    m_turningSpeed = m_steering * (m_targetSpeed * steer * k);
}

void Car::StopAcceleration() {
    m_targetSpeed = m_turningSpeed = m_currentSpeed = m_currentTurn = 0.0f;
}

void Car::StartAcceleration(const engine::Vector2& /*direction*/) {
    m_targetSpeed = m_acceleration;
}

void Car::ResetSpeed() {
    m_currentSpeed = m_targetSpeed = 0.0f;
    if (!m_rollingSphere) return;
    m_rollingSphere->SetVelocity(m_rollingSphere->GetVelocity() * 0.2f);
    m_rollingSphere->SetAngularVelocity(m_rollingSphere->GetAngularVelocity() * 0.2f);
}

float Car::GetSpeed() const {
    return m_acceleration != 0.0f ? m_targetSpeed / m_acceleration : 0.0f;
}

float Car::GetDriftDot() const {
    if (!m_rollingSphere || !m_carModel) return 0.0f;
    Vector3 forward = m_carModel->Forward();
    if (m_currentSpeed < 0.0f) forward = -forward;
    return Math::Dot(Math::Normalized(m_rollingSphere->GetVelocity()), forward);
}

Vector3 Car::GetDirection() const {
    return m_carModel ? m_carModel->Forward() : GetTransform()->Forward();
}

Vector3 Car::GetGroundUp() const {
    return m_groundHug ? m_groundHug->Up() : Math::Up;
}

Vector3 Car::GetVelocity() const {
    return m_rollingSphere ? m_rollingSphere->GetVelocity() : Math::Zero3;
}

bool Car::IsBigSized() const {
    return m_carCollider && m_carCollider->GetTransform()->GetLocalScale().x > 1.1f;
}

Transform* Car::GetSensorsRoot() const {
    Transform* model = m_carModel ? m_carModel : GetTransform()->Find("GroundHug/ModelRoot");
    return model ? model->Find("Sensors") : nullptr;
}

Pilot* Car::GetPilot() {
    if (!m_pilot) m_pilot = GetComponent<Pilot>();
    return m_pilot;
}

void Car::SetTrailEnabled(bool enabled) {
    if (!m_trail) return;
    m_trail->Clear();
    m_trail->GetGameObject()->SetActive(enabled);
    m_trail->Emitting = enabled;
}

namespace {
// Scales the two nodes from their current scale to `target` over `duration` seconds, easing out
// quadratically.
engine::Routine ScaleRoutine(engine::Ref<engine::GameObject> box, engine::Ref<engine::GameObject> model,
                             float target, float duration) {
    Vector3 fromBox = box ? box->GetTransform()->GetLocalScale() : Vector3(1.0f);
    Vector3 fromModel = model ? model->GetTransform()->GetLocalScale() : Vector3(1.0f);
    Vector3 to(target);
    float elapsed = 0.0f;
    while (true) {
        float t = Math::Clamp01(elapsed / duration);
        float eased = 1.0f - (1.0f - t) * (1.0f - t);
        if (box) box->GetTransform()->SetLocalScale(Math::Lerp(fromBox, to, eased));
        if (model) model->GetTransform()->SetLocalScale(Math::Lerp(fromModel, to, eased));
        if (t >= 1.0f) break;
        co_await engine::NextFrame();
        elapsed += engine::Time::DeltaTime();
    }
}
}  // namespace

void Car::SetScale(float scale) {
    if (!m_carCollider || !m_carModel) return;
    // (The player's medium haptic impact belongs to the haptics layer and is raised by its caller.)
    if (!GetGameObject()->ActiveInHierarchy()) {
        // A car put away (out of the round) while a size bonus ran: no routine can run on it, so it takes
        // the size at once and comes back at it.
        m_carCollider->GetTransform()->SetLocalScale(Vector3(scale));
        m_carModel->SetLocalScale(Vector3(scale));
        return;
    }
    StartRoutine(ScaleRoutine(m_carCollider->GetGameObject(), m_carModel->GetGameObject(), scale, 0.5f));
}

void Car::EnterGarageMode() {
    Reset();
    if (Transform* sensors = GetSensorsRoot()) sensors->GetGameObject()->SetActive(false);
    if (m_rollingSphere) m_rollingSphere->GetGameObject()->SetActive(false);
    if (m_carCollider) m_carCollider->GetGameObject()->SetActive(false);
    // A display car is no party to a round: its trigger box stays out of the physics world too (where
    // its pose, wherever the garage's stand had turned it, would change the order Bullet meets pairs in).
    if (m_carTrigger) m_carTrigger->GetGameObject()->SetActive(false);
    if (m_damages) {
        m_damages->Reset();
        engine::DestroyImmediate(m_damages);
        m_damages = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------
// Frame, late frame and physics step

void Car::Update() {
    if (!m_rollingSphere) return;
    m_currentTurn = m_turningSpeed;

    float accelerationMultiplier = 1.0f;
    if (m_damages) accelerationMultiplier = m_damages->AccelerationMultiplier();
    // The stored command is rescaled every frame: pilots write it again each frame while they drive, and
    // a reverse command that is not renewed fades to a third per frame.
    float s = m_targetSpeed * accelerationMultiplier;
    m_currentSpeed = s;
    m_targetSpeed = s < 0.0f ? s / 3.0f : s;

    if (!m_isPlaying) m_rollingSphere->SetAngularVelocity(Math::Zero3);

    UpdatePhysics();
    UpdateRender();
}

void Car::UpdatePhysics() {
    const float dt = engine::Time::DeltaTime();

    // Ground probe and tilt toward the ground normal.
    engine::RaycastHit hit;
    Vector3 origin = m_carModel->GetPosition() + Math::Up;
    if (engine::Physics::Raycast(origin, -m_carModel->Up(), c_groundProbeLength, m_groundMask, hit, false)) {
        m_onGround = true;
        Quaternion target =
            Math::FromToRotation(m_groundHug->Up(), hit.Normal) * m_groundHug->GetLocalRotation();
        m_groundHug->SetLocalRotation(Math::Lerp(m_groundHug->GetLocalRotation(), target, 0.2f));
    } else {
        m_onGround = false;
    }

    // Turning; damage pulls the car to one side in proportion to its speed.
    float steeringInfluence = 0.0f;
    if (m_damages) steeringInfluence = m_damages->SteeringInfluence();
    m_currentTurn += std::fabs(m_currentSpeed) * m_steering * steeringInfluence;
    m_carModel->Rotate(Vector3(0.0f, m_currentTurn * dt, 0.0f), engine::Space::Self);

    UpdateControlMode();

    Vector3 offset = Math::FromToRotation(Math::Up, m_groundHug->Up()) * m_carOffset;
    Transform* sphere = m_rollingSphere->GetTransform();
    Transform* box = m_carCollider->GetTransform();
    if (m_controlledBySphere) {
        m_groundHug->SetPosition(sphere->GetPosition() + offset);
        box->SetPositionAndRotation(m_groundHug->GetPosition(), m_carModel->GetRotation());
    } else {
        m_turningSpeed *= 0.2f;
        m_carModel->SetLocalPosition(Math::Zero3);
        m_carModel->SetLocalRotation(Math::Identity);
        m_groundHug->SetPositionAndRotation(box->GetPosition(), box->GetRotation());
        sphere->SetPosition(m_groundHug->GetPosition() - offset);
    }

    // Spin from the last hard impact, mass-independent; the kinematic body ignores it.
    if (m_airRotation != Math::Zero3) {
        m_rollingSphere->AddRelativeTorque(m_airRotation, engine::ForceMode::VelocityChange);
        m_carCollider->AddRelativeTorque(m_airRotation, engine::ForceMode::VelocityChange);
        m_airRotation *= 0.95f;
    }

    // Soft speed cap: each frame the excess over the cap shrinks by a quarter.
    Vector3 v = m_rollingSphere->GetVelocity();
    float speed = Math::Magnitude(v);
    if (speed > m_maxVelocity) {
        m_rollingSphere->SetVelocity(v / speed * (speed + 0.25f * (m_maxVelocity - speed)));
    }
}

// Hand-over between the two bodies. A take-off (or death) gives the box body the sphere's velocity and
// locks further hand-overs for c_switchLockTime; a landing gives the sphere the box's velocity and does
// not lock. A dead car that touches the ground goes to the sphere and straight back to the box body.
void Car::UpdateControlMode() {
    if (!m_canSwitchState) return;
    // Scanning the world's delayed calls costs as much as there are cars: only when one is pending.
    if (m_unlockPending) CancelInvoke(c_unlockMode);
    m_unlockPending = false;

    // A body is switched before its velocity is written: a kinematic body's velocity is the one its
    // scripted motion implies, so a velocity written while it is kinematic would not survive the switch.
    if (m_onGround && !m_controlledBySphere) {
        Vector3 velocity = m_carCollider->GetVelocity();
        m_rollingSphere->SetIsKinematic(false);
        m_rollingSphere->SetVelocity(velocity);
        m_carCollider->SetVelocity(Math::Zero3);
        m_carCollider->SetIsKinematic(true);
        m_controlledBySphere = true;
        m_airRotation = Math::Zero3;
        Invoke(c_unlockMode, c_switchLockTime, [this] { UnlockMode(); });
        m_unlockPending = true;
        if (m_isAlive) return;
    }
    if ((!m_onGround || !m_isAlive) && m_controlledBySphere) {
        Vector3 velocity = m_rollingSphere->GetVelocity();
        m_carCollider->SetIsKinematic(false);
        m_carCollider->SetVelocity(velocity);
        m_rollingSphere->SetVelocity(Math::Zero3);
        m_rollingSphere->SetIsKinematic(true);
        m_controlledBySphere = false;
        m_canSwitchState = false;
        Invoke(c_unlockMode, c_switchLockTime, [this] { UnlockMode(); });
        m_unlockPending = true;
    }
}

void Car::UnlockMode() {
    m_canSwitchState = true;
    m_unlockPending = false;
}

void Car::UpdateRender() {
    float wheelAngle = m_currentTurn / 5.0f;
    if (m_currentSpeed < 0.0f) wheelAngle = -wheelAngle;
    wheelAngle = Clamp(wheelAngle, -25.0f, 25.0f);
    Quaternion wheelRotation = Math::Euler(0.0f, 0.0f, wheelAngle);
    if (m_leftWheel) m_leftWheel->SetLocalRotation(wheelRotation);
    if (m_rightWheel) m_rightWheel->SetLocalRotation(wheelRotation);

    float tilt = Clamp(m_currentTurn / 15.0f, -15.0f, 15.0f);
    Quaternion target = Math::Euler(m_bodyRotation.x + tilt, m_bodyRotation.y, m_bodyRotation.z);
    m_bodyTransform->SetLocalRotation(Math::Lerp(m_bodyTransform->GetLocalRotation(), target, 0.15f));
}

void Car::LateUpdate() {
    if (!m_rollingSphere) return;
    float speed = Math::Magnitude(m_onGround ? m_rollingSphere->GetVelocity() : m_carCollider->GetVelocity());
    m_lookDummy->SetPosition(m_carModel->GetPosition() + m_carModel->Forward() * (speed / 10.0f));
    m_maxDamageParticlesCount = std::max(0, m_maxDamageParticlesCount - 1);
}

void Car::FixedUpdate() {
    if (!m_rollingSphere) return;
    Vector3 forward = m_carModel->Forward();
    Vector3 right = Math::Cross(Math::Up, forward);
    if (std::fabs(m_currentSpeed) > c_driveThreshold) {
        const float step = engine::Time::FixedDeltaTime();
        // The sphere rolls (spin about its right axis) and is pushed along the heading.
        m_rollingSphere->AddTorque(right * (m_currentSpeed * step), engine::ForceMode::VelocityChange);
        m_rollingSphere->AddForce(forward * std::min(m_maxVelocity, m_currentSpeed / 100.0f * step),
                                  engine::ForceMode::VelocityChange);
    } else {
        m_rollingSphere->SetAngularVelocity(m_rollingSphere->GetAngularVelocity() * 0.95f);
        m_rollingSphere->SetVelocity(m_rollingSphere->GetVelocity() * 0.95f);
    }
}

// ApplyCollision, Explode, Kill and Recover live in car_collisions.cpp.
