#include "prefabs/cars/car_tuning.h"

#include <cmath>

#include "engine/scene/log.h"
#include "engine/scene/world.h"

namespace {
const char* c_file = "cars_tuning.json";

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

// Reads `key` of `object` into `value` when it is a finite number above `minimum`; logs otherwise.
void ReadNumber(const nlohmann::json& object, const char* key, float minimum, const std::string& where,
                float& value) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() <= minimum) {
        engine::Log::Error(std::string("[CarTuning] ") + c_file + ": " + where + "." + key +
                           " must be a number above " + std::to_string(minimum) + "; keeping " +
                           std::to_string(value));
        return;
    }
    value = it->get<float>();
}

void ReadVector(const nlohmann::json& object, const char* key, float minimum, const std::string& where,
                engine::Vector3& value) {
    auto it = object.find(key);
    if (it == object.end()) return;
    bool ok = it->is_array() && it->size() == 3;
    engine::Vector3 read(0.0f);
    for (int i = 0; ok && i < 3; ++i) {
        const auto& e = (*it)[i];
        ok = e.is_number() && std::isfinite(e.get<double>()) && e.get<double>() > minimum;
        if (ok) read[i] = e.get<float>();
    }
    if (!ok) {
        engine::Log::Error(std::string("[CarTuning] ") + c_file + ": " + where + "." + key +
                           " must be three numbers above " + std::to_string(minimum));
        return;
    }
    value = read;
}

void ReadRange(const nlohmann::json& object, const char* key, const std::string& where, float& min,
               float& max) {
    auto it = object.find(key);
    if (it == object.end()) return;
    bool ok = it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number() &&
              std::isfinite((*it)[0].get<double>()) && std::isfinite((*it)[1].get<double>()) &&
              (*it)[0].get<double>() >= 0.0 && (*it)[1].get<double>() >= (*it)[0].get<double>();
    if (!ok) {
        engine::Log::Error(std::string("[CarTuning] ") + c_file + ": " + where + "." + key +
                           " must be [min, max] with 0 <= min <= max");
        return;
    }
    min = (*it)[0].get<float>();
    max = (*it)[1].get<float>();
}
}  // namespace

const CarTuning* CarTuningTable::Find(const std::string& id) const {
    for (const CarTuning& car : Cars) {
        if (car.Id == id) return &car;
    }
    return nullptr;
}

CarTuningTable DefaultCarTuning() {
    using V = engine::Vector3;
    CarTuningTable table;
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

CarTuningTable LoadCarTuning() {
    CarTuningTable table = DefaultCarTuning();
    engine::World* world = engine::World::Current();
    if (!world) return table;
    std::optional<nlohmann::json> data = world->GetResources().LoadData(c_file);
    if (!data) {
        engine::Log::Warning(std::string("[CarTuning] ") + c_file + " not found; using the built-in tuning");
        return table;
    }
    if (!data->is_object()) {
        engine::Log::Error(std::string("[CarTuning] ") + c_file +
                           " is not an object; using the built-in tuning");
        return table;
    }
    if (auto ranges = data->find("statRanges"); ranges != data->end()) {
        if (ranges->is_object()) {
            CarStatRanges& r = table.StatRanges;
            ReadRange(*ranges, "velocity", "statRanges", r.VelocityMin, r.VelocityMax);
            ReadRange(*ranges, "acceleration", "statRanges", r.AccelerationMin, r.AccelerationMax);
            ReadRange(*ranges, "steering", "statRanges", r.SteeringMin, r.SteeringMax);
            ReadRange(*ranges, "damageMultiplier", "statRanges", r.DamageMultiplierMin,
                      r.DamageMultiplierMax);
        } else {
            engine::Log::Error(std::string("[CarTuning] ") + c_file + ": statRanges must be an object");
        }
    }
    auto cars = data->find("cars");
    if (cars == data->end()) return table;
    if (!cars->is_object()) {
        engine::Log::Error(std::string("[CarTuning] ") + c_file + ": cars must be an object");
        return table;
    }
    for (auto it = cars->begin(); it != cars->end(); ++it) {
        CarTuning* car = nullptr;
        for (CarTuning& c : table.Cars) {
            if (c.Id == it.key()) car = &c;
        }
        const std::string where = "cars." + it.key();
        if (!car) {
            engine::Log::Error(std::string("[CarTuning] ") + c_file + ": unknown car template " + it.key());
            continue;
        }
        if (!it->is_object()) {
            engine::Log::Error(std::string("[CarTuning] ") + c_file + ": " + where + " must be an object");
            continue;
        }
        const nlohmann::json& o = *it;
        ReadVector(o, "bodySize", 0.0f, where, car->BodySize);
        ReadNumber(o, "boxMass", 0.0f, where, car->BoxMass);
        ReadNumber(o, "boxFriction", -1e-9f, where, car->BoxFriction);
        ReadNumber(o, "boxBounciness", -1e-9f, where, car->BoxBounciness);
        ReadNumber(o, "sphereDiameter", 0.0f, where, car->SphereDiameter);
        ReadNumber(o, "sphereMass", 0.0f, where, car->SphereMass);
        ReadNumber(o, "sphereFriction", -1e-9f, where, car->SphereFriction);
        ReadNumber(o, "sphereDrag", -1e-9f, where, car->SphereDrag);
        ReadNumber(o, "sphereAngularDrag", -1e-9f, where, car->SphereAngularDrag);
        ReadNumber(o, "maxAngularVelocity", 0.0f, where, car->MaxAngularVelocity);
        ReadNumber(o, "wheelRadius", 0.0f, where, car->WheelRadius);
        ReadNumber(o, "wheelWidth", 0.0f, where, car->WheelWidth);
        ReadNumber(o, "maxVelocity", 0.0f, where, car->MaxVelocity);
        ReadNumber(o, "acceleration", 0.0f, where, car->Acceleration);
        ReadNumber(o, "steering", 0.0f, where, car->Steering);
        ReadVector(o, "defaultColor", -1e-9f, where, car->DefaultColor);
    }
    return table;
}
