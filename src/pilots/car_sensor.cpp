#include "pilots/car_sensor.h"

#include "core/match_context.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "vehicles/car.h"
#include "vehicles/car_sensor_field.h"

CarSensor::CarSensor(const CarSensor& other)
    : ComponentOf(other),
      m_inCar(other.m_inCar),
      m_boxCenter(other.m_boxCenter),
      m_boxSize(other.m_boxSize) {}

void CarSensor::SetBox(const engine::Vector3& center, const engine::Vector3& size) {
    m_boxCenter = center;
    m_boxSize = size;
    if (m_field) m_field->BoxChanged(this);
}

void CarSensor::OnEnable() {
    if (m_field) return;
    engine::World* world = GetWorld();
    if (!world) return;
    // Carried by the car's sensors root when there is one (the six sensors of a car share its pose).
    const Car* car = GetComponentInParent<Car>();
    const engine::Transform* root = car ? car->GetSensorsRoot() : nullptr;
    m_field = &world->GetSystem<CarSensorField>();
    m_field->AddSensor(this, root);
}

void CarSensor::OnDisable() {
    if (m_field) m_field->RemoveSensor(this);
    m_field = nullptr;
}

void CarSensor::OnDestroy() {
    OnDisable();
}

bool CarSensor::IsCarTrigger(const engine::Collider* other) const {
    return other && other->GetGameObject()->GetLayer() == engine::LayerMask::NameToLayer("CarTrigger");
}

void CarSensor::OnTriggerEnter(engine::Collider* other) {
    if (!IsCarTrigger(other)) return;
    Car* car = other->GetComponentInParent<Car>();
    if (car && car->Alive() && car != GetComponentInParent<Car>()) m_inCar = true;
}

void CarSensor::OnTriggerExit(engine::Collider* other) {
    // Any car leaving clears the sensor, even when another is still inside.
    if (IsCarTrigger(other)) m_inCar = false;
}

bool CarSensor::IsHittingObstacle() const {
    if (m_inCar) return true;
    const std::optional<float> arenaRadius = MatchContext::Of(GetWorld()).ArenaRadius();
    if (!arenaRadius) return false;
    // The whole 3-D position counts, height included; the arena is centred on the origin.
    const float radius = *arenaRadius;
    return engine::Math::SqrMagnitude(GetTransform()->GetPosition()) > radius * radius;
}
