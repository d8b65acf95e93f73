#pragma once
// Reports to GameAnalytics as progression events; ready as soon as the SDK is initialised.
#include <memory>

#include "analytics/i_analytics_engine.h"
#include "engine/sdk/game_analytics_sdk.h"

namespace Tembril::Analytics::GameAnalytics {

class GameAnalyticsEngine : public IAnalyticsEngine {
public:
    static constexpr const char* EngineId = "game_analytics";

    explicit GameAnalyticsEngine(std::shared_ptr<engine::sdk::GameAnalyticsSdk> sdk);

    void Setup(Consent consent, InitializationCallback onInitializationComplete) override;
    void OnResume() override {}
    void SetAnalyticsConsent(Consent consent) override;
    void LogLevelStart(int level) override;
    void LogLevelEnd(int level, bool success) override;

private:
    std::shared_ptr<engine::sdk::GameAnalyticsSdk> _sdk;
};

}  // namespace Tembril::Analytics::GameAnalytics
