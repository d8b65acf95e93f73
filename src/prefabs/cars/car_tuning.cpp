/*
 * Supplies the numbers the six cars are built and driven with: a complete built-in table, overlaid
 * field by field with JSON content data. DefaultCarTuning fills the table through Make;
 * LoadCarTuning starts from it and hands each known field to a DataReader together with a rule and
 * a ceiling. Cars are matched by id, so the data can change their values but cannot add, remove or
 * reorder them, and each early return still yields a full table. Nothing is cached here: every
 * load builds a new table that the caller owns.
 */
#include "prefabs/cars/car_tuning.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"
#include "game/data_file.h"

namespace {
const char* c_file = "cars_tuning.json";

// Sets what differs from car to car. Box friction and bounciness and the sphere's two drags are
// not parameters, so they keep the CarTuning member defaults (0.3, 0.1, 0.1 and 0.5) until the
// data overrides them. Wheel width is derived as 0.8 of the radius: 0.38 gives 0.304.
CarTuning Make(const char* id, CarStyle style, engine::Vector3 size, float boxMass, float diameter,
               float sphereMass, float friction, float maxSpin, float wheelRadius, float velocity,
               float acceleration, float steering, engine::Vector3 color) {
    CarTuning t;
    t.Id = id;
    t.Style = style;
    t.BodySize = size;
    t.BoxMass = boxMass;
    t.SphereDiameter = diameter;
    t.SphereMass = sphereMass;
    t.SphereFriction = friction;
    t.MaxAngularVelocity = maxSpin;
    t.WheelRadius = wheelRadius;
    t.WheelWidth = wheelRadius * 0.8f;
    t.MaxVelocity = velocity;
    t.Acceleration = acceleration;
    t.Steering = steering;
    t.DefaultColor = color;
    return t;
}

}  // namespace

// Exact, case-sensitive match by linear scan; an unknown id gives nullptr. The pointer aims into
// Cars, so it dies with the table or when the vector reallocates. Do not call this on a temporary
// LoadCarTuning() result and keep the pointer.
const CarTuning* CarTuningTable::Find(const std::string& id) const {
    for (const CarTuning& car : Cars) {
        if (car.Id == id) return &car;
    }
    return nullptr;
}

CarTuningTable DefaultCarTuning() {
    using V = engine::Vector3;
    CarTuningTable table;
    // Spin cap and top speed belong together: a sphere rolling without slip moves at spin times
    // radius. The rally car gets 64 * 0.6 = 38.4 for a top speed of 38, the monster 34 * 1.0 = 34
    // for 33. Every row keeps the cap slightly above its speed, so when raising a velocity or
    // shrinking a sphere, check the spin too.
    table.Cars = {
        Make("car_rally", CarStyle::Rally, V(1.8f, 1.3f, 3.9f), 1200, 1.2f, 120, 3.0f, 64, 0.38f, 38, 1500,
             0.075f, V(0.85f, 0.15f, 0.1f)),
        Make("car_muscle", CarStyle::Muscle, V(2.0f, 1.2f, 4.7f), 1500, 1.3f, 150, 2.4f, 68, 0.42f, 44, 1700,
             0.06f, V(0.1f, 0.25f, 0.75f)),
        Make("car_pickup", CarStyle::Pickup, V(2.1f, 1.8f, 5.0f), 1900, 1.4f, 180, 2.8f, 50, 0.48f, 34, 1400,
             0.075f, V(0.2f, 0.55f, 0.2f)),
        Make("car_city", CarStyle::City, V(1.6f, 1.5f, 3.0f), 800, 1.0f, 90, 3.4f, 64, 0.32f, 31, 1400, 0.1f,
             V(0.95f, 0.75f, 0.1f)),
        Make("car_van", CarStyle::Van, V(2.1f, 2.2f, 5.2f), 2200, 1.4f, 200, 2.6f, 47, 0.45f, 32, 1300, 0.07f,
             V(0.9f, 0.9f, 0.9f)),
        Make("car_monster", CarStyle::Monster, V(2.6f, 2.7f, 4.4f), 2600, 2.0f, 260, 3.0f, 34, 0.95f, 33,
             1400, 0.075f, V(0.5f, 0.1f, 0.6f)),
    };
    return table;
}

namespace {
// Declared ranges of the tuning (units, kilograms, units per second, radians per second); far above any
// car that drives, far below what makes the physics blow up or a round never end.
constexpr float c_maxSize = 100.0f;
constexpr float c_maxMass = 100000.0f;
// Shared by the friction and drag fields and the damage multiplier range, so changing it moves the
// limit of all of them.
constexpr float c_maxFactor = 100.0f;
constexpr float c_maxSpeed = 1000.0f;
constexpr float c_maxAngularSpeed = 1000.0f;
constexpr float c_maxAcceleration = 1000000.0f;
constexpr float c_maxSteering = 10000.0f;
}  // namespace

