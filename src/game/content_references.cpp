/*
 * Cross-checks the loaded content: cars against the world's templates, then levels against arena
 * templates and the car ids gathered in the first pass. Each problem is logged, handed to the
 * world's resources and counted, and checking goes on, so one run finds them all. The count is
 * returned, 0 meaning none found.
 */
#include "game/content_references.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"
#include "game/arena.h"
#include "game/car_stats.h"
#include "game/data_file.h"
#include "game/inventory_manager.h"
#include "game/level_data.h"
#include "game/level_manager.h"

int CheckContentReferences(engine::World& world, const LevelManager* levels,
                           const Vosk::Inventory::InventoryManager* inventory) {
    int found = 0;
    auto report = [&](const std::string& file, const std::string& field, const std::string& problem) {
        const std::string message = file + ": " + field + ": " + problem;
        engine::Log::Error(message);
        world.GetResources().ReportContentError(message);
        ++found;
    };

    std::vector<std::string> carIds;
    if (inventory) {
        const std::string& file = inventory->m_carsFile;
        for (size_t i = 0; i < inventory->InventoryItems().size(); ++i) {
            const auto& item = inventory->InventoryItems()[i];
            const bool isCar =
                std::find(item->Type.begin(), item->Type.end(), c_carItemType) != item->Type.end();
            if (!isCar) continue;
            // Kept even if the template is missing, so that fault is reported once here and not
            // again for each level using the car.
            carIds.push_back(item->Id);
            if (!world.GetTemplate(item->Template))
                report(file, Member(Element("cars", i), "Template"),
                       "no car template \"" + item->Template + "\"");
        }
        if (carIds.empty()) report(file, "cars", "the catalogue has no car");
    }

    if (!levels) return found;
    const std::string& file = levels->m_levelsFile;
    if (levels->Levels().empty()) report(file, "levels", "the level list is empty");
    for (size_t i = 0; i < levels->Levels().size(); ++i) {
        const LevelData& level = *levels->Levels()[i];
        const std::string path = Element("levels", i);
        // A template that exists but has no Arena component is reported just like a missing one.
        engine::GameObject* arena = level.Arena.empty() ? nullptr : world.GetTemplate(level.Arena);
        if (!arena || !arena->GetComponent<::Arena>())
            report(file, Member(path, "Arena"), "no arena \"" + level.Arena + "\"");
        // With no inventory carIds is empty, and every opponent would be reported as unknown.
        if (!inventory) continue;
        for (size_t c = 0; c < level.OpponentsCars.size(); ++c) {
            const std::string& id = level.OpponentsCars[c];
            // Each slot is checked on its own: an unknown id listed twice adds two to the count.
            if (std::find(carIds.begin(), carIds.end(), id) == carIds.end())
                report(file, Element(Member(path, "OpponentsCars"), c),
                       "no car \"" + id + "\" in " + inventory->m_carsFile);
        }
    }
    return found;
}
