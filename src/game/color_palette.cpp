/*
 * Turns a JSON palette list into shared, read-only ColorPalette objects. Each entry passes its
 * checks in turn, and a failing one is left behind while the loop goes on, so one bad palette
 * doesn't cost the others. An unreadable file or missing list gives an empty result.
 */
#include "game/color_palette.h"

#include <nlohmann/json.hpp>

#include "game/data_file.h"

std::vector<std::shared_ptr<const ColorPalette>> LoadColorPalettes(const std::string& file) {
    std::vector<std::shared_ptr<const ColorPalette>> palettes;
    DataReader reader(file);
    auto root = reader.Load();
    if (!root) return palettes;
    const nlohmann::json* list = reader.Array(*root, "palettes");
    if (!list) return palettes;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string path = Element("palettes", i);
        const nlohmann::json& entry = (*list)[i];
        if (!entry.is_object()) {
            reader.Error(path, "expected an object");
            continue;
        }
        reader.UnknownFields(entry, path, {"Id", "Colors"});
        auto palette = std::make_shared<ColorPalette>();
        if (!reader.String(entry, path, "Id", palette->Id, true)) continue;
        bool repeated = false;
        // Compares with accepted palettes only: an id whose first entry was skipped for having no
        // valid colour can still be used by a later entry.
        for (const auto& p : palettes)
            repeated = repeated || p->Id == palette->Id;
        if (repeated) {
            reader.Error(Member(path, "Id"), "repeats the palette \"" + palette->Id + "\"");
            continue;
        }
        auto colors = entry.find("Colors");
        if (colors == entry.end() || !colors->is_array()) {
            reader.Error(Member(path, "Colors"), "expected a list of colours");
            continue;
        }
        for (size_t c = 0; c < colors->size(); ++c) {
            engine::Color color;
            // A dropped colour leaves no gap, so later ones move down: with the second of three
            // invalid, the third gets index 1.
            if (reader.ColorValue((*colors)[c], Element(Member(path, "Colors"), c), color))
                palette->Colors.push_back(color);
        }
        if (palette->Colors.empty()) {
            reader.Error(Member(path, "Colors"), "no valid colour");
            continue;
        }
        palettes.push_back(std::move(palette));
    }
    return palettes;
}
