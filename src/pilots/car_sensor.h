#pragma once
// A trigger volume on a computer car: reports an obstacle while another living car is inside it, or
// while the sensor itself has left the arena's circle.
#include "engine/scene/component.h"

class Car;

class CarSensor : public engine::ComponentOf<CarSensor> {
public:
    void Reset() { m_inCar = false; }
    bool IsHittingObstacle() const;
    bool InCar() const { return m_inCar; }

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    bool IsCarTrigger(const engine::Collider* other) const;
    bool m_inCar = false;
};
