#include "pilots/ia_pilot.h"

#include "engine/scene/random.h"
#include "game/cars_manager.h"
#include "pilots/car_sensor.h"
#include "vehicles/car.h"

namespace {

CarSensor* FindSensor(engine::Transform* root, const char* path) {
    engine::Transform* node = root ? root->Find(path) : nullptr;
    return node ? node->GetGameObject()->GetComponent<CarSensor>() : nullptr;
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
}

void IAPilot::Reset() {
    Pilot::Reset();
    CancelInvoke("GoStraight");
    CancelInvoke("PickRandomDecision");
    for (CarSensor* sensor : {m_sensorFarFront, m_sensorFarLeft, m_sensorFarRight, m_sensorCloseFront,
                              m_sensorCloseLeft, m_sensorCloseRight}) {
        if (sensor) sensor->Reset();
    }
}

void IAPilot::Update() {
    if (!m_car) return;
    if (m_car->IsPlaying() && m_car->Alive() && m_car->OnGround()) {
        // Steering first: the car turns with the target speed left from the previous frame.
        ResolveSensors();
        m_car->SetSpeed(1.0f);
    } else {
        m_car->SetSpeed(0.0f);
    }
}

void IAPilot::Steer(float steer) {
    m_car->SetSteer(steer);
}

bool IAPilot::Hits(const CarSensor* sensor) const {
    return sensor && sensor->IsHittingObstacle();
}

void IAPilot::ResolveSensors() {
    float distance = 0.0f;
    CarsManager* cars = CarsManager::Instance();
    Car* closest = cars ? cars->GetClosestCar(m_car, distance) : nullptr;

    if (Hits(m_sensorCloseLeft)) {
        Steer(c_closeSteer);
        NextRandomDecision(-1.0f);
    } else if (Hits(m_sensorCloseRight)) {
        Steer(-c_closeSteer);
        NextRandomDecision(-1.0f);
    } else if (closest && distance < c_chaseDistance) {
        const engine::Vector3 heading = m_car->GetDirection();
        const engine::Vector3 toTarget = closest->GetPosition() - m_car->GetPosition();
        if (engine::Math::Dot(heading, toTarget) < c_aheadDot) {
            const float angle = engine::Math::SignedAngle(heading, toTarget, engine::Math::Up);
            Steer(angle < 0.0f ? -c_closeSteer : c_closeSteer);
        } else {
            GoStraight();
        }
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
