#pragma once
// Per-template tuning of the six cars, read from content data "cars_tuning.json": body size, rolling
// sphere, masses, surface and damping values, and the stats a template drives with until the cars
// manager sets them. A missing or malformed file or field is logged and the built-in value is kept.
#include <string>
#include <vector>

#include "engine/base/math.h"

enum class CarStyle { Rally, Muscle, Pickup, City, Van, Monster };

struct CarTuning {
    std::string Id;  // template id, "car_rally" ...
    CarStyle Style = CarStyle::Rally;
    // Box body: full extents (x across, y up, z along), bottom at the ground.
    engine::Vector3 BodySize{1.8f, 1.2f, 3.8f};
    float BoxMass = 1200.0f;  // kg
    float BoxFriction = 0.3f;
    float BoxBounciness = 0.1f;
    // Rolling sphere: diameter (its local scale; the collider radius is 0.5).
    float SphereDiameter = 1.2f;
    float SphereMass = 120.0f;  // kg
    float SphereFriction = 3.0f;
    float SphereDrag = 0.1f;
    float SphereAngularDrag = 0.5f;
    float MaxAngularVelocity = 64.0f;  // rad/s: the rolling spin cap
    // Visual wheels.
    float WheelRadius = 0.38f;
    float WheelWidth = 0.3f;
    // Stats a template starts with (units/s, target speed, steering factor).
    float MaxVelocity = 38.0f;
    float Acceleration = 1500.0f;
    float Steering = 0.075f;
    // Body paint of a template before the cars manager colours it.
    engine::Vector3 DefaultColor{0.8f, 0.1f, 0.1f};
};

// Ranges the cars manager maps upgrade levels 0..5 onto (min at level 0, max at level 5).
struct CarStatRanges {
    float VelocityMin = 30.0f, VelocityMax = 44.0f;
    float AccelerationMin = 1300.0f, AccelerationMax = 1800.0f;
    float SteeringMin = 0.06f, SteeringMax = 0.1f;
    float DamageMultiplierMin = 0.005f, DamageMultiplierMax = 0.04f;
};

struct CarTuningTable {
    std::vector<CarTuning> Cars;  // always the six templates, in catalogue order
    CarStatRanges StatRanges;
    const CarTuning* Find(const std::string& id) const;
};

// The built-in table (used for every value the data does not give).
CarTuningTable DefaultCarTuning();
// Built-in values overlaid with content data "cars_tuning.json" of the current world's resources.
CarTuningTable LoadCarTuning();
