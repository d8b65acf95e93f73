/*
 * Builds the UI settings by starting from the defaults and overwriting a field only after its
 * value passes its check, so one bad field leaves the others intact. LoadUiSettings returns plain
 * defaults early when there is no world, no data or no object at the root. No state is kept here
 * between calls.
 */
#include "ui/ui_settings.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"

namespace Vosk::UI {

namespace {
constexpr const char* c_file = "ui.json";

// Only an absent key is silent: one present with null counts as a wrong type and is logged.
void ReadBool(const nlohmann::json& data, const char* field, bool& out) {
    if (!data.contains(field)) return;
    if (data[field].is_boolean())
        out = data[field].get<bool>();
    else
        engine::Log::Warning(std::string("[UiSettings] ") + c_file + ": field '" + field +
                             "' is not a boolean");
}
}  // namespace

bool IsSafeWebAddress(const std::string& url) {
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!http || url.size() > 2048) return false;
    // Unsigned matters: as negative signed chars, UTF-8 bytes from 0x80 up would fall under the
    // 0x20 test and be refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    }
    return true;
}

UiSettings LoadUiSettings() {
    UiSettings settings;
    engine::World* world = engine::World::Current();
    if (!world) return settings;
    std::optional<nlohmann::json> data = world->GetResources().LoadData(c_file);
    if (!data) {
        engine::Log::Warning(std::string("[UiSettings] ") + c_file + " not found: default settings");
        return settings;
    }
    if (!data->is_object()) {
        engine::Log::Warning(std::string("[UiSettings] ") + c_file + " is not an object: default settings");
        return settings;
    }
    if (data->contains("SupportURL")) {
        const nlohmann::json& url = (*data)["SupportURL"];
        if (!url.is_string()) {
            engine::Log::Warning(std::string("[UiSettings] ") + c_file +
                                 ": field 'SupportURL' is not a string");
        } else if (!url.get<std::string>().empty() && !IsSafeWebAddress(url.get<std::string>())) {
            engine::Log::Warning(std::string("[UiSettings] ") + c_file +
                                 ": field 'SupportURL' is not an http(s) address; support link hidden");
        } else {
            // An empty string also lands here, stored without a warning.
            settings.SupportURL = url.get<std::string>();
        }
    }
    ReadBool(*data, "HasSoundButton", settings.HasSoundButton);
    ReadBool(*data, "HasHapticsButton", settings.HasHapticsButton);
    ReadBool(*data, "PauseTimeScale", settings.PauseTimeScale);
    if (data->contains("MessageDisplayTime")) {
        const nlohmann::json& time = (*data)["MessageDisplayTime"];
        // The type test comes first because get<double> throws on a non-number. Both ends are
        // accepted: 60 is taken, 60.5 is logged and leaves 3.
        if (time.is_number() && time.get<double>() >= 0.0 && time.get<double>() <= 60.0)
            settings.MessageDisplayTime = time.get<float>();
        else
            engine::Log::Warning(std::string("[UiSettings] ") + c_file +
                                 ": field 'MessageDisplayTime' is not a number of seconds in 0..60");
    }
    return settings;
}

}  // namespace Vosk::UI
