#pragma once
// A box on a computer car: reports an obstacle while another living car is inside it, or while the
// sensor itself has left the arena's circle. The car sensor field (car_sensor_field.h) tells it, once per
// fixed step, which cars' trigger boxes enter and leave its box.
#include <cstdint>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "vehicles/car_sensor_field.h"

class Car;

class CarSensor : public engine::ComponentOf<CarSensor>, public FieldSensor {
public:
    CarSensor() = default;
    CarSensor(const CarSensor& other);

    void Reset() { m_inCar = false; }
    bool IsHittingObstacle() const;
    bool InCar() const { return m_inCar; }

    // The box, of full extents `size` around `center`, in this object's local frame (scaled by its
    // lossy scale).
    void SetBox(const engine::Vector3& center, const engine::Vector3& size);
    const engine::Vector3& GetBoxCenter() const override { return m_boxCenter; }
    const engine::Vector3& GetBoxSize() const override { return m_boxSize; }
    const engine::Transform* SensorTransform() const override { return GetTransform(); }

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool IsCarTrigger(const engine::Collider* other) const;
    // Whether the sensor's origin is surely within `radius` of the world origin, judged from its anchor's
    // pose and a bound on its offset below the anchor, without composing its own world pose (which the
    // plain test then does only near the rim).
    bool ClearlyWithin(float radius) const;
    // An upper bound on the distance from the anchor's origin to the sensor's, in the anchor's units;
    // negative when the anchor is not above the sensor. Kept while no node between the two is edited.
    float OffsetBound() const;
    bool m_inCar = false;
    engine::Vector3 m_boxCenter{0.0f};
    engine::Vector3 m_boxSize{1.0f};
    CarSensorField* m_field = nullptr;            // set while registered
    const engine::Transform* m_anchor = nullptr;  // the car's sensors root while registered
    mutable float m_offsetBound = -1.0f;
    mutable uint64_t m_offsetAt = 0;  // the latest edit between the two when the bound was taken
};
