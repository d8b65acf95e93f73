// Fuzzes every reader of the content data files. Input: one byte choosing the reader, then the file's
// bytes. Properties checked on every input: no crash, hang or sanitizer report, and every value the
// reader hands to the game is finite and inside the range its field declares (bad values are refused
// and keep their defaults, which are inside those ranges too).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/physics/physics_layers.h"
#include "engine/scene/world.h"
#include "game/car_stats.h"
#include "game/color_palette.h"
#include "game/general_settings.h"
#include "game/level_data.h"
#include "prefabs/cars/car_tuning.h"

namespace {

namespace fs = std::filesystem;

// One scratch folder serves the whole process: the static's initialiser runs on the first call,
// and later calls return the same path. The data subfolder has to exist before Write is called,
// because an ofstream does not create directories.
const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "derby-fuzz-content-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, so the pattern must be a writable
        // string, and it names the real folder only after this call.
        if (!::mkdtemp(pattern.data())) std::abort();
        fs::create_directories(fs::path(pattern) / "data");
        return fs::path(pattern);
    }();
    return folder;
}

// Truncating matters because the same names are reused for every input: a short file must not keep
// the tail of a longer one. The stream closes on return, so its bytes are flushed before a reader
// opens the file.
void Write(const std::string& name, std::string_view bytes) {
    std::ofstream out(Folder() / "data" / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Aborting is what makes the fuzzer keep the input as a failing case. Unlike assert, this still
// works when NDEBUG is defined. The text names the field that broke its range.
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

// Both ends are included, and NaN or an infinity fails. A lower bound of 1e-38f therefore means
// "above zero": 0 fails, while 0.001 passes.
bool Within(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}
// Bounds must have the value's own type: an int with float bounds matches both overloads equally
// well and does not compile.
bool Within(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// A file refused as a whole may give an empty list, which passes: the property concerns only the
// values handed out.
void CheckLevels() {
    for (const auto& level : LoadLevels("levels.json")) {
        Check(Within(level->OpponentsCount, 1, 50), "OpponentsCount");
        // Each end is tested alone and then the order, since a pair such as min 5, max 2 has both
        // ends in range and is still wrong.
        Check(Within(level->OpponentsExtraStats.min, 0, 30) &&
                  Within(level->OpponentsExtraStats.max, 0, 30) &&
                  level->OpponentsExtraStats.min <= level->OpponentsExtraStats.max,
              "OpponentsExtraStats");
        Check(Within(level->SpeedBonus, 0, 10) && Within(level->SteerBonus, 0, 10) &&
                  Within(level->StrengthBonus, 0, 10),
              "stat bonuses");
        Check(Within(level->ExperienceToNextLevel, 1, 1'000'000'000), "ExperienceToNextLevel");
        Check(Within(level->FirstSpawnDelay, 0.0f, 3600.0f), "FirstSpawnDelay");
        Check(Within(level->SpawnInterval.min, 1e-38f, 3600.0f) &&
                  Within(level->SpawnInterval.max, 1e-38f, 3600.0f) &&
                  level->SpawnInterval.min <= level->SpawnInterval.max,
              "SpawnInterval");
        for (const std::string& car : level->OpponentsCars)
            Check(!car.empty(), "OpponentsCars");
    }
}

void CheckEconomy() {
    const GeneralSettings settings = LoadGeneralSettings("economy.json");
    Check(Within(settings.CoinsPerKill, 0, 1'000'000'000), "CoinsPerKill");
    // Starting at 0 lets the first row be position 1. Rows must rise strictly but may leave gaps:
    // 1, 3, 10 passes, while 1, 2, 2 fails on the third row because 2 > 2 is false.
    int previous = 0;
    for (const auto& row : settings.CoinsPerPosition) {
        Check(Within(row.Position, 1, 1000) && row.Position > previous, "CoinsPerPosition.Position");
        Check(Within(row.Coins, 0, 1'000'000'000) && Within(row.Experience, 0, 1'000'000'000),
              "CoinsPerPosition amounts");
        previous = row.Position;
    }
    for (int cost : settings.UpgradeCosts)
        Check(Within(cost, 0, 1'000'000'000), "UpgradeCosts");
    Check(Within(settings.DamageMultiplierPerPlayersLeft.min, 0.0f, 100.0f) &&
              Within(settings.DamageMultiplierPerPlayersLeft.max, 0.0f, 100.0f) &&
              settings.DamageMultiplierPerPlayersLeft.min <= settings.DamageMultiplierPerPlayersLeft.max,
          "DamageMultiplierPerPlayersLeft");
    Check(Within(settings.MaxDamagesTime, 1e-38f, 3600.0f), "MaxDamagesTime");
}

// Shared by the catalogue and the palette reader, so a palette reached through a car meets the
// same rules as one read directly. A palette with no colours passes.
void CheckPalette(const ColorPalette& palette) {
    Check(!palette.Id.empty(), "palette id");
    for (const engine::Color& c : palette.Colors)
        Check(Within(c.r, 0.0f, 1.0f) && Within(c.g, 0.0f, 1.0f) && Within(c.b, 0.0f, 1.0f) &&
                  Within(c.a, 0.0f, 1.0f),
              "palette colour");
}

void CheckCatalogue() {
    const auto cars = LoadCarCatalogue("cars.json", "palettes.json");
    for (size_t i = 0; i < cars.size(); ++i) {
        // The cast is not checked at run time, so it relies on the catalogue holding nothing but
        // CarStats.
        const auto* car = static_cast<const CarStats*>(cars[i].get());
        Check(!car->Id.empty(), "car id");
        // Comparing with the earlier cars alone covers each pair once. With ids a, b, a, the
        // repeat is found at i = 2, j = 0.
        for (size_t j = 0; j < i; ++j)
            Check(cars[j]->Id != car->Id, "repeated car id");
        Check(Within(car->CurrencyAmount, 0, 1'000'000'000), "CurrencyAmount");
        Check(Within(car->BaseSpeed, 0, 5) && Within(car->BaseSteer, 0, 5) && Within(car->BaseStrength, 0, 5),
              "base stats");
        // A car without a palette is accepted; only one that is present is examined.
        if (car->ColorPalette) CheckPalette(*car->ColorPalette);
    }
}

void CheckPalettes() {
    for (const auto& palette : LoadColorPalettes("palettes.json"))
        CheckPalette(*palette);
}

void CheckTuning() {
    const CarTuningTable table = LoadCarTuning();
    const CarStatRanges& r = table.StatRanges;
    // The minimum serves as the lower bound of the maximum, so one call tests both range and
    // order: 10 and 8 fails, 10 and 10 passes. The three pairs below work the same way.
    Check(Within(r.VelocityMin, 0.0f, 1000.0f) && Within(r.VelocityMax, r.VelocityMin, 1000.0f),
          "velocity range");
    Check(Within(r.AccelerationMin, 0.0f, 1e6f) && Within(r.AccelerationMax, r.AccelerationMin, 1e6f),
          "acceleration range");
    Check(Within(r.SteeringMin, 0.0f, 1e4f) && Within(r.SteeringMax, r.SteeringMin, 1e4f), "steering range");
    Check(Within(r.DamageMultiplierMin, 0.0f, 100.0f) &&
              Within(r.DamageMultiplierMax, r.DamageMultiplierMin, 100.0f),
          "damage multiplier range");
    for (const CarTuning& car : table.Cars) {
        for (int i = 0; i < 3; ++i) {
            Check(Within(car.BodySize[i], 1e-38f, 100.0f), "bodySize");
            Check(Within(car.DefaultColor[i], 0.0f, 1.0f), "defaultColor");
        }
        Check(Within(car.BoxMass, 1e-38f, 1e5f) && Within(car.SphereMass, 1e-38f, 1e5f), "masses");
        Check(Within(car.BoxFriction, 0.0f, 100.0f) && Within(car.SphereFriction, 0.0f, 100.0f), "frictions");
        Check(Within(car.BoxBounciness, 0.0f, 1.0f), "boxBounciness");
        Check(Within(car.SphereDiameter, 1e-38f, 100.0f), "sphereDiameter");
        Check(Within(car.SphereDrag, 0.0f, 100.0f) && Within(car.SphereAngularDrag, 0.0f, 100.0f), "drags");
        Check(Within(car.MaxAngularVelocity, 1e-38f, 1000.0f), "maxAngularVelocity");
        Check(Within(car.WheelRadius, 1e-38f, 100.0f) && Within(car.WheelWidth, 1e-38f, 100.0f), "wheels");
        Check(Within(car.MaxVelocity, 1e-38f, 1000.0f), "maxVelocity");
        Check(Within(car.Acceleration, 1e-38f, 1e6f), "acceleration");
        Check(Within(car.Steering, 1e-38f, 1e4f), "steering");
    }
}

// Unlike the other checks, this one parses the fuzzed bytes itself and passes the document on.
// With exceptions switched off, malformed JSON comes back as a discarded value, and the input ends
// there without counting as a failure.
void CheckPhysics(std::string_view bytes) {
    const nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded()) return;
    engine::LayerTable layers;
    engine::CollisionMatrix matrix;
    engine::PhysicsSettings settings;
    engine::LoadPhysicsSettings(document, "physics.json", layers, matrix, settings);
    // Gravity is optional: when it is unset there is no value to test.
    if (settings.Gravity) {
        for (int i = 0; i < 3; ++i)
            Check(Within((*settings.Gravity)[i], -1000.0f, 1000.0f), "gravity");
    }
    // Each named layer must map back to its own number. If layers 3 and 7 shared a name, the
    // lookup could return only one of them and the other would fail. Unnamed layers are skipped,
    // as they have nothing to look up.
    for (int layer = 0; layer < engine::LayerTable::c_count; ++layer) {
        const std::string& name = layers.LayerToName(layer);
        if (!name.empty()) Check(layers.NameToLayer(name) == layer, "layer names");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::LogCapture quiet;  // no echo: the readers' reports would flood the run
    // The capture is static and outlives each input, so its entries would pile up over the run
    // without this.
    quiet.Clear();
    // This must come before data[0] is read and before size - 1, which would wrap around to a huge
    // length.
    if (size == 0) return 0;
    // The remainder indexes both the files table and the switch, so their orders must agree. A
    // first byte of 8 gives 2: cars.json and CheckCatalogue.
    const int reader = data[0] % 6;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    engine::WorldOptions options;
    // This is the parent of the data folder that Write fills, and the world is built on it before
    // any reader is called.
    options.ContentDir = Folder();
    engine::World world(std::move(options));
    static const char* const files[] = {"levels.json",   "economy.json",     "cars.json",
                                        "palettes.json", "cars_tuning.json", "physics.json"};
    // The catalogue reads the palettes too: a fixed, valid list unless the palettes are the target.
    Write("palettes.json", R"({"palettes": [{"Id": "red", "Colors": ["#ff0000", [0, 0.5, 1]]}]})");
    // This has to follow the fixed palettes: when reader 3 is chosen, it replaces them with the
    // fuzzed bytes. For the catalogue, the fixed list stays and also overwrites palettes left by
    // an earlier input.
    Write(files[reader], bytes);
    switch (reader) {
        case 0:
            CheckLevels();
            break;
        case 1:
            CheckEconomy();
            break;
        case 2:
            CheckCatalogue();
            break;
        case 3:
            CheckPalettes();
            break;
        case 4:
            CheckTuning();
            break;
        // Only 5 arrives here, since the remainder is between 0 and 5.
        default:
            CheckPhysics(bytes);
            break;
    }
    return 0;
}
