/*
 * Turns the hub's reports into Facebook app events, gated by a stored consent flag. Setup either
 * starts the SDK and finishes in a completion, or, when the SDK is already up, does the same work
 * at once. OnResume shares that completion path, so a start that has not succeeded is tried again
 * when the application returns.
 */
#include "analytics/facebook_analytics_engine.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace Tembril::Analytics::Facebook {

FacebookAnalyticsEngine::FacebookAnalyticsEngine(bool trackActivateApp,
                                                 std::shared_ptr<engine::sdk::FacebookSdk> sdk)
    : _sdk(std::move(sdk)), _shouldTrackActivateApp(trackActivateApp) {}

void FacebookAnalyticsEngine::Setup(Consent consent, InitializationCallback onInitializationComplete) {
    if (!_sdk) return;
    if (!_sdk->IsInitialized()) {
        _sdk->Init([this, consent, done = std::move(onInitializationComplete)] {
            // Consent goes in only after a successful start; InitCallback checks the state again
            // and handles the failure.
            if (_sdk->IsInitialized()) SetAnalyticsConsent(consent);
            InitCallback(done);
        });
        return;
    }
    if (_shouldTrackActivateApp) _sdk->ActivateApp();
    SetAnalyticsConsent(consent);
    if (onInitializationComplete) onInitializationComplete(EngineId);
}

void FacebookAnalyticsEngine::InitCallback(const InitializationCallback& done) {
    if (!_sdk->IsInitialized()) {
        engine::Log::Warning("Failed to Initialize the Facebook SDK");
        return;
    }
    if (_shouldTrackActivateApp) _sdk->ActivateApp();
    if (done) done(EngineId);
}

void FacebookAnalyticsEngine::OnResume() {
    if (!_sdk) return;
    if (!_sdk->IsInitialized()) {
        // The null callback means a start from here activates the app, if tracked, but notifies
        // nobody.
        _sdk->Init([this] { InitCallback(nullptr); });
    } else if (_shouldTrackActivateApp) {
        _sdk->ActivateApp();
    }
}

void FacebookAnalyticsEngine::SetAnalyticsConsent(Consent consent) {
    // The answer is kept even without an SDK, because the level reports test this flag, which
    // starts as false.
    _userConsent = CollectionAllowed(consent);
    if (_sdk) _sdk->SetAdvertiserIDCollectionEnabled(_userConsent);
}

void FacebookAnalyticsEngine::LogLevelStart(int level) {
    if (!_userConsent || !_sdk) return;
    _sdk->LogAppEvent("level_start", std::nullopt, {{"fb_level", level}});
}

void FacebookAnalyticsEngine::LogLevelEnd(int level, bool success) {
    if (!_userConsent || !_sdk) return;
    // A failed level is logged under the same event name; only fb_success tells it from a win.
    _sdk->LogAppEvent("fb_mobile_level_achieved", std::nullopt,
                      {{"fb_level", level}, {"fb_success", success}});
}

}  // namespace Tembril::Analytics::Facebook
