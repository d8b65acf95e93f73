/*
 * Turns the analytics settings document into one string map per service. Load fetches the document
 * and hands it to Parse, which has ParseService read each section, with Expand swapping in
 * environment values on the way. Bad input is logged and skipped instead of stopping the load, so
 * a caller finds out that a key is unusable when Has returns false.
 */
#include "engine/sdk/analytics_settings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/storage/resources.h"

namespace engine::sdk {

namespace {

// The name sits between the two-character prefix and the closing brace: "${NAME}" has 7
// characters, so substr(2, 4) gives NAME. An unset variable becomes an empty string, which Has
// treats like a missing key. "${}" is too short to hold a name and comes back unchanged.
std::string Expand(const std::string& value) {
    if (value.size() > 3 && value.rfind("${", 0) == 0 && value.back() == '}') {
        const char* env = std::getenv(value.substr(2, value.size() - 3).c_str());
        return env ? env : "";
    }
    return value;
}

ServiceSettings ParseService(const nlohmann::json& document, const std::string& section,
                             const std::string& file) {
    ServiceSettings settings;
    // An absent section is no error and gives no values. The test must come before operator[],
    // which may not be given a missing key on a const document.
    if (!document.contains(section)) return settings;
    const auto& object = document[section];
    if (!object.is_object()) {
        Log::Error("[Analytics] " + file + ": " + section + " must be an object");
        return settings;
    }
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string()) {
            Log::Error("[Analytics] " + file + ": " + section + "." + key + " must be a string");
            continue;
        }
        settings.Values[key] = Expand(value.get<std::string>());
    }
    return settings;
}

}  // namespace

std::string ServiceSettings::Get(const std::string& key) const {
    auto found = Values.find(key);
    return found == Values.end() ? std::string() : found->second;
}

AnalyticsSettings AnalyticsSettings::Parse(const nlohmann::json& document, const std::string& file) {
    AnalyticsSettings settings;
    if (!document.is_object()) {
        Log::Error("[Analytics] " + file + " must hold an object");
        return settings;
    }
    settings.Facebook = ParseService(document, "facebook", file);
    settings.Firebase = ParseService(document, "firebase", file);
    settings.GameAnalytics = ParseService(document, "gameAnalytics", file);
    return settings;
}

AnalyticsSettings AnalyticsSettings::Load(const Resources& resources, const std::string& file) {
    auto document = resources.LoadData(file);
    if (!document) {
        Log::Warning("[Analytics] Settings " + file +
                     " not found or malformed; analytics services are not configured");
        return {};
    }
    return Parse(*document, file);
}

}  // namespace engine::sdk
