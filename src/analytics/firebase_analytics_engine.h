#pragma once
// Reports to Firebase once its dependency check has succeeded. The check completes on the SDK's worker
// thread, which writes the application object and the ready flag while the main thread reads them for
// level reports: both are therefore synchronised (atomic flag, locked application pointer).
#include <atomic>
#include <memory>
#include <mutex>

#include "analytics/i_analytics_engine.h"
#include "engine/sdk/firebase_sdk.h"

namespace Tembril::Analytics::Firebase {

class FirebaseAnalyticsEngine : public IAnalyticsEngine {
public:
    static constexpr const char* EngineId = "firebase_analytics";

    explicit FirebaseAnalyticsEngine(std::shared_ptr<engine::sdk::FirebaseSdk> sdk);
    // Waits for a pending dependency check, whose completion refers to this engine.
    ~FirebaseAnalyticsEngine() override;

    void Setup(Consent consent, InitializationCallback onInitializationComplete) override;
    void OnResume() override {}
    void SetAnalyticsConsent(Consent consent) override;
    void LogLevelStart(int level) override;
    void LogLevelEnd(int level, bool success) override;

    bool IsReadyToUse() const { return _isReadyToUse.load(); }
    std::shared_ptr<const engine::sdk::FirebaseApp> FirebaseApp() const;

private:
    std::shared_ptr<engine::sdk::FirebaseSdk> _sdk;
    mutable std::mutex _appMutex;
    std::shared_ptr<const engine::sdk::FirebaseApp> _firebaseApp;
    std::atomic<bool> _isReadyToUse{false};
};

}  // namespace Tembril::Analytics::Firebase
