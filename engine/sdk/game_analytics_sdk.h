#pragma once
// Local stand-in for the GameAnalytics SDK, recording to <outbox dir>/gameanalytics.jsonl.
// Initialisation needs the "gameKey" setting. Main thread only.
#include <filesystem>
#include <string>

#include "engine/sdk/analytics_settings.h"
#include "engine/sdk/outbox.h"

namespace engine::sdk {

enum class GAProgressionStatus { Undefined, Start, Complete, Fail };
const char* ToString(GAProgressionStatus status);

class GameAnalyticsSdk {
public:
    GameAnalyticsSdk(ServiceSettings settings, const std::filesystem::path& outboxDir);

    // Without a "gameKey" it stays uninitialised and says so once.
    void Initialize();
    bool IsInitialized() const { return m_initialized; }
    void SetEnabledEventSubmission(bool enabled);
    bool EventSubmissionEnabled() const { return m_submission; }
    // Records a progression event; dropped before initialisation (with a warning) and while submission
    // is disabled.
    void AddProgressionEvent(GAProgressionStatus status, const std::string& progression01);

    const Outbox& GetOutbox() const { return m_outbox; }

private:
    ServiceSettings m_settings;
    Outbox m_outbox;
    bool m_initialized = false;
    bool m_submission = true;
    bool m_reportedMissingKey = false;
};

}  // namespace engine::sdk
