#pragma once
// The plain nearest-car scan, which every search of the computer pilots answers like: the living car,
// other than the searching one, at the smallest squared distance, the first in the list of equal ones;
// none when no car is nearer than FLT_MAX.
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/base/math.h"
#include "vehicles/car.h"

// `positionOf(i)` is the current world position of cars[i]; a car for which `skip(i)` holds is passed by
// without being touched.
template <typename PositionOf, typename Skip>
Car* ScanNearestCar(const std::vector<Car*>& cars, const Car* car, const engine::Vector3& from,
                    PositionOf&& positionOf, float& distance, Skip&& skip) {
    float best = std::numeric_limits<float>::max();
    Car* closest = nullptr;
    for (size_t i = 0; i < cars.size(); ++i) {
        Car* other = cars[i];
        if (other == car || skip(i)) continue;
        const engine::Vector3 offset = positionOf(i) - from;
        const float d = glm::dot(offset, offset);  // Math::SqrMagnitude, inline
        // Whether it lives is asked only of a car that would be nearer: few are, and the car itself is
        // otherwise not touched.
        if (d < best && other->Alive()) {
            best = d;
            closest = other;
        }
    }
    distance = std::sqrt(best);
    return closest;
}

template <typename PositionOf>
Car* ScanNearestCar(const std::vector<Car*>& cars, const Car* car, const engine::Vector3& from,
                    PositionOf&& positionOf, float& distance) {
    return ScanNearestCar(cars, car, from, positionOf, distance, [](size_t) { return false; });
}
