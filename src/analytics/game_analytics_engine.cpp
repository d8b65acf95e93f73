/*
 * Maps level starts and ends to progression events named by the level number, with each call
 * skipped when there is no SDK.
 */
#include "analytics/game_analytics_engine.h"

#include <string>

namespace Tembril::Analytics::GameAnalytics {

using engine::sdk::GAProgressionStatus;

GameAnalyticsEngine::GameAnalyticsEngine(std::shared_ptr<engine::sdk::GameAnalyticsSdk> sdk)
    : _sdk(std::move(sdk)) {}

void GameAnalyticsEngine::Setup(Consent, InitializationCallback onInitializationComplete) {
    if (!_sdk) return;
    _sdk->Initialize();
    // Called before Setup returns, so the hub's wrapper applies the consent right after
    // initialisation.
    if (onInitializationComplete) onInitializationComplete(EngineId);
}

void GameAnalyticsEngine::SetAnalyticsConsent(Consent consent) {
    if (_sdk) _sdk->SetEnabledEventSubmission(CollectionAllowed(consent));
}

void GameAnalyticsEngine::LogLevelStart(int level) {
    if (_sdk) _sdk->AddProgressionEvent(GAProgressionStatus::Start, std::to_string(level));
}

// Failing level 4, for example, sends Fail with "4"; winning it sends Complete with "4".
void GameAnalyticsEngine::LogLevelEnd(int level, bool success) {
    if (_sdk)
        _sdk->AddProgressionEvent(success ? GAProgressionStatus::Complete : GAProgressionStatus::Fail,
                                  std::to_string(level));
}

}  // namespace Tembril::Analytics::GameAnalytics
