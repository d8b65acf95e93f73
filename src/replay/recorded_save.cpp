/*
 * Turns the typed save values in a replay's header into a fresh Prefs object, calling the setter
 * that matches the alternative each variant holds.
 */
#include "replay/recorded_save.h"

namespace derby::replay {

std::unique_ptr<engine::Prefs> RecordedSave(const Header& header) {
    auto save = std::make_unique<engine::Prefs>();
    for (const auto& [key, value] : header.Save) {
        if (const int* i = std::get_if<int>(&value)) save->SetInt(key, *i);
        if (const float* f = std::get_if<float>(&value)) save->SetFloat(key, *f);
        if (const std::string* s = std::get_if<std::string>(&value)) save->SetString(key, *s);
    }
    return save;
}

}  // namespace derby::replay
