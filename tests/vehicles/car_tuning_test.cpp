// Car tuning data: the shipped file, and bad values reported with file and field.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "prefabs/cars/car_templates.h"
#include "prefabs/cars/car_tuning.h"

namespace {

TEST(CarTuningTest, ShippedDataKeepsEveryCarInTheArcadeRanges) {
    engine::LogCapture log;
    // LoadCarTuning takes no argument and finds its content through the world, so a world must
    // exist before the call.
    engine::World world;
    CarTuningTable table = LoadCarTuning();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    ASSERT_EQ(table.Cars.size(), CarTemplateIds().size());
    // Checks derived quantities, not just raw fields. A sphere rolls at angular velocity times
    // radius: with a diameter of 2 and a top speed of 40 it needs at least 38.
    for (const CarTuning& car : table.Cars) {
        SCOPED_TRACE(car.Id);
        // Full-lock turn rate and top speed inside the arcade ranges the game is tuned for.
        const float turn = car.Steering * car.Acceleration;
        // With a steering of 0.1, acceleration must lie between 800 and 2000.
        EXPECT_GE(turn, 80.0f);
        EXPECT_LE(turn, 200.0f);
        EXPECT_GE(car.MaxVelocity, 20.0f);
        EXPECT_LE(car.MaxVelocity, 60.0f);
        // The sphere can spin fast enough to roll at the top speed.
        EXPECT_GE(car.MaxAngularVelocity * car.SphereDiameter * 0.5f, car.MaxVelocity * 0.95f);
    }
}

TEST(CarTuningTest, BadValuesAreReportedWithFileAndFieldAndTheBuiltInValueStays) {
    const auto dir = std::filesystem::temp_directory_path() / "derby_car_tuning_test";
    // Accepts an existing directory, and the stream below truncates the file, so leftovers from an
    // earlier run do no harm.
    std::filesystem::create_directories(dir / "data");
    {
        // The inner scope closes the stream, so the file is fully written before it is loaded.
        std::ofstream out(dir / "data" / "cars_tuning.json");
        // One defect per kind: a reversed range, a negative mass, a size with two components, a
        // misspelled field and an unknown car. Steering is the one good value.
        out << R"({"statRanges": {"velocity": [40, 10]},
                   "cars": {"car_rally": {"sphereMass": -3, "bodySize": [1, 2], "steering": 0.09, "sphereMas": 5},
                            "car_hover": {"sphereMass": 10}}})";
    }
    engine::LogCapture log;
    engine::WorldOptions options;
    options.ContentDir = dir;
    engine::World world(std::move(options));
    // The built-in table is the reference for the rejected fields.
    const CarTuningTable defaults = DefaultCarTuning();
    CarTuningTable table = LoadCarTuning();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cars_tuning.json: cars.car_rally.sphereMass"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cars_tuning.json: cars.car_rally.bodySize"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cars_tuning.json: statRanges.velocity"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unknown car template car_hover"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cars.car_rally.sphereMas: unknown field"));
    const CarTuning* rally = table.Find("car_rally");
    ASSERT_NE(rally, nullptr);
    EXPECT_EQ(rally->SphereMass, defaults.Find("car_rally")->SphereMass);
    EXPECT_EQ(rally->BodySize, defaults.Find("car_rally")->BodySize);
    EXPECT_FLOAT_EQ(rally->Steering, 0.09f) << "good fields of the same car still apply";
    // The reversed pair 40 to 10 is rejected, so the minimum is neither 40 nor a swapped 10 but
    // the default.
    EXPECT_EQ(table.StatRanges.VelocityMin, defaults.StatRanges.VelocityMin);
    std::filesystem::remove_all(dir);
}

}  // namespace
