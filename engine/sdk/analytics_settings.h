#pragma once
// Identifiers and keys of the analytics services, read from settings (content/data/analytics.json),
// never built into the code. A value written as "${NAME}" is taken from the environment variable NAME,
// so that secrets can stay out of the content files. Values are never logged: only field names are.
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/storage/resources.h"

namespace engine::sdk {

struct ServiceSettings {
    std::map<std::string, std::string> Values;
    // The value, or empty when missing.
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const { return !Get(key).empty(); }
};

struct AnalyticsSettings {
    ServiceSettings Facebook;       // "facebook": appId, clientToken
    ServiceSettings Firebase;       // "firebase": projectId, appId, apiKey
    ServiceSettings GameAnalytics;  // "gameAnalytics": gameKey, secretKey

    // Reads <content>/data/<file>; a missing or malformed file is logged and gives empty settings.
    static AnalyticsSettings Load(const Resources& resources, const std::string& file = "analytics.json");
    // Non-string fields are reported (by name) and ignored.
    static AnalyticsSettings Parse(const nlohmann::json& document, const std::string& file);
};

}  // namespace engine::sdk
