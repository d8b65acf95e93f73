#pragma once
// A named set of colours a car can be painted in (the garage's colour picker indexes into it).
#include <memory>
#include <string>
#include <vector>

#include "engine/base/color.h"

struct ColorPalette {
    std::string Id;
    std::vector<engine::Color> Colors;
};

// Palettes of data/<file> ({"palettes": [{"Id": "...", "Colors": ["#RRGGBB", ...]}]}). Entries without an
// id, with a repeated id or without a valid colour are reported and skipped; bad colours are dropped.
std::vector<std::shared_ptr<const ColorPalette>> LoadColorPalettes(const std::string& file);
