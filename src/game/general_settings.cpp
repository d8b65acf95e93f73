/*
 * Builds the economy settings by starting from the struct's defaults and overwriting them with
 * what the JSON file supplies. DataReader does the simple fields, while the position table and the
 * upgrade costs are walked by hand because their elements depend on one another. Problems are
 * reported through the reader and loading goes on, so the caller gets a usable struct even when
 * the file cannot be loaded.
 */
#include "game/general_settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/data_file.h"

namespace {
// Declared ranges: amounts of coins or experience per event, positions in a field, seconds of a match.
constexpr int c_maxAmount = 1'000'000'000;
constexpr int c_maxPosition = 1000;
constexpr float c_maxMultiplier = 100.0f;
constexpr float c_maxMatchSeconds = 3600.0f;
}  // namespace

GeneralSettings LoadGeneralSettings(const std::string& file) {
    GeneralSettings settings;
    DataReader reader(file);
    auto root = reader.Load();
    if (!root) return settings;
    if (!root->is_object()) {
        reader.Error("", "expected an object at the top level");
        return settings;
    }
    const nlohmann::json& json = *root;
    // Unknown names are reported, but the known fields are still read.
    reader.UnknownFields(json, "",
                         {"CoinsPerKill", "CoinsPerPosition", "UpgradeCosts",
                          "DamageMultiplierPerPlayersLeft", "MaxDamagesTime"});
    reader.Int(json, "", "CoinsPerKill", settings.CoinsPerKill, {IntRule::NonNegative, c_maxAmount});

    // Without this key the table stays empty, as it has no default rows.
    if (auto rows = json.find("CoinsPerPosition"); rows != json.end()) {
        if (!rows->is_array()) {
            reader.Error("CoinsPerPosition", "expected a list of {Position, Coins, Experience}");
        } else {
            for (size_t i = 0; i < rows->size(); ++i) {
                const std::string path = Element("CoinsPerPosition", i);
                const nlohmann::json& row = (*rows)[i];
                if (!row.is_object()) {
                    reader.Error(path, "expected an object");
                    continue;
                }
                reader.UnknownFields(row, path, {"Position", "Coins", "Experience"});
                CoinsPerPosition entry;
                // `ok` follows only Position, which identifies the row. A bad or absent Coins or
                // Experience stays 0 and the row is kept. All three are read before the row can be
                // skipped, so its faults are reported together.
                bool ok = reader.Int(row, path, "Position", entry.Position,
                                     {IntRule::Positive, c_maxPosition}, true);
                reader.Int(row, path, "Coins", entry.Coins, {IntRule::NonNegative, c_maxAmount});
                reader.Int(row, path, "Experience", entry.Experience, {IntRule::NonNegative, c_maxAmount});
                if (!ok) continue;
                // The first row for a position wins. With positions 1, 3, 2, 3 the third row is
                // reported as out of order but kept, the fourth is dropped as a repeat, and the
                // sort leaves 1, 2, 3.
                const bool repeated =
                    std::any_of(settings.CoinsPerPosition.begin(), settings.CoinsPerPosition.end(),
                                [&](const auto& r) { return r.Position == entry.Position; });
                if (repeated) {
                    reader.Error(Member(path, "Position"),
                                 "repeats position " + std::to_string(entry.Position));
                    continue;
                }
                // Compares with the last accepted row, since skipped rows never enter the table.
                if (!settings.CoinsPerPosition.empty() &&
                    settings.CoinsPerPosition.back().Position > entry.Position)
                    reader.Error(Member(path, "Position"),
                                 "rows must be in ascending order of Position; sorted");
                settings.CoinsPerPosition.push_back(entry);
            }
            // The reward lookup walks the table assuming ascending positions.
            std::stable_sort(settings.CoinsPerPosition.begin(), settings.CoinsPerPosition.end(),
                             [](const auto& a, const auto& b) { return a.Position < b.Position; });
        }
    }

    if (auto costs = json.find("UpgradeCosts"); costs != json.end()) {
        bool ok = costs->is_array();
        std::vector<int> values;
        for (size_t i = 0; ok && i < costs->size(); ++i) {
            const nlohmann::json& v = (*costs)[i];
            // The kind is tested first because get throws on a value that is not a number. The
            // first bad element ends the loop.
            ok = v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= c_maxAmount;
            if (ok) values.push_back(v.get<int>());
        }
        // A partial cost list would make some upgrades free, so a bad list is dropped whole.
        if (ok)
            settings.UpgradeCosts = std::move(values);
        else
            reader.Error("UpgradeCosts",
                         "expected a list of non-negative integers up to " + std::to_string(c_maxAmount));
    }
    // Both ends are replaced together or not at all, so an end from the file is never paired with
    // a default one.
    reader.FloatRange(json, "", "DamageMultiplierPerPlayersLeft", settings.DamageMultiplierPerPlayersLeft.min,
                      settings.DamageMultiplierPerPlayersLeft.max, {FloatRule::NonNegative, c_maxMultiplier});
    // Zero is refused, so the time read from the file is above zero.
    reader.Float(json, "", "MaxDamagesTime", settings.MaxDamagesTime,
                 {FloatRule::Positive, c_maxMatchSeconds});
    return settings;
}
