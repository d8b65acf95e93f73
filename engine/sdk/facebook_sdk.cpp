/*
 * Gates app events on Init and writes the accepted ones to the outbox. Init switches the object on
 * once if an appId is set; until then ActivateApp and LogAppEvent drop their calls with a warning.
 * The advertiser ID choice is held in a flag that is copied into each event logged afterwards.
 */
#include "engine/sdk/facebook_sdk.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace engine::sdk {

FacebookSdk::FacebookSdk(ServiceSettings settings, const std::filesystem::path& outboxDir)
    : m_settings(std::move(settings)), m_outbox(outboxDir / "facebook.jsonl") {}

void FacebookSdk::Init(std::function<void()> onInitComplete) {
    if (!m_initialized) {
        if (m_settings.Has("appId")) {
            m_initialized = true;
            m_outbox.Append("sdk", "init");
        } else if (!m_reportedMissingId) {
            Log::Warning("[FacebookSdk] facebook.appId is not set; the SDK is not initialised");
            m_reportedMissingId = true;
        }
    }
    // Runs on a repeated Init too, although that records nothing new, so a caller that waits for
    // the callback is not left hanging.
    if (onInitComplete) onInitComplete();
}

void FacebookSdk::ActivateApp() {
    if (!m_initialized) {
        Log::Warning("[FacebookSdk] ActivateApp before Init; ignored");
        return;
    }
    m_outbox.Append("event", "fb_mobile_activate_app");
}

void FacebookSdk::SetAdvertiserIDCollectionEnabled(bool enabled) {
    m_advertiserIdCollection = enabled;
    // Recorded without an initialisation check, so the choice can be made before Init.
    m_outbox.Append("setting", "advertiser_id_collection", {{"enabled", enabled}});
}

void FacebookSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum) {
    LogAppEvent(name, valueToSum, nlohmann::json::object());
}

void FacebookSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                              const nlohmann::json& parameters) {
    if (!m_initialized) {
        Log::Warning("[FacebookSdk] LogAppEvent before Init; event " + name + " dropped");
        return;
    }
    // Parameters that are not an object are replaced by an empty one, and an absent value is
    // written as null, so an event line has the same fields either way.
    nlohmann::json fields = {{"parameters", parameters.is_object() ? parameters : nlohmann::json::object()},
                             {"advertiserIdCollection", m_advertiserIdCollection}};
    fields["valueToSum"] = valueToSum ? nlohmann::json(*valueToSum) : nlohmann::json(nullptr);
    m_outbox.Append("event", name, fields);
}

}  // namespace engine::sdk
