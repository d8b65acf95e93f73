#pragma once
// Reports to Facebook: level starts and ends as app events, only while the player has not refused.
#include <memory>

#include "analytics/i_analytics_engine.h"
#include "engine/sdk/facebook_sdk.h"

namespace Tembril::Analytics::Facebook {

class FacebookAnalyticsEngine : public IAnalyticsEngine {
public:
    static constexpr const char* EngineId = "facebook_analytics";

    FacebookAnalyticsEngine(bool trackActivateApp, std::shared_ptr<engine::sdk::FacebookSdk> sdk);

    void Setup(Consent consent, InitializationCallback onInitializationComplete) override;
    void OnResume() override;
    void SetAnalyticsConsent(Consent consent) override;
    void LogLevelStart(int level) override;
    void LogLevelEnd(int level, bool success) override;

    bool UserConsent() const { return _userConsent; }

private:
    void InitCallback(const InitializationCallback& done);

    std::shared_ptr<engine::sdk::FacebookSdk> _sdk;
    bool _userConsent = false;
    bool _shouldTrackActivateApp;
};

}  // namespace Tembril::Analytics::Facebook
