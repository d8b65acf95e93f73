#pragma once
// A car of the garage: an inventory item of type "car" with its display texts, colour palette and the
// stat levels a new (or computer-driven) car starts with.
#include <memory>
#include <string>
#include <vector>

#include "game/color_palette.h"
#include "game/inventory_item.h"

inline constexpr const char* c_carItemType = "car";

struct CarStats : public Vosk::Inventory::InventoryItem {
    std::string Name;
    std::string TagLine;
    std::shared_ptr<const ::ColorPalette> ColorPalette;
    int BaseSpeed = 1;
    int BaseSteer = 1;
    int BaseStrength = 1;
};

// Highest upgrade level of a stat; base levels are authored within 0..c_maxStatLevel.
inline constexpr int c_maxStatLevel = 5;

// The car catalogue of data/<carsFile>, with palettes named from data/<palettesFile>, in file order.
// A car without a valid id, or repeating an earlier id, is reported and skipped; other bad fields are
// reported and keep their defaults. Every car gets the type "car" even when the file omits it.
std::vector<std::shared_ptr<Vosk::Inventory::InventoryItem>> LoadCarCatalogue(
    const std::string& carsFile, const std::string& palettesFile);
