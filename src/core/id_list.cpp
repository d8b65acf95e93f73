/*
 * Turns a JSON resource into a list of ids, all or nothing: one entry that is not a string rejects
 * the whole list. Order and duplicates are kept as they come, and an empty array gives an empty
 * list, not a failure.
 */
#include "core/id_list.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"

namespace Vosk::Core {

bool IdList::Exists(const std::string& value) const {
    return std::find(Ids.begin(), Ids.end(), value) != Ids.end();
}

std::optional<IdList> IdList::Load(const std::string& resourceName) {
    engine::World* world = engine::World::Current();
    if (!world) return std::nullopt;
    auto json = world->GetResources().LoadJson(resourceName);
    if (!json) return std::nullopt;
    // Points into `json`, so it must not outlive that local. For {"Ids": ["a"]} it starts null and
    // is then set to the inner array.
    const nlohmann::json* array = json->is_array() ? &*json : nullptr;
    if (json->is_object() && json->contains("Ids")) array = &(*json)["Ids"];
    if (!array || !array->is_array()) {
        engine::Log::Error("Resource '" + resourceName + "' is not a list of ids");
        return std::nullopt;
    }
    IdList list;
    for (const auto& id : *array) {
        if (!id.is_string()) {
            engine::Log::Error("Resource '" + resourceName + "' holds an id that is not a string");
            return std::nullopt;
        }
        list.Ids.push_back(id.get<std::string>());
    }
    return list;
}

}  // namespace Vosk::Core