CarTuningTable LoadCarTuning() {
    CarTuningTable table = DefaultCarTuning();
    engine::World* world = engine::World::Current();
    // Without a current world there are no resources to read, so the built-in table is returned
    // without a warning.
    if (!world) return table;
    std::optional<nlohmann::json> data = world->GetResources().LoadData(c_file);
    if (!data) {
        engine::Log::Warning(std::string("[CarTuning] ") + c_file + " not found; using the built-in tuning");
        return table;
    }
    DataReader reader(c_file);
    if (!data->is_object()) {
        reader.Error("", "expected an object at the top level; using the built-in tuning");
        return table;
    }
    reader.UnknownFields(*data, "", {"statRanges", "cars"});
    if (auto ranges = data->find("statRanges"); ranges != data->end()) {
        if (ranges->is_object()) {
            CarStatRanges& r = table.StatRanges;
            constexpr FloatRule rule = FloatRule::NonNegative;
            reader.FloatRange(*ranges, "statRanges", "velocity", r.VelocityMin, r.VelocityMax,
                              {rule, c_maxSpeed});
            reader.FloatRange(*ranges, "statRanges", "acceleration", r.AccelerationMin, r.AccelerationMax,
                              {rule, c_maxAcceleration});
            reader.FloatRange(*ranges, "statRanges", "steering", r.SteeringMin, r.SteeringMax,
                              {rule, c_maxSteering});
            reader.FloatRange(*ranges, "statRanges", "damageMultiplier", r.DamageMultiplierMin,
                              r.DamageMultiplierMax, {rule, c_maxFactor});
            reader.UnknownFields(*ranges, "statRanges",
                                 {"velocity", "acceleration", "steering", "damageMultiplier"});
        } else {
            reader.Error("statRanges", "expected an object");
        }
    }
    // The stat ranges are already overlaid here, so the returns below keep them even when the cars
    // section is absent or malformed.
    auto cars = data->find("cars");
    if (cars == data->end()) return table;
    // Must come before the loop: it.key() is only valid on object iterators and throws for an
    // array.
    if (!cars->is_object()) {
        reader.Error("cars", "expected an object");
        return table;
    }
    for (auto it = cars->begin(); it != cars->end(); ++it) {
        const std::string where = Member("cars", it.key().c_str());
        CarTuning* car = nullptr;
        // Iterates by reference because the address is kept: car has to point at the entry in
        // table, not at a loop copy, for the reads below to reach the result.
        for (CarTuning& c : table.Cars) {
            if (c.Id == it.key()) car = &c;
        }
        if (!car) {
            reader.Error(where, "unknown car template " + it.key());
            // One bad entry is skipped on its own; the entries after it are still applied.
            continue;
        }
        if (!it->is_object()) {
            reader.Error(where, "expected an object");
            continue;
        }
        const nlohmann::json& o = *it;
        // Sizes, masses and speeds must be above zero, while friction, damping, bounciness and
        // colour channels may be exactly zero.
        constexpr FloatRule positive = FloatRule::Positive, nonNegative = FloatRule::NonNegative;
        reader.Vector(o, where, "bodySize", car->BodySize, {positive, c_maxSize});
        reader.Float(o, where, "boxMass", car->BoxMass, {positive, c_maxMass});
        reader.Float(o, where, "boxFriction", car->BoxFriction, {nonNegative, c_maxFactor});
        reader.Float(o, where, "boxBounciness", car->BoxBounciness, {nonNegative, 1.0f});
        reader.Float(o, where, "sphereDiameter", car->SphereDiameter, {positive, c_maxSize});
        reader.Float(o, where, "sphereMass", car->SphereMass, {positive, c_maxMass});
        reader.Float(o, where, "sphereFriction", car->SphereFriction, {nonNegative, c_maxFactor});
        reader.Float(o, where, "sphereDrag", car->SphereDrag, {nonNegative, c_maxFactor});
        reader.Float(o, where, "sphereAngularDrag", car->SphereAngularDrag, {nonNegative, c_maxFactor});
        reader.Float(o, where, "maxAngularVelocity", car->MaxAngularVelocity, {positive, c_maxAngularSpeed});
        reader.Float(o, where, "wheelRadius", car->WheelRadius, {positive, c_maxSize});
        // Read independently of the radius; the 0.8 ratio from Make is not applied again. Giving
        // car_rally only a wheelRadius of 0.5 leaves its width at 0.304.
        reader.Float(o, where, "wheelWidth", car->WheelWidth, {positive, c_maxSize});
        reader.Float(o, where, "maxVelocity", car->MaxVelocity, {positive, c_maxSpeed});
        reader.Float(o, where, "acceleration", car->Acceleration, {positive, c_maxAcceleration});
        reader.Float(o, where, "steering", car->Steering, {positive, c_maxSteering});
        reader.Vector(o, where, "defaultColor", car->DefaultColor, {nonNegative, 1.0f});
        // Keep this list in step with the reads above: a field that is read but not named here
        // would be reported as unknown although it took effect.
        reader.UnknownFields(
            o, where,
            {"bodySize", "boxMass", "boxFriction", "boxBounciness", "sphereDiameter", "sphereMass",
             "sphereFriction", "sphereDrag", "sphereAngularDrag", "maxAngularVelocity", "wheelRadius",
             "wheelWidth", "maxVelocity", "acceleration", "steering", "defaultColor"});
    }
    return table;
}
