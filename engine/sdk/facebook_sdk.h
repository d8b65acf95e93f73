#pragma once
// Local stand-in for the Facebook SDK: the operations the game calls, recorded in
// <outbox dir>/facebook.jsonl instead of being sent. Initialisation needs the "appId" setting.
// Main thread only, like the SDK it stands for.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/sdk/analytics_settings.h"
#include "engine/sdk/outbox.h"

namespace engine::sdk {

class FacebookSdk {
public:
    FacebookSdk(ServiceSettings settings, const std::filesystem::path& outboxDir);

    bool IsInitialized() const { return m_initialized; }
    // Initialises from the settings, then calls onInitComplete (also when initialisation failed: the
    // caller checks IsInitialized). Without an "appId" it stays uninitialised and says so once.
    void Init(std::function<void()> onInitComplete);
    // Records the app activation ("fb_mobile_activate_app").
    void ActivateApp();
    void SetAdvertiserIDCollectionEnabled(bool enabled);
    bool AdvertiserIDCollectionEnabled() const { return m_advertiserIdCollection; }
    // Records an app event with an optional value to sum and its parameters (a JSON object). Dropped,
    // with a warning, before initialisation.
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const nlohmann::json& parameters);
    void LogAppEvent(const std::string& name,
                     std::optional<float> valueToSum = std::nullopt);  // no parameters

    const Outbox& GetOutbox() const { return m_outbox; }

private:
    ServiceSettings m_settings;
    Outbox m_outbox;
    bool m_initialized = false;
    bool m_advertiserIdCollection = false;
    bool m_reportedMissingId = false;
};

}  // namespace engine::sdk
