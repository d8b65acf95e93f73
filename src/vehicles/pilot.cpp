/*
 * Finds the Car beside it and forwards Alive and Reset to it.
 */
#include "vehicles/pilot.h"

#include "vehicles/car.h"

void Pilot::Awake() {
    m_car = GetComponent<Car>();
}

bool Pilot::Alive() const {
    return m_car && m_car->Alive();
}

void Pilot::Reset() {
    if (m_car) m_car->Reset();
}
