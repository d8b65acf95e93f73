#include "pilots/car_sensor.h"

#include <algorithm>
#include <cmath>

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
    m_anchor = root;
    m_offsetBound = -1.0f;
}

void CarSensor::OnDisable() {
    if (m_field) m_field->RemoveSensor(this);
    m_field = nullptr;
    m_anchor = nullptr;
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
    if (ClearlyWithin(radius)) return false;
    return engine::Math::SqrMagnitude(GetTransform()->GetPosition()) > radius * radius;
}

float CarSensor::OffsetBound() const {
    uint64_t lastEdit = 0;
    const engine::Transform* node = GetTransform();
    for (; node && node != m_anchor; node = node->GetParent())
        lastEdit = std::max(lastEdit, node->LastEdit());
    if (!node) return -1.0f;
    if (m_offsetBound >= 0.0f && lastEdit == m_offsetAt) return m_offsetBound;
    // Each node places the origin below it at its own position plus its rotation and scale of it: the
    // scale stretches by at most its largest factor.
    float bound = 0.0f;
    for (node = GetTransform(); node != m_anchor; node = node->GetParent()) {
        const engine::Vector3& s = node->GetLocalScale();
        const float stretch = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        bound = engine::Math::Magnitude(node->GetLocalPosition()) + (bound > 0.0f ? stretch * bound : 0.0f);
    }
    m_offsetBound = bound;
    m_offsetAt = lastEdit;
    return bound;
}

bool CarSensor::ClearlyWithin(float radius) const {
    if (!m_anchor) return false;
    const float offset = OffsetBound();  // also tells whether m_anchor is still above (so alive)
    if (!(offset >= 0.0f)) return false;
    const engine::Matrix4 toWorld = m_anchor->LocalToWorldMatrix();
    // The Frobenius norm of the linear part bounds how far it stretches any offset.
    float stretch = 0.0f;
    for (int i = 0; i < 3; ++i)
        stretch += glm::dot(engine::Vector3(toWorld[i]), engine::Vector3(toWorld[i]));
    const float reach = engine::Math::Magnitude(engine::Vector3(toWorld[3])) + std::sqrt(stretch) * offset;
    // Margins far above the rounding of either pose.
    return reach < radius * (1.0f - 1e-4f) - 1e-3f;
}
