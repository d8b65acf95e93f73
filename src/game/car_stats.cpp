/*
 * Turns the car catalogue's JSON into shared CarStats items. Palettes are loaded first, so that
 * each car can point at a shared palette by its id; then the entries are read in order through one
 * DataReader, which reports a problem with the path of the field. An entry is dropped when it is
 * no object or its id is unusable or repeated, while other mistakes leave the field's default in
 * place.
 */
#include "game/car_stats.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "game/data_file.h"

namespace Vosk::Inventory {

// Looks the name up in the current world on each call, so nothing is cached across worlds. Null
// when there is no world or no template name; callers must check.
engine::GameObject* InventoryItem::GetTemplate() const {
    engine::World* world = engine::World::Current();
    return world && !Template.empty() ? world->GetTemplate(Template) : nullptr;
}

}  // namespace Vosk::Inventory

namespace {

// Reads into a local copy, so that `out` changes only once the level has passed the range check. A
// level of 6 is reported and leaves the caller's default of 1.
bool ValidStatLevel(DataReader& reader, const nlohmann::json& entry, const std::string& path,
                    const char* field, int& out) {
    int value = out;
    if (!reader.Int(entry, path, field, value, IntRule::NonNegative)) return false;
    if (value > c_maxStatLevel) {
        reader.Error(Member(path, field), "expected a level from 0 to " + std::to_string(c_maxStatLevel));
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::vector<std::shared_ptr<Vosk::Inventory::InventoryItem>> LoadCarCatalogue(
    const std::string& carsFile, const std::string& palettesFile) {
    using Vosk::Inventory::InventoryItem;
    std::vector<std::shared_ptr<InventoryItem>> cars;
    const auto palettes = LoadColorPalettes(palettesFile);

    DataReader reader(carsFile);
    auto root = reader.Load();
    // A file that does not load, or has no "cars" list, gives an empty catalogue.
    if (!root) return cars;
    const nlohmann::json* list = reader.Array(*root, "cars");
    if (!list) return cars;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string path = Element("cars", i);
        const nlohmann::json& entry = (*list)[i];
        if (!entry.is_object()) {
            reader.Error(path, "expected an object");
            continue;
        }
        reader.UnknownFields(entry, path,
                             {"Id", "Type", "Icon", "Template", "CurrencyType", "Currency", "CurrencyAmount",
                              "Name", "TagLine", "ColorPalette", "BaseSpeed", "BaseSteer", "BaseStrength"});
        auto car = std::make_shared<CarStats>();
        if (!reader.String(entry, path, "Id", car->Id, true)) continue;
        const bool repeated =
            std::any_of(cars.begin(), cars.end(), [&](const auto& other) { return other->Id == car->Id; });
        if (repeated) {
            reader.Error(Member(path, "Id"), "repeats the car \"" + car->Id + "\"");
            continue;
        }
        reader.StringList(entry, path, "Type", car->Type);
        // Added after the file's own types, which are kept. CarsManager finds the player's car by
        // this type, so a car without it could not be found there.
        if (std::find(car->Type.begin(), car->Type.end(), c_carItemType) == car->Type.end())
            car->Type.push_back(c_carItemType);
        reader.String(entry, path, "Icon", car->Icon);
        // The id serves as the template name unless the file gives another.
        car->Template = car->Id;
        reader.String(entry, path, "Template", car->Template);

        // Held apart from the car until it is recognised, so that an unknown method is reported
        // without replacing the default.
        std::string buyMethod = car->CurrencyType;
        if (reader.String(entry, path, "CurrencyType", buyMethod)) {
            if (buyMethod == Vosk::Inventory::c_buyWithCurrency ||
                buyMethod == Vosk::Inventory::c_buyRewarded || buyMethod == Vosk::Inventory::c_buyFree)
                car->CurrencyType = buyMethod;
            else
                reader.Error(Member(path, "CurrencyType"), "expected \"currency\", \"rewarded\" or \"free\"");
        }
        reader.String(entry, path, "Currency", car->Currency);
        reader.Int(entry, path, "CurrencyAmount", car->CurrencyAmount, {IntRule::NonNegative, 1'000'000'000});
        // Checked once both fields are read. The car is reported but stays in the catalogue.
        if (car->CurrencyType == Vosk::Inventory::c_buyWithCurrency && car->Currency.empty())
            reader.Error(Member(path, "Currency"), "a car sold for currency needs a currency id");

        reader.String(entry, path, "Name", car->Name);
        if (entry.contains("TagLine")) {
            if (entry["TagLine"].is_string())
                car->TagLine = entry["TagLine"].get<std::string>();
            else
                reader.Error(Member(path, "TagLine"), "expected a string");
        }
        std::string paletteId;
        if (reader.String(entry, path, "ColorPalette", paletteId)) {
            auto it = std::find_if(palettes.begin(), palettes.end(),
                                   [&](const auto& p) { return p->Id == paletteId; });
            // An unknown palette leaves the pointer null, which CarsManager paints as white for
            // the player's car.
            if (it != palettes.end())
                car->ColorPalette = *it;
            else
                reader.Error(Member(path, "ColorPalette"),
                             "no palette \"" + paletteId + "\" in " + palettesFile);
        }
        ValidStatLevel(reader, entry, path, "BaseSpeed", car->BaseSpeed);
        ValidStatLevel(reader, entry, path, "BaseSteer", car->BaseSteer);
        ValidStatLevel(reader, entry, path, "BaseStrength", car->BaseStrength);
        cars.push_back(std::move(car));
    }
    return cars;
}
