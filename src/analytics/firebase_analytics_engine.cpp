/*
 * Sends level events to Firebase after an asynchronous dependency check. Setup starts the check;
 * its completion stores the application object, raises the ready flag and then calls back, which
 * is how the hub's consent arrives. Level reports made before the flag is up are dropped, not
 * queued.
 */
#include "analytics/firebase_analytics_engine.h"

#include <string>

#include "engine/base/log.h"

namespace Tembril::Analytics::Firebase {

using engine::sdk::DependencyStatus;
using engine::sdk::FirebaseSdk;

FirebaseAnalyticsEngine::FirebaseAnalyticsEngine(std::shared_ptr<FirebaseSdk> sdk) : _sdk(std::move(sdk)) {}

// Members are destroyed after this body returns, so a completion still running finds the mutex and
// the flag alive.
FirebaseAnalyticsEngine::~FirebaseAnalyticsEngine() {
    if (_sdk) _sdk->WaitForPendingTasks();
}

void FirebaseAnalyticsEngine::Setup(Consent, InitializationCallback onInitializationComplete) {
    if (!_sdk) return;
    // Consent is applied by the hub through the completion callback.
    _sdk->CheckAndFixDependenciesAsync(
        [this, done = std::move(onInitializationComplete)](DependencyStatus status) {
            // On failure the flag stays false and the callback is not called, so level reports
            // remain off.
            if (status != DependencyStatus::Available) {
                engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                                   engine::sdk::ToString(status));
                return;
            }
            {
                // The lock ends before the callback runs, so the callback may call FirebaseApp()
                // without deadlocking on this non-recursive mutex.
                std::lock_guard lock(_appMutex);
                _firebaseApp = _sdk->DefaultInstance();
            }
            _isReadyToUse = true;
            if (done) done(EngineId);
        });
}

std::shared_ptr<const engine::sdk::FirebaseApp> FirebaseAnalyticsEngine::FirebaseApp() const {
    std::lock_guard lock(_appMutex);
    return _firebaseApp;
}

void FirebaseAnalyticsEngine::SetAnalyticsConsent(Consent consent) {
    if (_sdk) _sdk->SetAnalyticsCollectionEnabled(CollectionAllowed(consent));
}

void FirebaseAnalyticsEngine::LogLevelStart(int level) {
    if (!_isReadyToUse || !_sdk) return;
    _sdk->LogEvent(FirebaseSdk::EventLevelStart, FirebaseSdk::ParameterLevelName, std::to_string(level));
}

// The outcome is ignored: winning or losing level 3 sends the same event with "3".
void FirebaseAnalyticsEngine::LogLevelEnd(int level, bool) {
    if (!_isReadyToUse || !_sdk) return;
    _sdk->LogEvent(FirebaseSdk::EventLevelEnd, FirebaseSdk::ParameterLevelName, std::to_string(level));
}

}  // namespace Tembril::Analytics::Firebase
