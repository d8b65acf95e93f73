#include "pilots/ia_pilot.h"

#include <algorithm>
#include <cmath>

#include "core/match_context.h"
#include "engine/scene/random.h"
#include "engine/scene/time.h"
#include "pilots/car_sensor.h"
#include "vehicles/car.h"

namespace {

using engine::Vector3;
namespace Math = engine::Math;

CarSensor* FindSensor(engine::Transform* root, const char* path) {
    engine::Transform* node = root ? root->Find(path) : nullptr;
    return node ? node->GetGameObject()->GetComponent<CarSensor>() : nullptr;
}

// Distance from the arena's centre axis (the arenas are centred on the world origin).
float FromCentre(const Vector3& p) {
    return std::sqrt(p.x * p.x + p.z * p.z);
}

Vector3 Flat(Vector3 v) {
    v.y = 0.0f;
    return v;
}

}  // namespace

void IAPilot::Awake() {
    Pilot::Awake();
    if (!m_car) return;
    m_car->SetPlayer(false);
    engine::Transform* sensors = m_car->GetSensorsRoot();
    m_sensorFarFront = FindSensor(sensors, "SensorFar/SensorFront");
    m_sensorFarLeft = FindSensor(sensors, "SensorFar/SensorLeft");
    m_sensorFarRight = FindSensor(sensors, "SensorFar/SensorRight");
    m_sensorCloseFront = FindSensor(sensors, "SensorClose/SensorFront");
    m_sensorCloseLeft = FindSensor(sensors, "SensorClose/SensorLeft");
    m_sensorCloseRight = FindSensor(sensors, "SensorClose/SensorRight");
}

void IAPilot::StartGame() {
    if (!m_car) return;
    m_car->SetSpeed(1.0f);
    Steer(0.0f);
    NextRandomDecision(0.5f);
    m_extendUntil = m_backOutUntil = m_headwaySince = -1.0f;
}

void IAPilot::Reset() {
    Pilot::Reset();
    CancelInvoke("GoStraight");
    CancelInvoke("PickRandomDecision");
    for (CarSensor* sensor : {m_sensorFarFront, m_sensorFarLeft, m_sensorFarRight, m_sensorCloseFront,
                              m_sensorCloseLeft, m_sensorCloseRight}) {
        if (sensor) sensor->Reset();
    }
    m_extendUntil = m_backOutUntil = m_headwaySince = -1.0f;
}

bool IAPilot::BackingOut() const {
    return engine::Time::GameTime() < m_backOutUntil;
}

void IAPilot::Update() {
    if (!m_car) return;
    if (m_car->IsPlaying() && m_car->Alive() && m_car->OnGround()) {
        const float now = engine::Time::GameTime();
        WatchHeadway(now);
        if (now < m_backOutUntil) {
            // Reverse first, so that the turn takes the reverse speed (a reversing car turns the other way).
            m_car->SetSpeed(-1.0f);
            Steer(m_backOutSteer);
            return;
        }
        // Steering first: the car turns with the target speed left from the previous frame.
        ResolveSensors();
        m_car->SetSpeed(1.0f);
    } else {
        m_car->SetSpeed(0.0f);
        m_headwaySince = -1.0f;  // the watch restarts on landing
    }
}

void IAPilot::WatchHeadway(float now) {
    const Vector3 position = m_car->GetPosition();
    if (m_headwaySince < 0.0f || now < m_backOutUntil) {
        m_headwayFrom = position;
        m_headwaySince = now;
        return;
    }
    if (now - m_headwaySince < c_stuckTime) return;
    if (Math::Magnitude(Flat(position - m_headwayFrom)) < c_stuckDistance) {
        m_backOutUntil = now + c_backOutTime;
        m_backOutSteer = engine::Random::Value() <= 0.5f ? 1.0f : -1.0f;
    }
    m_headwayFrom = position;
    m_headwaySince = now;
}

void IAPilot::Steer(float steer) {
    m_car->SetSteer(steer);
}

bool IAPilot::Hits(const CarSensor* sensor) const {
    return sensor && sensor->IsHittingObstacle();
}

