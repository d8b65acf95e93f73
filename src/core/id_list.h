#pragma once
// A vocabulary of string ids (states, views, sounds, particles, pool entries, items...), loaded by name
// from the named resources. Ids compare as exact, case-sensitive strings.
#include <optional>
#include <string>
#include <vector>

namespace Vosk::Core {

class IdList {
public:
    IdList() = default;
    explicit IdList(std::vector<std::string> ids) : Ids(std::move(ids)) {}

    // True when some entry equals `value` exactly.
    bool Exists(const std::string& value) const;
    bool Exists(const char* value) const { return value && Exists(std::string(value)); }

    // Loads the named resource: a JSON array of strings, or an object with an "Ids" array.
    // Nothing when the resource is missing or not such a list.
    static std::optional<IdList> Load(const std::string& resourceName);

    std::vector<std::string> Ids;
};

}  // namespace Vosk::Core
