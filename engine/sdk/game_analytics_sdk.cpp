/*
 * Passes progression events to the outbox through two gates: Initialize must have found a gameKey,
 * and submission must be enabled. Initialize takes effect once, and further calls after success
 * record nothing. The submission flag is independent of initialisation and can be changed before
 * or after it.
 */
#include "engine/sdk/game_analytics_sdk.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace engine::sdk {

const char* ToString(GAProgressionStatus status) {
    switch (status) {
        case GAProgressionStatus::Start:
            return "Start";
        case GAProgressionStatus::Complete:
            return "Complete";
        case GAProgressionStatus::Fail:
            return "Fail";
        // Leaves the switch to share the return below with values outside the enumerators.
        case GAProgressionStatus::Undefined:
            break;
    }
    return "Undefined";
}

GameAnalyticsSdk::GameAnalyticsSdk(ServiceSettings settings, const std::filesystem::path& outboxDir)
    : m_settings(std::move(settings)), m_outbox(outboxDir / "gameanalytics.jsonl") {}

void GameAnalyticsSdk::Initialize() {
    if (m_initialized) return;
    if (!m_settings.Has("gameKey")) {
        if (!m_reportedMissingKey)
            Log::Warning("[GameAnalyticsSdk] gameAnalytics.gameKey is not set; not initialised");
        m_reportedMissingKey = true;
        return;
    }
    m_initialized = true;
    m_outbox.Append("sdk", "initialize");
}

void GameAnalyticsSdk::SetEnabledEventSubmission(bool enabled) {
    m_submission = enabled;
    // The change itself is recorded even when it turns submission off.
    m_outbox.Append("setting", "event_submission", {{"enabled", enabled}});
}

void GameAnalyticsSdk::AddProgressionEvent(GAProgressionStatus status, const std::string& progression01) {
    if (!m_initialized) {
        Log::Warning("[GameAnalyticsSdk] Progression event before Initialize; dropped");
        return;
    }
    // Tested after initialisation, so an event sent too early still warns while submission is off;
    // a drop here is silent.
    if (!m_submission) return;
    m_outbox.Append("event", "progression", {{"status", ToString(status)}, {"progression01", progression01}});
}

}  // namespace engine::sdk