void IAPilot::ResolveSensors() {
    float distance = 0.0f;
    Car* closest = MatchContext::Of(GetWorld()).ClosestCar(m_car, distance);

    if (Hits(m_sensorCloseLeft)) {
        Steer(c_closeSteer);
        NextRandomDecision(-1.0f);
    } else if (Hits(m_sensorCloseRight)) {
        Steer(-c_closeSteer);
        NextRandomDecision(-1.0f);
    } else if (TurnBackFromRim(AimPoint(closest, distance), closest != nullptr)) {
        NextRandomDecision(-1.0f);
    } else if (closest) {
        // The hunt: at the closest living car, wherever it is, aiming where it is going.
        const float now = engine::Time::GameTime();
        const Vector3 toTarget = Flat(closest->GetPosition() - m_car->GetPosition());
        // After a run past the target, a turn back at it (as long as the run) before the next run.
        if (now >= m_extendUntil + c_extendTime && distance < c_orbitDistance &&
            Math::Angle(Flat(m_car->GetDirection()), toTarget) > c_orbitAngle) {
            // A car turns on a circle whose size does not depend on its speed, so a target beside it can
            // be circled for ever: come back at it from farther out.
            m_extendUntil = now + c_extendTime;
        }
        if (now < m_extendUntil)
            GoStraight();
        else
            SteerToward(AimPoint(closest, distance));
    } else if (Hits(m_sensorFarRight)) {
        Steer(-c_farSteer);
        NextRandomDecision(-1.0f);
    } else if (Hits(m_sensorFarFront)) {
        Steer(engine::Random::Value() <= 0.5f ? c_farSteer : -c_farSteer);
        NextRandomDecision(-1.0f);
    } else if (engine::Random::Value() > 0.5f) {
        GoStraight();
    }
    // Otherwise the car keeps the turn rate it was last given.
}

Vector3 IAPilot::AimPoint(const Car* target, float distance) const {
    if (!target) return Vector3(0.0f);
    const float speed = std::max(Math::Magnitude(m_car->GetVelocity()), 5.0f);
    return target->GetPosition() + Flat(target->GetVelocity()) * std::min(distance / speed, c_maxLead);
}

bool IAPilot::TurnBackFromRim(const Vector3& aimPoint, bool hasTarget) {
    const std::optional<float> arenaRadius = MatchContext::Of(GetWorld()).ArenaRadius();
    if (!arenaRadius) return false;
    const Vector3 position = m_car->GetPosition();
    const float out = FromCentre(position);
    // A car slides on through a turn at speed: judge by where it will be, not where it is.
    const Vector3 ahead = position + Flat(m_car->GetVelocity()) * c_rimLookAhead;
    if (FromCentre(ahead) < *arenaRadius - c_rimMargin || out < 1e-3f) return false;
    const Vector3 outward = Flat(position) / out;
    if (Math::Dot(Math::Normalized(Flat(m_car->GetDirection())), outward) < c_outwardDot) return false;
    // A target nearer the centre is still hunted: the car comes back in doing it.
    if (hasTarget && FromCentre(aimPoint) < out) return false;
    SteerToward(Vector3(0.0f));
    return true;
}

void IAPilot::SteerToward(const Vector3& point) {
    const Vector3 heading = Flat(m_car->GetDirection());
    const Vector3 to = Flat(point - m_car->GetPosition());
    const float angle = Math::SignedAngle(heading, to, Math::Up);
    if (std::fabs(angle) <= c_aimDeadZone) {
        GoStraight();
        return;
    }
    Steer(c_closeSteer * std::clamp(angle / c_fullAimAngle, -1.0f, 1.0f));
}

void IAPilot::NextRandomDecision(float time) {
    CancelInvoke("PickRandomDecision");
    if (!(time > 0.0f)) time = m_randomDecisionTime.Value();
    Invoke("PickRandomDecision", time, [this] { PickRandomDecision(); });
}

void IAPilot::PickRandomDecision() {
    const float r = engine::Random::Value();
    CancelInvoke("GoStraight");
    if (r < 0.25f) {
        Steer(-c_swerveSteer);
        Invoke("GoStraight", 0.5f, [this] { GoStraight(); });
    } else if (r > 0.75f) {
        Steer(c_swerveSteer);
        Invoke("GoStraight", 0.5f, [this] { GoStraight(); });
    } else {
        GoStraight();
    }
    NextRandomDecision(-1.0f);
}
